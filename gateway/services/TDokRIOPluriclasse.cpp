/*
 * Runs SIDI's multi-grade class operations on one input dataset: its current row gives the class's
 * own data, and each of its rows gives one component class. ModInsPluriclasse prepares the service
 * and checks the columns. It then writes trial output rows into a scratch table, searches by code
 * or by description, and passes to Modifica or Inserisci. Those two send the request and, only on
 * success, write one output row per component class of SIDI's answer. CancellaPluriclasse sends
 * one deletion and writes no rows.
 */
#include "TDokRIOPluriclasse.h"

#include "TDokRIOCampi.h"

#include <GestionePluriclasseWSTrs.h>
#include <SidiConfig.h>

#include <exception>
#include <utility>

using sidi::GestionePluriclasseWSTrs;
using sidi::Value;

namespace {

const QString kAnnoScolastico = QStringLiteral("AnnoScolastico");
const QString kCodiceDeboleScuola = QStringLiteral("CodiceDeboleScuola");
const QString kCodPluriclasse = QStringLiteral("CodPluriclasse");
const QString kCodSedeSIDI = QStringLiteral("CodSedeSIDI");
const QString kDescrizione = QStringLiteral("Descrizione");
const QString kAnnoCronologico = QStringLiteral("AnnoCronologico");
const QString kSezione = QStringLiteral("Sezione");

using TDokRIOCampi::Riuscito;

} // namespace

TDokRIOPluriclasse::TDokRIOPluriclasse(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOPluriclasse", logPrincipale, logDownload, parent)
{
}

QString TDokRIOPluriclasse::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(GestionePluriclasseWSTrs::port().portName);
}

void TDokRIOPluriclasse::ImpostaHeader(dataset::Table &cds)
{
    TDokWSRIO::ImpostaHeader(cds);
    // PreparaServizio calls this before each operation, so the header is rebuilt with flow "A5"
    // for every call, including the one Inserisci makes after a search.
    FHeaderOp.set(u"codFlusso", Value("A5"));
    ScriviFlusso(QStringLiteral("A5"));
}

Value TDokRIOPluriclasse::Pluriclasse(dataset::Table &cds) const
{
    // The class's own fields are read before the loop moves the cursor, so they come from the row
    // that was current on entry. Example: with three rows and row 2 current, the description is
    // row 2's and the array holds three components, in row order.
    Value p = Value::object(GestionePluriclasseWSTrs::Pluriclasse());
    p.set(u"annoScolastico", Value(Testo(cds, kAnnoScolastico)));
    p.set(u"codiceDeboleScuola", Value(Testo(cds, kCodiceDeboleScuola)));
    p.set(u"codiceSede", Value(Testo(cds, kCodSedeSIDI)));
    p.set(u"descrizione", Value(Testo(cds, kDescrizione)));
    Value componenti = Value::array(GestionePluriclasseWSTrs::ArrayOfClasseComponente());
    // The cursor is put back so that later reads of the class fields, such as the code and
    // description in ModInsPluriclasse, see the same row.
    const int riga = cds.recNo();
    for (int r = 1; r <= cds.recordCount(); ++r) {
        cds.setRecNo(r);
        Value c = Value::object(GestionePluriclasseWSTrs::ClasseComponente());
        c.set(u"annoCronologico", Value(Testo(cds, kAnnoCronologico)));
        c.set(u"sezione", Value(Testo(cds, kSezione)));
        componenti.append(c);
    }
    cds.setRecNo(riga);
    p.set(u"classiComponenti", componenti);
    return p;
}

void TDokRIOPluriclasse::AggiungiRighe(const Value &pluriclasseSidi, dataset::Table &cdsOutput)
{
    // Each row repeats the class's data beside one component's year and section; with no
    // components no row is written.
    auto testo = [&](const char16_t *nome) { return pluriclasseSidi.get(nome).toString(); };
    const Value componenti = pluriclasseSidi.get(u"classiComponenti");
    // Every row is written whole, whatever value does not fit: see TDokRIOCampi::Assegna.
    std::exception_ptr errore;
    for (const Value &c : componenti.items()) {
        cdsOutput.appendRecord();
        const std::pair<QString, QString> valori[] = {
            {QStringLiteral("codiceDeboleScuola"), testo(u"codiceDeboleScuola")},
            {kAnnoScolastico, testo(u"annoScolastico")},
            {QStringLiteral("ScuolaSIDI"), testo(u"codiceForteScuola")},
            {kCodSedeSIDI, testo(u"codiceSede")},
            {kCodPluriclasse, testo(u"codPluriclasseSidi")},
            {kDescrizione, testo(u"descrizione")},
            {kAnnoCronologico, c.get(u"annoCronologico").toString()},
            {kSezione, c.get(u"sezione").toString()}};
        for (const auto &v : valori)
            TDokRIOCampi::Assegna(errore, [&] { cdsOutput.setValue(v.first, v.second); });
        cdsOutput.post();
    }
    // The error is thrown only after every component's row has been posted, so a failure on one
    // value still leaves all the rows in the output.
    if (errore)
        std::rethrow_exception(errore);
}

