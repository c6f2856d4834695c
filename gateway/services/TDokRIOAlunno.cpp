#include "TDokRIOAlunno.h"

#include "TNefDati.h"
#include "TNefLog.h"

#include <GestioneAlunnoSidiWSTrs.h>
#include <SidiConfig.h>

#include <span>

using sidi::GestioneAlunnoSidiWSTrs;
using sidi::Value;

namespace {

struct Colonna
{
    const char *colonna;
    const char16_t *proprieta;
    bool data;
};

// Input column to Alunno property, in the order the request is filled.
constexpr Colonna kAlunno[] = {
    {"CodiceDeboleScuola", u"codiceDeboleScuola", false},
    {"AnnoScolastico", u"annoScolastico", false},
    {"CodFiscale", u"codiceFiscale", false},
    {"Cognome", u"cognome", false},
    {"Nome", u"nome", false},
    {"Sesso", u"sesso", false},
    {"DataNascita", u"dataNascita", true},
    {"ComuneNascita", u"comuneNascita", false},
    {"ComuneResidenza", u"comuneResidenza", false},
    {"StatoEsteroNascita", u"statoEsteroNascita", false},
    {"LuogoEsteroNascita", u"luogoStatoEsteroNascita", false},
    {"PrimaCittadinanza", u"primaCittadinanza", false},
    {"SecondaCittadinanza", u"secondaCittadinanza", false},
    {"Indirizzo", u"indirizzoResidenza", false},
    {"CAP", u"capResidenza", false},
    {"TipologiaStatoAlunno", u"tipologiaStatoAlunno", false},
    {"DataEvento", u"dataEvento", true},
    {"CodSedeSIDI", u"codiceSedeSidi", false},
    {"AnnoCronologico", u"annoCronologico", false},
    {"Sezione", u"sezione", false},
    {"CodIndirizzoSIDI", u"codIndirizzoSidi", false},
    {"FlagEsameIdoneita", u"flagEsameIdoneita", false},
    {"NumOreSett", u"numOreSett", false},
    {"CodPianoStudio", u"codPianoStudio", false},
};

// The output row of a pupil takes the same columns back from its AlunnoSidi,
// plus what only SIDI knows.
constexpr Colonna kSoloSidi[] = {
    {"CodAlunnoSIDI", u"codAlunno", false},
    {"ScuolaSIDI", u"codiceForteScuola", false},
    {"StatoSOGEI", u"statoSogei", false},
    {"FlagS2F", u"flagS2F", false},
    {"StatoAlunno", u"statoAlunno", false},
    {"CodClasseArticolata", u"codArticolazione", false},
};

const QString kCodAlunnoSIDI = QStringLiteral("CodAlunnoSIDI");
const QString kCodFiscale = QStringLiteral("CodFiscale");
const QString kStatoAlunno = QStringLiteral("StatoAlunno");

bool riuscita(const Value &risposta)
{
    return risposta.get(u"esito").toInt() == 1;
}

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
    FHeaderOp.set(u"codFlusso", Value("A4"));
    ScriviFlusso(QStringLiteral("A4"));
}

QStringList TDokRIOAlunno::ColonneTesto()
{
    QStringList c;
    for (const Colonna &k : kAlunno) {
        if (!k.data)
            c << QString::fromLatin1(k.colonna);
    }
    return c;
}

QStringList TDokRIOAlunno::ColonneData()
{
    QStringList c;
    for (const Colonna &k : kAlunno) {
        if (k.data)
            c << QString::fromLatin1(k.colonna);
    }
    return c;
}

void TDokRIOAlunno::Scrivi(const QString &riga) const
{
    if (FLogPrincipale)
        FLogPrincipale->ScriviLog(riga);
}

Value TDokRIOAlunno::Alunno(const dataset::Table &cds) const
{
    Value a = Value::object(GestioneAlunnoSidiWSTrs::Alunno());
    for (const Colonna &k : kAlunno) {
        const QString colonna = QString::fromLatin1(k.colonna);
        a.set(k.proprieta, Value(k.data ? Data(cds, colonna) : Testo(cds, colonna)));
    }
    return a;
}

void TDokRIOAlunno::AggiungiAlunno(const Value &alunnoSidi, dataset::Table &cdsOutput)
{
    cdsOutput.appendRecord();
    for (const auto &tabella : {std::span<const Colonna>(kAlunno), std::span<const Colonna>(kSoloSidi)}) {
        for (const Colonna &k : tabella) {
            const QString testo = alunnoSidi.get(k.proprieta).toString();
            cdsOutput.setValue(QString::fromLatin1(k.colonna), k.data ? TNefDati::StrToDate(testo) : QVariant(testo));
        }
    }
    cdsOutput.post();
}

