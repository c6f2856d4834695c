/*
 * Answers the two operations of the access port from the fixture's school records, read only: the
 * pupil registry grouped by class, or the school's archives. answer checks the filter, then gives
 * fixed errors for a school code starting with "ERR"; otherwise it builds the result from
 * call.fixture.school. mapped copies each scalar property of a wire type from a JSON record,
 * renaming keys through small maps where the stored key differs from the property.
 */
#include "SimAccessoHandler.h"


#include <AccessoSidiWSTrs.h>

#include <QHash>
#include <QJsonObject>
#include <QVariant>

namespace sidisim {

using sidi::AccessoSidiWSTrs;
using sidi::Value;

namespace {

using A = AccessoSidiWSTrs;

// A stored record's value as SIDI's wire text; empty when absent.
QString recordText(const QJsonObject &record, const QString &key)
{
    // Numbers come out as their text, for example 5 as "5", and a missing key gives an empty
    // string.
    return record.value(key).toVariant().toString();
}

// Properties of the access types and the store's keys they come from, where
// the names differ.
const QHash<QString, QString> &pupilKeys()
{
    // The keys are the wire property names and the values are the stored JSON keys; a property not
    // listed here reads the key of the same name.
    static const QHash<QString, QString> k{
        {QStringLiteral("codPianoStudi"), QStringLiteral("codPianoStudio")},
        {QStringLiteral("cap"), QStringLiteral("capResidenza")},
        {QStringLiteral("flgesameido"), QStringLiteral("flagEsameIdoneita")},
        {QStringLiteral("numoreset"), QStringLiteral("numOreSett")},
        {QStringLiteral("codAlunnoSidi"), QStringLiteral("codAlunno")},
        {QStringLiteral("datitrasf"), QStringLiteral("dataEvento")},
        {QStringLiteral("desluonas"), QStringLiteral("luogoStatoEsteroNascita")},
    };
    return k;
}

// Every scalar property of the type from the record, through the key map.
Value mapped(const QJsonObject &record, const sidi::Type &type, const QHash<QString, QString> &keys)
{
    // Properties that are not scalar, such as arrays and nested objects, are left unset. Example:
    // the property "cap" reads the record's "capResidenza".
    Value out = Value::object(type);
    const auto &props = type.properties();
    for (int i = 0; i < props.size(); ++i) {
        if (props[i].type->isScalar())
            out.setAt(i, Value(recordText(record, keys.value(props[i].name, props[i].name))));
    }
    return out;
}

// Joins the trimmed year, section and site with "|", for example "1|A|S01". Pupils and classes are
// matched on this key, so stray spaces do not break a match.
QString key(const QJsonObject &r, const char *anno, const char *sezione, const char *sede)
{
    return recordText(r, QLatin1String(anno)).trimmed() + QLatin1Char('|')
           + recordText(r, QLatin1String(sezione)).trimmed() + QLatin1Char('|')
           + recordText(r, QLatin1String(sede)).trimmed();
}

// The two texts name the school and the user, and answer for every school code starting with
// "ERR".
Value errors(const QString &school, const QString &user)
{
    Value e = Value::array(A::Array_Of_string());
    e.append(Value(QStringLiteral("Scuola %1 non censita in SIDI").arg(school)));
    e.append(Value(QStringLiteral("Utente %1 non abilitato all'anagrafe").arg(user)));
    return e;
}

// A filter field that is empty filters nothing. The tax code is compared with the record's
// untrimmed value.
Value registry(const SimSchool &s, const QString &school, const QString &year, const Value &filter)
{
    const QString taxCode = filter.get(u"codiceFiscaleAlunno").toString().trimmed();
    const QString section = filter.get(u"sezione").toString().trimmed();
    const QString course = filter.get(u"annoCorso").toString().trimmed();

    // The pointers point into s.pupils and are used only within this call.
    QHash<QString, QList<const QJsonObject *>> pupilsByClass;
    for (const QJsonObject &p : s.pupils) {
        if (!taxCode.isEmpty() && recordText(p, QStringLiteral("codiceFiscale")) != taxCode)
            continue;
        // Pupils are grouped first so that each class can look up its own; a pupil whose key
        // matches no class is left out of the answer.
        pupilsByClass[key(p, "annoCronologico", "sezione", "codiceSedeSidi")].append(&p);
    }
        Value classes = Value::array(A::Array_Of_ClasseAlunniSidi());
    for (const QJsonObject &c : s.classes) {
        const QString year0 = recordText(c, QStringLiteral("annoCronologico")).trimmed();
        const QString section0 = recordText(c, QStringLiteral("sezione")).trimmed();
        // The filter's annoCorso is compared with the class's annoCronologico.
        if ((!section.isEmpty() && section0 != section) || (!course.isEmpty() && year0 != course))
            continue;
        const QList<const QJsonObject *> pupils = pupilsByClass.value(key(c, "annoCronologico", "sezione", "codiceSedeSidi"));
        Value classe = Value::object(A::ClasseAlunniSidi());
        const QString multi = recordText(c, QStringLiteral("codicePluriclasse"));
        QString address = recordText(c, QStringLiteral("codiceIndirizzoSidi"));
        // A class with no address of its own takes the first pupil's codIndirizzoSidi.
        if (address.isEmpty() && !pupils.isEmpty())
            address = recordText(*pupils.first(), QStringLiteral("codIndirizzoSidi"));
        // The class is marked "S" whenever it names a multi-grade class, and "N" otherwise.
        classe.set(u"indicatorePluriClasse", Value(multi.isEmpty() ? "N" : "S"));
        // Year and section are joined, for example "1" and "A" into "1A", the same text as
        // descrClasse.
        classe.set(u"identificativoClasse", Value(year0 + section0));
        classe.set(u"annoCronologico", Value(year0));
        classe.set(u"codiceIndirizzoSidi", Value(address));
        classe.set(u"codicePluriClasse", Value(multi));
        classe.set(u"tempoScuola", Value(recordText(c, QStringLiteral("tempoScuola"))));
        classe.set(u"sezione", Value(section0));
        // Double shifts are never simulated, so this is always "N".
        classe.set(u"indicatoreDoppioTurno", Value("N"));
        classe.set(u"codiceSedeSidi", Value(recordText(c, QStringLiteral("codiceSedeSidi"))));
        classe.set(u"codiceClasseSidi", Value(recordText(c, QStringLiteral("codiceClasseSidi"))));
        classe.set(u"descrClasse", Value(QStringLiteral("%1%2").arg(year0, section0)));
        Value alunni = Value::array(A::Array_Of_AlunnoSidi());
        for (const QJsonObject *p : pupils) {
            Value a = mapped(*p, A::AlunnoSidi(), pupilKeys());
            // The reason of an interruption is a number; other kinds of state have none.
            bool numeric = false;
            const QString motive = recordText(*p, QStringLiteral("tipologiaStatoAlunno"));
            // The check is done on the trimmed text, but the text is stored as read: "3" is kept,
            // and a non-numeric state gives an empty value.
            motive.trimmed().toInt(&numeric);
            a.set(u"codiceMotivazioneInterruz", Value(numeric ? motive : QString()));
            alunni.append(a);
        }
        classe.set(u"alunni", alunni);
        classes.append(classe);
    }
    Value scuola = Value::object(A::ScuolaSidi());
    // Without a strong code in the fixture, the school code given in the request is used.
    scuola.set(u"codiceForteScuola", Value(s.strongCode.isEmpty() ? school : s.strongCode));
    scuola.set(u"annoScolastico", Value(year));
    scuola.set(u"codiceDeboleScuola", Value(school));
    scuola.set(u"arrClassi", classes);
    return scuola;
}

Value archives(const SimSchool &s, const QString &school, const QString &year)
{
    Value r = Value::object(A::SidiArchiviScuola());
    // Each array is filled with records of its element type, each through its own key map.
    auto list = [](const QList<QJsonObject> &records, const sidi::Type &arrayType,
                   const QHash<QString, QString> &keys) {
        Value out = Value::array(arrayType);
        for (const QJsonObject &rec : records)
            out.append(mapped(rec, *arrayType.element(), keys));
        return out;
    };
    // An empty map means every property reads the key of the same name.
    const QHash<QString, QString> same;
    r.set(u"arrSedeSidi", list(s.sites, A::Array_Of_SedeSidi(),
                               {{QStringLiteral("telefonoSede"), QStringLiteral("telefono")},
                                {QStringLiteral("dataFine"), QStringLiteral("dataFineValidita")},
                                {QStringLiteral("indirizzoSede"), QStringLiteral("indirizzo")},
                                {QStringLiteral("descrSede"), QStringLiteral("descr")},
                                {QStringLiteral("dataIni"), QStringLiteral("dataInizioValidita")},
                                {QStringLiteral("codiceComuneSede"), QStringLiteral("codComuneSidi")},
                                {QStringLiteral("faxSede"), QStringLiteral("fax")},
                                {QStringLiteral("capSede"), QStringLiteral("cap")}}));
    r.set(u"arrTempoScuola", list(s.schoolTimes, A::Array_Of_TempoScuolaSidi(), same));
    r.set(u"annoScolastico", Value(year));
    r.set(u"arrClassiSidi", list(s.classes, A::Array_Of_ClasseSidi(),
                                 {{QStringLiteral("codicePluriClasse"), QStringLiteral("codicePluriclasse")}}));
    r.set(u"codiceDeboleScuola", Value(school));
    r.set(u"arrTipoInterruzFrequenzaSidi",
          list(s.interruptionTypes, A::Array_Of_TipoInterruzioneFrequenzaSidi(), same));
    r.set(u"arrIndirizzoMinisteriale",
          list(s.ministerialAddresses, A::Array_Of_IndirizzoMinisterialeSidi(), same));
    r.set(u"codiceForteScuola", Value(s.strongCode.isEmpty() ? school : s.strongCode));
    r.set(u"arrFrazioneTemporale", list(s.timeFractions, A::Array_Of_FrazioneTemporaleSidi(), same));
    r.set(u"arrIndirizzoSidi", list(s.addresses, A::Array_Of_IndirizzoSidi(),
                                    {{QStringLiteral("classificazioneMinisteriale"), QStringLiteral("classificaz")},
                                     {QStringLiteral("descrIndirizzo"), QStringLiteral("descr")},
                                     {QStringLiteral("indirizzoScuola"), QStringLiteral("codIndSidi")},
                                     {QStringLiteral("percorsoDidattico"), QStringLiteral("percorso")},
                                     {QStringLiteral("indirizzoMinisteriale"), QStringLiteral("indirizzoMinist")}}));
    return r;
}

} // namespace

// Dispatch matches this port's name against the request path.
const sidi::Port &SimAccessoHandler::port() const
{
    return AccessoSidiWSTrs::port();
}

QList<const sidi::Operation *> SimAccessoHandler::operations() const
{
    // These are the only two operations this handler answers.
    return {&A::estraiSidiAnagrafeAlunni(), &A::estraiSidiArchiviScuola()};
}

Value SimAccessoHandler::answer(const sidi::Operation &operation, const QList<Value> &parameters, SimCall &call)
{
    // The operation is identified by its address; the two operations name their filter
    // differently, "theFiltro" or "filtro".
    const bool alunni = &operation == &A::estraiSidiAnagrafeAlunni();
    const Value filter = parameters.value(0).get(alunni ? u"theFiltro" : u"filtro");
    // A missing filter or an empty fornitore throws SimFault, which dispatch turns into a Client
    // fault.
    if (filter.isNil() || filter.get(u"fornitore").toString().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Filtro della richiesta mancante"));
    const QString school = filter.get(u"codiceDebole").toString().trimmed();
    const QString year = filter.get(u"annoScolastico").toString().trimmed();
    if (school.isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));

    Value out = Value::object(*operation.output.type);
    Value result = Value::object(alunni ? A::SidiAnagrafeAlunni() : A::SidiArchiviScuola());
    // For example, "ERR01" gets only the errors, with no school data.
    if (school.startsWith(QLatin1String("ERR"))) {
        result.set(u"errors", errors(school, call.user));
    } else {
        const SimSchool &s = call.fixture.school(school);
        if (alunni)
            result.set(u"theScuola", registry(s, school, year, filter));
        else
            result = archives(s, school, year);
    }
    out.set(u"result", result);
    return out;
}

} // namespace sidisim