Value TDokRIOPluriclasse::Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput, const QString &codice)
{
    // A fresh request each time: codice names the SIDI class to change, and the whole class,
    // components included, is sent again from the input.
    FInputModificaCPlurilasse = Value::object(GestionePluriclasseWSTrs::InputModificaPluriclasse());
    FInputModificaCPlurilasse.set(u"codPluriclasseSidi", Value(codice));
    FInputModificaCPlurilasse.set(u"pluriclasse", Pluriclasse(cdsInput));
    const Value risposta =
        Invoke(GestionePluriclasseWSTrs::modificaPluriclasse(), {FHeaderOp, FInputModificaCPlurilasse});
    // The rows come from SIDI's pluriclasseSidi, not from the input; a refused answer is returned
    // with no rows written.
    if (Riuscito(risposta))
        AggiungiRighe(risposta.get(u"pluriclasseSidi"), cdsOutput);
    return risposta;
}

Value TDokRIOPluriclasse::Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    // As every insertion after a search: a new header for the new call.
    PreparaServizio(cdsInput);
    FInputInserisciPluriClasse = Value::object(GestionePluriclasseWSTrs::InputInserisciPluriclasse());
    FInputInserisciPluriClasse.set(u"pluriclasse", Pluriclasse(cdsInput));
    const Value risposta =
        Invoke(GestionePluriclasseWSTrs::inserisciPluriclasse(), {FHeaderOp, FInputInserisciPluriClasse});
    if (Riuscito(risposta))
        AggiungiRighe(risposta.get(u"pluriclasseSidi"), cdsOutput);
    return risposta;
}

Value TDokRIOPluriclasse::ModInsPluriclasse(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    // All seven columns are checked as text before any call. PreparaServizio comes first, and it
    // already reads annoScolastico and codiceDeboleScuola to build the header.
    VerificaInput(cdsInput, {kAnnoScolastico, kCodiceDeboleScuola, kCodPluriclasse, kCodSedeSIDI, kDescrizione,
                             kAnnoCronologico, kSezione});
    {
        // The answer gives the input back into the output rows: what they cannot
        // take is refused before SIDI stores it (see TDokRIOCampi::ControllaRiga).
        dataset::Table prova(cdsOutput.fields());
        // A value that does not fit throws here, before any SIDI call; the scratch rows are
        // dropped with the table at the end of the block.
        AggiungiRighe(Pluriclasse(cdsInput), prova);
    }

    FInputRicercaPluriClasse = Value::object(GestionePluriclasseWSTrs::InputRicercaPluriclasse());
    FInputRicercaPluriClasse.set(u"annoScolastico", Value(Testo(cdsInput, kAnnoScolastico)));
    FInputRicercaPluriClasse.set(u"codiceDeboleScuola", Value(Testo(cdsInput, kCodiceDeboleScuola)));
    // Trimming decides the path: a code made only of spaces counts as none, so the description
    // search runs.
    const QString codice = Testo(cdsInput, kCodPluriclasse).trimmed();
    if (!codice.isEmpty()) {
        FInputRicercaPluriClasse.set(u"codPluriclasseSidi", Value(codice));
        const Value ricerca =
            Invoke(GestionePluriclasseWSTrs::ricercaPluriclasse(), {FHeaderOp, FInputRicercaPluriClasse});
        // An unknown code is not inserted: the search's answer stands.
        if (!Riuscito(ricerca))
            return ricerca;
        return Modifica(cdsInput, cdsOutput, Testo(cdsInput, kCodPluriclasse));
    }

    FInputRicercaPluriClasse.set(u"descrPluriclasse", Value(Testo(cdsInput, kDescrizione).trimmed()));
    const Value ricerca = Invoke(GestionePluriclasseWSTrs::ricercaPluriclasse(), {FHeaderOp, FInputRicercaPluriClasse});
    if (!Riuscito(ricerca))
        return ricerca;
    const Value trovate = ricerca.get(u"listaPluriclassiSidi");
    // No match means a new class. With two or more matches only the first one's code is modified,
    // and the others are left as they are.
    if (trovate.size() == 0)
        return Inserisci(cdsInput, cdsOutput);
    return Modifica(cdsInput, cdsOutput, trovate.item(0).get(u"codPluriclasseSidi").toString());
}

Value TDokRIOPluriclasse::CancellaPluriclasse(dataset::Table &cdsInput)
{
    // SIDI's answer is returned as it is, refused or not.
    PreparaServizio(cdsInput);
    VerificaInput(cdsInput, {kAnnoScolastico, kCodiceDeboleScuola, kCodPluriclasse});
    FInputCancellaCPlurilasse = Value::object(GestionePluriclasseWSTrs::InputCancellaPluriclasse());
    FInputCancellaCPlurilasse.set(u"annoScolastico", Value(Testo(cdsInput, kAnnoScolastico)));
    FInputCancellaCPlurilasse.set(u"codiceDeboleScuola", Value(Testo(cdsInput, kCodiceDeboleScuola)));
    FInputCancellaCPlurilasse.set(u"codPluriclasseSidi", Value(Testo(cdsInput, kCodPluriclasse)));
    return Invoke(GestionePluriclasseWSTrs::cancellaPluriclasse(), {FHeaderOp, FInputCancellaCPlurilasse});
}
