/*
 * Inserts, modifies and deletes a school's study addresses through SIDI's address service under
 * flow A1. ModInsIndirizzo searches by the code in CodCorsoSIDI or else by the description. It
 * modifies what it finds and inserts what it does not. Each successful write appends one output
 * row built from the answer's indirizzoSidi. CampiIndirizzo fills both the request's address and
 * the row, and the row adds the SIDI code and the school's strong code. ControllaRiga test-writes
 * that row before any request is sent.
 */
#include "TDokRIOIndirizzo.h"

#include "TDokRIOCampi.h"
#include "TNefErrore.h"

#include <GestioneIndirizzoSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::GestioneIndirizzoSidiWSTrs;
using sidi::Value;
using namespace TDokRIOCampi;

namespace {

// Read for verification, for the search, for the modification and, under the same literal name,
// for the deletion.
const QString kCodice = QStringLiteral("CodCorsoSIDI");

// The address's own properties, the same in requests and in the output row.
const QList<TDokRIOCampo> &CampiIndirizzo()
{
    // A single static list, so requests and rows always use the same five column names.
    static const QList<TDokRIOCampo> campi = {
        {u"codiceDeboleScuola", "codiceDeboleScuola"},
        {u"descr", "Descrizione"},
        {u"percorso", "PercorsoDidattico"},
        {u"classificaz", "Classificazione"},
        {u"indirizzoMinist", "IndirizzoSIDI"}};
    return campi;
}

} // namespace

TDokRIOIndirizzo::TDokRIOIndirizzo(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOIndirizzo", logPrincipale, logDownload, parent)
{
}

QString TDokRIOIndirizzo::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(GestioneIndirizzoSidiWSTrs::port().portName);
}

void TDokRIOIndirizzo::ImpostaHeader(dataset::Table &cds)
{
    // The header goes in the service's types namespace, as the port's types do.
    TDokWSRIO::ImpostaHeader(cds);
    FHeaderOp.set(u"codFlusso", Value("A1"));
    ScriviFlusso(QStringLiteral("A1"));
}

Value TDokRIOIndirizzo::Indirizzo(const dataset::Table &cds)
{
    // All five columns are sent as the row gives them, with none trimmed.
    return Richiesta(GestioneIndirizzoSidiWSTrs::IndirizzoScolastico(), cds, CampiIndirizzo());
}

namespace {
const QList<TDokRIOCampo> &CampiRigaIndirizzo()
{
    // The answer's codIndSidi goes back into CodCorsoSIDI and its codiceForteScuola into
    // ScuolaSIDI.
    static const QList<TDokRIOCampo> campi = CampiIndirizzo() + QList<TDokRIOCampo>{
        {u"codIndSidi", "CodCorsoSIDI"}, {u"codiceForteScuola", "ScuolaSIDI"}};
    return campi;
}
} // namespace

void TDokRIOIndirizzo::RigaIndirizzo(dataset::Table &out, const Value &indirizzo)
{
    Riga(out, indirizzo, CampiRigaIndirizzo());
}

