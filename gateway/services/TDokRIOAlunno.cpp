/*
 * Client of SIDI's pupil management service for inserting, modifying and taking charge of the one
 * pupil described by the input row. Each public operation prepares the header, checks the input,
 * builds the request from campiAlunno and calls SIDI. When SIDI reports success, it appends the
 * returned AlunnoSidi to the output through campiRiga. ModInsAlunno chooses between modification
 * and insertion by searching SIDI first, and an insertion may be followed by a modification, so
 * one call can append two output rows.
 */
#include "TDokRIOAlunno.h"

#include "TDokRIOCampi.h"
#include "TNefLog.h"

#include <GestioneAlunnoSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::GestioneAlunnoSidiWSTrs;
using sidi::Value;

namespace {

// Input column to Alunno property, in the order the request is filled.
const QList<TDokRIOCampo> &campiAlunno()
{
    // Built once, on first use. Its order is the order in which properties are set in the request,
    // and ColonneTesto and ColonneData both derive from it.
    static const QList<TDokRIOCampo> campi = {
        {u"codiceDeboleScuola", "CodiceDeboleScuola"},
        {u"annoScolastico", "AnnoScolastico"},
        {u"codiceFiscale", "CodFiscale"},
        {u"cognome", "Cognome"},
        {u"nome", "Nome"},
        {u"sesso", "Sesso"},
        {u"dataNascita", "DataNascita", TDokRIOCampo::Data},
        {u"comuneNascita", "ComuneNascita"},
        {u"comuneResidenza", "ComuneResidenza"},
        {u"statoEsteroNascita", "StatoEsteroNascita"},
        {u"luogoStatoEsteroNascita", "LuogoEsteroNascita"},
        {u"primaCittadinanza", "PrimaCittadinanza"},
        {u"secondaCittadinanza", "SecondaCittadinanza"},
        {u"indirizzoResidenza", "Indirizzo"},
        {u"capResidenza", "CAP"},
        {u"tipologiaStatoAlunno", "TipologiaStatoAlunno"},
        {u"dataEvento", "DataEvento", TDokRIOCampo::Data},
        {u"codiceSedeSidi", "CodSedeSIDI"},
        {u"annoCronologico", "AnnoCronologico"},
        {u"sezione", "Sezione"},
        {u"codIndirizzoSidi", "CodIndirizzoSIDI"},
        {u"flagEsameIdoneita", "FlagEsameIdoneita"},
        {u"numOreSett", "NumOreSett"},
        {u"codPianoStudio", "CodPianoStudio"},
    };
    return campi;
}

// The output row of a pupil takes the same columns back from its AlunnoSidi,
// plus what only SIDI knows.
const QList<TDokRIOCampo> &campiRiga()
{
    // Starts with every input column, so a column added to campiAlunno also comes back in the
    // output row.
    static const QList<TDokRIOCampo> campi = campiAlunno() + QList<TDokRIOCampo>{
        {u"codAlunno", "CodAlunnoSIDI"},
        {u"codiceForteScuola", "ScuolaSIDI"},
        {u"statoSogei", "StatoSOGEI"},
        {u"flagS2F", "FlagS2F"},
        {u"statoAlunno", "StatoAlunno"},
        {u"codArticolazione", "CodClasseArticolata"},
    };
    return campi;
}

const QString kCodAlunnoSIDI = QStringLiteral("CodAlunnoSIDI");
const QString kCodFiscale = QStringLiteral("CodFiscale");
const QString kStatoAlunno = QStringLiteral("StatoAlunno");

using TDokRIOCampi::Riuscito;

} // namespace

TDokRIOAlunno::TDokRIOAlunno(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOAlunno", logPrincipale, logDownload, parent)
{
}

QString TDokRIOAlunno::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(GestioneAlunnoSidiWSTrs::port().portName);
}

void TDokRIOAlunno::ImpostaHeader(dataset::Table &cds)
{
    TDokWSRIO::ImpostaHeader(cds);
    // Every request this client sends goes out with flow A4, which is also written to the log.
    FHeaderOp.set(u"codFlusso", Value("A4"));
    ScriviFlusso(QStringLiteral("A4"));
}

// The non-date columns of campiAlunno, for VerificaInput. ColonneData gives the rest, so together
// the two cover every mapped input column.
QStringList TDokRIOAlunno::ColonneTesto()
{
    QStringList c;
    for (const TDokRIOCampo &k : campiAlunno()) {
        if (k.tipo != TDokRIOCampo::Data)
            c << QString::fromLatin1(k.colonna);
    }
    return c;
}

QStringList TDokRIOAlunno::ColonneData()
{
    QStringList c;
    for (const TDokRIOCampo &k : campiAlunno()) {
        if (k.tipo == TDokRIOCampo::Data)
            c << QString::fromLatin1(k.colonna);
    }
    return c;
}

void TDokRIOAlunno::Scrivi(const QString &riga) const
{
    // Without a main log, the line is dropped.
    if (FLogPrincipale)
        FLogPrincipale->ScriviLog(riga);
}

Value TDokRIOAlunno::Alunno(const dataset::Table &cds) const
{
    return TDokRIOCampi::Richiesta(GestioneAlunnoSidiWSTrs::Alunno(), cds, campiAlunno());
}

void TDokRIOAlunno::AggiungiAlunno(const Value &alunnoSidi, dataset::Table &cdsOutput)
{
    TDokRIOCampi::Riga(cdsOutput, alunnoSidi, campiRiga());
}

