/*
 * Builds the empty datasets the gateway fills and returns: the message list, each operation's
 * output and the download layouts. It also converts between SIDI's date texts and dates. Every
 * layout except the message list goes through conTestata, so its first two columns are
 * annoScolastico and codiceDeboleScuola, followed by its own columns in the order listed.
 * CreateOutput shares one layout among several codes, so changing a layout there changes it for
 * all of them.
 */
#include "TNefDati.h"

#include "TNefErrore.h"

using dataset::FieldType;
using dataset::Table;

namespace {

// One column of a layout: its name, its type and, for strings only, the maximum length.
struct Colonna
{
    const char *nome;
    FieldType tipo;
    int size;
};

// Short aliases that keep the long layout tables readable.
constexpr FieldType S = FieldType::String;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType D = FieldType::Date;

// Every output layout begins with the year and the school it belongs to.
Table conTestata(std::initializer_list<Colonna> colonne)
{
    Table t;
    t.addField(QStringLiteral("annoScolastico"), S, 4);
    t.addField(QStringLiteral("codiceDeboleScuola"), S, 10);
    for (const Colonna &c : colonne)
        t.addField(QString::fromLatin1(c.nome), c.tipo, c.tipo == S ? c.size : 0);
    return t;
}

// Parses one numeric part of a date text. Anything that is not an integer gives 0, which StrToDate
// then rejects as non-positive.
int numero(const QString &parte)
{
    bool ok = false;
    const int n = parte.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// The message list of every call. Tipo tells errors (1) from messages (2), as AggiungiMessaggi
// fills it; area and code follow, then a text of up to 255 characters.
Table TNefDati::CreateMessaggi()
{
    Table t;
    t.addField(QStringLiteral("Tipo"), I);
    t.addField(QStringLiteral("Area"), S, 10);
    t.addField(QStringLiteral("codice"), S, 10);
    t.addField(QStringLiteral("descr"), S, 255);
    return t;
}

Table TNefDati::CreateOutput(int Oper)
{
    switch (Oper) {
    // Codes 2 and 3 share a layout, as do 4 and 13, 6 and 7, and 9 and 10; codes 5, 8 and 12 carry
    // only the two header columns.
    case 1:
        return conTestata({{"codiceForteScuola", S, 10}, {"codicePrenotazione", S, 5},
                           {"dataSceltaModalita", D, 0}, {"gestioneSidi", I, 0},
                           {"gestioneTrasmissione", I, 0}});
    case 2:
    case 3:
        return conTestata({{"CodCorsoSIDI", S, 4}, {"ScuolaSIDI", S, 10}, {"Descrizione", S, 200},
                           {"PercorsoDidattico", S, 1}, {"Classificazione", S, 2},
                           {"IndirizzoSIDI", S, 4}});
    case 4:
    case 13:
        return conTestata({{"codiceSedeSidi", S, 4}, {"codiceForteScuola", S, 10}, {"Cap", S, 5},
                           {"codComuneSidi", S, 5}, {"dataFineValidita", D, 0},
                           {"dataInizioValidita", D, 0}, {"descr", S, 50}, {"fax", S, 20},
                           {"indirizzo", S, 200}, {"Telefono", S, 20}});
    case 5:
    case 8:
    case 12:
        return conTestata({});
    case 6:
    case 7:
        return conTestata({{"ScuolaSIDI", S, 10}, {"codiceSedeSIDI", I, 0}, {"AnnoCronologico", I, 0},
                           {"Sezione", S, 4}, {"CodPluriclasse", I, 0}, {"TempoScuola", I, 0}});
    case 9:
    case 10:
        return conTestata({{"CodAlunnoSIDI", I, 0},        {"ScuolaSIDI", S, 10},
                           {"CodFiscale", S, 16},          {"Cognome", S, 40},
                           {"Nome", S, 40},                {"Sesso", S, 1},
                           {"DataNascita", D, 0},          {"ComuneNascita", S, 5},
                           {"ComuneResidenza", S, 5},      {"StatoEsteroNascita", S, 4},
                           {"LuogoEsteroNascita", S, 100}, {"PrimaCittadinanza", S, 4},
                           {"SecondaCittadinanza", S, 4},  {"Indirizzo", S, 100},
                           {"CAP", S, 5},                  {"StatoSOGEI", S, 2},
                           {"FlagS2F", S, 1},              {"StatoAlunno", S, 1},
                           {"TipologiaStatoAlunno", S, 2}, {"DataEvento", D, 0},
                           {"CodSedeSIDI", I, 0},          {"AnnoCronologico", I, 0},
                           {"Sezione", S, 4},              {"CodIndirizzoSIDI", I, 0},
                           {"CodClasseArticolata", I, 0},  {"FlagEsameIdoneita", S, 1},
                           {"NumOreSett", I, 0},           {"CodPianoStudio", S, 10}});
    case 11:
        return conTestata({{"CodPluriclasse", I, 0}, {"ScuolaSIDI", S, 10}, {"CodSedeSIDI", I, 0},
                           {"Descrizione", S, 250}, {"AnnoCronologico", I, 0}, {"Sezione", S, 4}});
    default:
        // Any code outside 1 to 13 ends the call with this error.
        throw TNefErrore(QStringLiteral("Operazione sconusciuta"));
    }
}

// The download layouts below are built the same way and are not tied to an operation code.
Table TNefDati::InitOutputTempoScuolaSidi()
{
    return conTestata({{"OrdineScuola", S, 2}, {"TempoScuola", I, 0}, {"DescrTempoScuola", S, 250}});
}

Table TNefDati::InitOutputFrazioneTemporaleSidi()
{
    return conTestata({{"TipoFrazioneTemporale", S, 1}, {"FrazioneTemporale", I, 0},
                       {"IndicatorePresenzaEsiti", S, 1}, {"DescrFrazioneTemporale", S, 50}});
}

Table TNefDati::InitOutputClassiSidi()
{
    return conTestata({{"IndicatorePluriClasse", S, 1}, {"IdentificativoClasse", S, 8},
                       {"AnnoCronologico", I, 0}, {"CodiceIndirizzoSidi", I, 0},
                       {"CodicePluriClasse", I, 0}, {"TempoScuola", I, 0}, {"Sezione", S, 4},
                       {"IndicatoreDoppioTurno", S, 1}, {"CodiceSedeSidi", I, 0},
                       {"CodiceClasseSidi", I, 0}, {"DescrClasse", S, 250}});
}

Table TNefDati::InitOutputAnagrafePluriclasse()
{
    return conTestata({{"DescrPluriclasse", S, 250}, {"CodPluriclasse", I, 0}, {"CodSedeSidi", I, 0},
                       {"AnnoCronologico", I, 0}, {"Sezione", S, 4}});
}

Table TNefDati::InitOutputIndirizzoSidi()
{
    return conTestata({{"ClassificazioneMinisteriale", S, 2}, {"DescrIndirizzo", S, 200},
                       {"IndirizzoScuola", I, 0}, {"PercorsoDidattico", S, 1},
                       {"IndirizzoMinisteriale", S, 4}});
}

Table TNefDati::InitOutputTipoInterruzFrequenza()
{
    return conTestata({{"FasciaEtaFin", I, 0}, {"CodiceInterruzione", S, 2}, {"FasciaEtaIni", I, 0},
                       {"StatoAlunno", S, 1}, {"DescrInterruzione", S, 250}});
}

Table TNefDati::InitOutputIndirizzoMinisteriale()
{
    return conTestata({{"ClassificazioneMinisteriale", S, 2}, {"TipoIstituto", S, 50},
                       {"DescrIndirizzoMinisteriale", S, 200}, {"CodPiaora", S, 50},
                       {"DurataAnni", I, 0}, {"IndirizzoMinisteriale", S, 4}, {"CodCon", S, 50},
                       {"Settore", S, 50}, {"AnnoCorso", I, 0}});
}

// RigheAnagrafe writes these columns by name through DokRighe, so a renamed column must also be
// renamed in its mapping.
Table TNefDati::InitOutputAnagrafeAlunni()
{
    return conTestata({{"AnnoCronologico", I, 0},     {"Sezione", S, 4},
                       {"CodiceSedeSidi", I, 0},      {"Nome", S, 30},
                       {"Cap", S, 5},                 {"PrimaCittadinanza", S, 4},
                       {"DataNascita", D, 0},         {"FlgEsameIdo", S, 1},
                       {"CodiceMotivazioneInterruz", I, 0}, {"StatoSogei", S, 2},
                       {"NumOreSet", I, 0},           {"Cognome", S, 30},
                       {"FlagS2F", S, 1},             {"StatoAlunno", S, 1},
                       {"IndirizzoResidenza", S, 100}, {"CodAlunnoSidi", I, 0},
                       {"CodiceFiscale", S, 16},      {"DatiTrasf", D, 0},
                       {"SecondaCittadinanza", S, 4}, {"ComuneNascita", S, 4},
                       {"StatoEsteroNascita", S, 4},  {"ComuneResidenza", S, 4},
                       {"Desluonas", S, 100},         {"Sesso", S, 1},
                       {"CodiceIndirizzoSidi", I, 0}});
}

QVariant TNefDati::StrToDate(const QString &D)
{
    int giorno = 0, mese = 0, anno = 0;
    // Ten characters are read as day, month and year at positions 0, 3 and 6. The characters at 2
    // and 5 are not checked, so "31/12/2021" and "31-12-2021" both give 31 December 2021.
    if (D.size() == 10) {
        giorno = numero(D.mid(0, 2));
        mese = numero(D.mid(3, 2));
        anno = numero(D.mid(6, 4));
    } else if (D.size() == 8) {
        anno = numero(D.mid(0, 4));
        mese = numero(D.mid(4, 2));
        giorno = numero(D.mid(6, 2));
    } else {
        return QVariant();
    }
    // Zero or non-numeric parts, and dates that do not exist, give Null: "20210229" fails because
    // 2021 is not a leap year.
    if (giorno <= 0 || mese <= 0 || anno <= 0 || !QDate::isValid(anno, mese, giorno))
        return QVariant();
    return QDate(anno, mese, giorno);
}

QString TNefDati::DateToStr(const QDate &D)
{
    // An invalid date gives the empty text, which StrToDate turns back into Null.
    return D.isValid() ? D.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString TNefDati::DateToStr(const QVariant &D)
{
    // A null or invalid value gives the empty text; any other value goes through toDate and the
    // QDate overload.
    return D.isValid() && !D.isNull() ? DateToStr(D.toDate()) : QString();
}