Value TDokRIOIndirizzo::ModInsIndirizzo(dataset::Table &in, dataset::Table &out)
{
    PreparaServizio(in);
    // All six columns are verified, even though either the code or the description alone is enough
    // to find an address.
    VerificaInput(in, {QStringLiteral("codiceDeboleScuola"), kCodice, QStringLiteral("Descrizione"),
                       QStringLiteral("PercorsoDidattico"), QStringLiteral("Classificazione"),
                       QStringLiteral("IndirizzoSIDI")});
    // The trial write comes before both searches, so a value the output row cannot take stops the
    // call before anything is sent.
    ControllaRiga(out, Indirizzo(in), CampiRigaIndirizzo());
    // The search always carries the school code; either the SIDI code or the description is added
    // to it below.
    FInputRicercaIndirizzo = Richiesta(GestioneIndirizzoSidiWSTrs::InputRicercaIndirizzo(), in,
                                       {{u"codiceDebole", "codiceDeboleScuola"}});
    const QString codice = Testo(in, kCodice).trimmed();
    // The code is trimmed only for this test and for the search, so a code of spaces counts as
    // empty and the description is used instead.
    if (!codice.isEmpty()) {
        FInputRicercaIndirizzo.set(u"codIndSidi", Value(codice));
        const Value trovati = Invoke(GestioneIndirizzoSidiWSTrs::ricercaIndirizzo(), {FHeaderOp, FInputRicercaIndirizzo});
        // Any search answer with esito 1 leads to a modification under the code as the row gives
        // it; otherwise the search answer is returned.
        return Riuscito(trovati) ? Modifica(in, out, Testo(in, kCodice)) : trovati;
    }
    const QString descrizione = Testo(in, QStringLiteral("Descrizione")).trimmed();
    // An empty description finds every address of the school: the first one
    // would be overwritten with this row.
    if (descrizione.isEmpty()) {
        throw TNefErrore(QStringLiteral(
            "Indicare il codice SIDI dell'indirizzo di studio (CodCorsoSIDI) o la sua descrizione (Descrizione)"));
    }
    FInputRicercaIndirizzo.set(u"descrIndirizzo", Value(descrizione));
    const Value trovati = Invoke(GestioneIndirizzoSidiWSTrs::ricercaIndirizzo(), {FHeaderOp, FInputRicercaIndirizzo});
    if (!Riuscito(trovati))
        return trovati;
    const Value indirizzi = trovati.get(u"listaIndirizziSidi");
    // No match means insertion. Otherwise the first match's code is modified: a description
    // matching two addresses updates the first of them.
    if (indirizzi.size() == 0)
        return Inserisci(in, out);
    return Modifica(in, out, indirizzi.item(0).get(u"codIndSidi").toString());
}

Value TDokRIOIndirizzo::Modifica(dataset::Table &in, dataset::Table &out, const QString &codice)
{
    FInputModificaIndirizzo = Value::object(GestioneIndirizzoSidiWSTrs::InputModificaIndirizzo());
    FInputModificaIndirizzo.set(u"codIndSidi", Value(codice));
    FInputModificaIndirizzo.set(u"indirizzo", Indirizzo(in));
    const Value esito = Invoke(GestioneIndirizzoSidiWSTrs::modificaIndirizzo(), {FHeaderOp, FInputModificaIndirizzo});
    // The row is appended only with esito 1; on failure the answer is returned alone.
    if (Riuscito(esito))
        RigaIndirizzo(out, esito.get(u"indirizzoSidi"));
    return esito;
}

Value TDokRIOIndirizzo::Inserisci(dataset::Table &in, dataset::Table &out)
{
    PreparaServizio(in);
    FInputInserisciIndirizzo = Value::object(GestioneIndirizzoSidiWSTrs::InputInserisciIndirizzo());
    FInputInserisciIndirizzo.set(u"indirizzoScolastico", Indirizzo(in));
    const Value esito = Invoke(GestioneIndirizzoSidiWSTrs::inserisciIndirizzo(), {FHeaderOp, FInputInserisciIndirizzo});
    if (Riuscito(esito))
        RigaIndirizzo(out, esito.get(u"indirizzoSidi"));
    return esito;
}

Value TDokRIOIndirizzo::EliminaIndirizzo(dataset::Table &in, dataset::Table &)
{
    PreparaServizio(in);
    // Only the code and the school are verified and sent, and no row is written.
    VerificaInput(in, {kCodice, QStringLiteral("codiceDeboleScuola")});
    FInputCancellaIndirizzo = Richiesta(GestioneIndirizzoSidiWSTrs::InputCancellaIndirizzo(), in,
                                        {{u"codIndSidi", "CodCorsoSIDI"},
                                         {u"codiceDeboleScuola", "codiceDeboleScuola"}});
    return Invoke(GestioneIndirizzoSidiWSTrs::cancellaIndirizzo(), {FHeaderOp, FInputCancellaIndirizzo});
}