Value TDokRIOAlunno::Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput, const QString &codAlunnoSidi)
{
    // The request is kept in a member and rebuilt on every call.
    FInputModificaAlunno = Value::object(GestioneAlunnoSidiWSTrs::InputModificaAlunno());
    FInputModificaAlunno.set(u"alunno", Alunno(cdsInput));
    FInputModificaAlunno.set(u"codAlunnoSidi", Value(codAlunnoSidi));
    FInputModificaAlunno.set(u"statoAlunno", Value(Testo(cdsInput, kStatoAlunno)));
    const Value risposta = Invoke(GestioneAlunnoSidiWSTrs::modificaAlunno(), {FHeaderOp, FInputModificaAlunno});
    // Only a successful answer adds an output row; the answer itself is returned either way.
    if (Riuscito(risposta))
        AggiungiAlunno(risposta.get(u"alunnoSidi"), cdsOutput);
    return risposta;
}

Value TDokRIOAlunno::Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    FInputInserisciAlunno = Value::object(GestioneAlunnoSidiWSTrs::InputInserisciAlunno());
    FInputInserisciAlunno.set(u"alunno", Alunno(cdsInput));
    const Value inserito = Invoke(GestioneAlunnoSidiWSTrs::inserisciAlunno(), {FHeaderOp, FInputInserisciAlunno});
    // A failed insertion returns at once, with no output row.
    if (!Riuscito(inserito))
        return inserito;
    AggiungiAlunno(inserito.get(u"alunnoSidi"), cdsOutput);
    // A pupil in state "F" is complete as inserted; any other state is set
    // by a modification of the new pupil.
    if (Testo(cdsInput, kStatoAlunno) == QLatin1String("F"))
        return inserito;
    // The new code is read back from the output row just appended. If this modification then
    // fails, that row still stands for the pupil SIDI stored.
    return Modifica(cdsInput, cdsOutput, cdsOutput.asString(kCodAlunnoSIDI));
}

Value TDokRIOAlunno::ModInsAlunno(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    // The code and state columns are required here besides the pupil's own. The code chooses
    // between the search by code and the search by fiscal code, and the state goes into the
    // modification.
    VerificaInput(cdsInput, ColonneTesto() + QStringList{kCodAlunnoSIDI, kStatoAlunno}, ColonneData());
    TDokRIOCampi::ControllaRiga(cdsOutput, Alunno(cdsInput), campiRiga());

    FInputRicercaAlunno = Value::object(GestioneAlunnoSidiWSTrs::InputRicercaAlunno());
    FInputRicercaAlunno.set(u"codiceDeboleScuola", Value(Testo(cdsInput, QStringLiteral("codiceDeboleScuola"))));
    FInputRicercaAlunno.set(u"annoScolastico", Value(Testo(cdsInput, QStringLiteral("annoScolastico"))));
    // The year for the log lines is taken from the header prepared above.
    const QString anno = FHeaderOp.get(u"annoScolastico").toString();
    const QString codice = Testo(cdsInput, kCodAlunnoSIDI).trimmed();

    // A code made only of blanks counts as no code and falls through to the search by fiscal code
    // below.
    if (!codice.isEmpty()) {
        FInputRicercaAlunno.set(u"codAlunnoSidi", Value(codice));
        Scrivi(QStringLiteral("ricercaAlunno as=%1").arg(anno));
        const Value ricerca = Invoke(GestioneAlunnoSidiWSTrs::ricercaAlunno(), {FHeaderOp, FInputRicercaAlunno});
        // A code SIDI does not know is a pupil to insert.
        if (!Riuscito(ricerca))
            return Inserisci(cdsInput, cdsOutput);
        const Value trovati = ricerca.get(u"listaAlunni");
        // The first match is only logged; the modification uses the caller's code, not the one
        // found.
        if (trovati.size() > 0) {
            const Value &primo = trovati.item(0);
            Scrivi(QStringLiteral("Alunno CodSIDI=%1 CF=%2")
                       .arg(primo.get(u"codAlunno").toString(), primo.get(u"codiceFiscale").toString()));
        }
        Scrivi(QStringLiteral("modificaAlunno as=%1").arg(anno));
        // The code as the caller wrote it, blanks included.
        return Modifica(cdsInput, cdsOutput, Testo(cdsInput, kCodAlunnoSIDI));
    }

    // Without a code, a failed search is returned as it is, unlike the search by code above. No
    // match means insertion, and a match means modifying the first pupil found.
    FInputRicercaAlunno.set(u"codiceFiscale", Value(Testo(cdsInput, kCodFiscale)));
    const Value ricerca = Invoke(GestioneAlunnoSidiWSTrs::ricercaAlunno(), {FHeaderOp, FInputRicercaAlunno});
    if (!Riuscito(ricerca))
        return ricerca;
    const Value trovati = ricerca.get(u"listaAlunni");
    if (trovati.size() == 0)
        return Inserisci(cdsInput, cdsOutput);
    return Modifica(cdsInput, cdsOutput, trovati.item(0).get(u"codAlunno").toString());
}

Value TDokRIOAlunno::PresaInCarico(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    // Unlike ModInsAlunno, taking charge requires no SIDI code or state column.
    VerificaInput(cdsInput, ColonneTesto(), ColonneData());
    TDokRIOCampi::ControllaRiga(cdsOutput, Alunno(cdsInput), campiRiga());
    FInputPresaInCarico = Value::object(GestioneAlunnoSidiWSTrs::InputPresaInCarico());
    FInputPresaInCarico.set(u"alunno", Alunno(cdsInput));
    const Value risposta = Invoke(GestioneAlunnoSidiWSTrs::presaInCarico(), {FHeaderOp, FInputPresaInCarico});
    if (Riuscito(risposta))
        AggiungiAlunno(risposta.get(u"alunnoSidi"), cdsOutput);
    return risposta;
}