Value TDokRIOAlunno::Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput, const QString &codAlunnoSidi)
{
    FInputModificaAlunno = Value::object(GestioneAlunnoSidiWSTrs::InputModificaAlunno());
    FInputModificaAlunno.set(u"alunno", Alunno(cdsInput));
    FInputModificaAlunno.set(u"codAlunnoSidi", Value(codAlunnoSidi));
    FInputModificaAlunno.set(u"statoAlunno", Value(Testo(cdsInput, kStatoAlunno)));
    const Value risposta = Invoke(GestioneAlunnoSidiWSTrs::modificaAlunno(), {FHeaderOp, FInputModificaAlunno});
    if (riuscita(risposta))
        AggiungiAlunno(risposta.get(u"alunnoSidi"), cdsOutput);
    return risposta;
}

Value TDokRIOAlunno::Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    FInputInserisciAlunno = Value::object(GestioneAlunnoSidiWSTrs::InputInserisciAlunno());
    FInputInserisciAlunno.set(u"alunno", Alunno(cdsInput));
    const Value inserito = Invoke(GestioneAlunnoSidiWSTrs::inserisciAlunno(), {FHeaderOp, FInputInserisciAlunno});
    if (!riuscita(inserito))
        return inserito;
    AggiungiAlunno(inserito.get(u"alunnoSidi"), cdsOutput);
    // A pupil in state "F" is complete as inserted; any other state is set
    // by a modification of the new pupil.
    if (Testo(cdsInput, kStatoAlunno) == QLatin1String("F"))
        return inserito;
    return Modifica(cdsInput, cdsOutput, cdsOutput.asString(kCodAlunnoSIDI));
}

Value TDokRIOAlunno::ModInsAlunno(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    VerificaInput(cdsInput, ColonneTesto() + QStringList{kCodAlunnoSIDI, kStatoAlunno}, ColonneData());

    FInputRicercaAlunno = Value::object(GestioneAlunnoSidiWSTrs::InputRicercaAlunno());
    FInputRicercaAlunno.set(u"codiceDeboleScuola", Value(Testo(cdsInput, QStringLiteral("codiceDeboleScuola"))));
    FInputRicercaAlunno.set(u"annoScolastico", Value(Testo(cdsInput, QStringLiteral("annoScolastico"))));
    const QString anno = FHeaderOp.get(u"annoScolastico").toString();
    const QString codice = Testo(cdsInput, kCodAlunnoSIDI).trimmed();

    if (!codice.isEmpty()) {
        FInputRicercaAlunno.set(u"codAlunnoSidi", Value(codice));
        Scrivi(QStringLiteral("ricercaAlunno as=%1").arg(anno));
        const Value ricerca = Invoke(GestioneAlunnoSidiWSTrs::ricercaAlunno(), {FHeaderOp, FInputRicercaAlunno});
        // A code SIDI does not know is a pupil to insert.
        if (!riuscita(ricerca))
            return Inserisci(cdsInput, cdsOutput);
        const Value trovati = ricerca.get(u"listaAlunni");
        if (trovati.size() > 0) {
            const Value &primo = trovati.item(0);
            Scrivi(QStringLiteral("Alunno CodSIDI=%1 CF=%2")
                       .arg(primo.get(u"codAlunno").toString(), primo.get(u"codiceFiscale").toString()));
        }
        Scrivi(QStringLiteral("modificaAlunno as=%1").arg(anno));
        // The code as the caller wrote it, blanks included.
        return Modifica(cdsInput, cdsOutput, Testo(cdsInput, kCodAlunnoSIDI));
    }

    FInputRicercaAlunno.set(u"codiceFiscale", Value(Testo(cdsInput, kCodFiscale)));
    const Value ricerca = Invoke(GestioneAlunnoSidiWSTrs::ricercaAlunno(), {FHeaderOp, FInputRicercaAlunno});
    if (!riuscita(ricerca))
        return ricerca;
    const Value trovati = ricerca.get(u"listaAlunni");
    if (trovati.size() == 0)
        return Inserisci(cdsInput, cdsOutput);
    return Modifica(cdsInput, cdsOutput, trovati.item(0).get(u"codAlunno").toString());
}

Value TDokRIOAlunno::PresaInCarico(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    VerificaInput(cdsInput, ColonneTesto(), ColonneData());
    FInputPresaInCarico = Value::object(GestioneAlunnoSidiWSTrs::InputPresaInCarico());
    FInputPresaInCarico.set(u"alunno", Alunno(cdsInput));
    const Value risposta = Invoke(GestioneAlunnoSidiWSTrs::presaInCarico(), {FHeaderOp, FInputPresaInCarico});
    if (riuscita(risposta))
        AggiungiAlunno(risposta.get(u"alunnoSidi"), cdsOutput);
    return risposta;
}
