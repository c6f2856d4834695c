/*
 * Answers the archive extraction with the lists a school holds in the store, read into the
 * archive's flat types. answer checks the header and returns any answer SimRecords::schoolFailure
 * gives. It also handles the SENZAESITO and ESITO test codes. Otherwise it copies eight store
 * lists through lista, which fills in the school codes and year a record leaves blank. The error
 * and message lists set at the end are always empty.
 */
#include "SimArchiviHandler.h"

#include "SimRecords.h"

#include <ArchiviSidiWSTrs.h>
#include <EsitoBean.h>

namespace sidisim {

using sidi::ArchiviSidiWSTrs;
using sidi::Value;

namespace {

// A list of the store read into the archive type, with the school's codes
// and the year where a record does not carry them.
Value lista(const QList<QJsonObject> &records, const sidi::Type &arrayType, const QString &school,
            const QString &strong, const QString &year)
{
    // arrayType must be an array type: its element type drives both the conversion and which
    // defaults apply.
    const sidi::Type &type = *arrayType.element();
    Value out = Value::array(arrayType);
    for (const QJsonObject &r : records) {
        Value item = SimRecords::toValue(type, r);
        const std::pair<const char16_t *, QString> defaults[] = {
            {u"codiceDeboleScuola", school}, {u"codiceForteScuola", strong}, {u"annoScolastico", year}};
        for (const auto &[name, value] : defaults) {
            // A default is set only if the element type has that property and the record left it
            // empty, so a record's own value wins; e.g. a site record without codiceForteScuola
            // gets the store's strong code.
            if (type.indexOf(name) >= 0 && item.get(name).toString().isEmpty())
                item.set(name, Value(value));
        }
        out.append(item);
    }
    return out;
}

} // namespace

const sidi::Port &SimArchiviHandler::port() const
{
    return ArchiviSidiWSTrs::port();
}

QList<const sidi::Operation *> SimArchiviHandler::operations() const
{
    return {&ArchiviSidiWSTrs::estraiAnagraficaArchivi()};
}

Value SimArchiviHandler::answer(const sidi::Operation &, const QList<Value> &parameters, SimCall &call)
{
    const Value header = parameters.value(0);
    // A missing header or an empty fornitore is a client fault before any school lookup.
    if (header.isNil() || header.get(u"fornitore").toString().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Header dell'operazione mancante"));
    const QString school = header.get(u"codicedDeboleScuola").toString().trimmed();
    const QString year = header.get(u"annoScolastico").toString().trimmed();
    if (school.isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));

    using A = ArchiviSidiWSTrs;
    // When schoolFailure produces an answer, it is returned whole, without the empty lists set
    // below.
    if (auto no = SimRecords::schoolFailure(A::OutputAnagraficaArchivi(), school, call.user, QStringLiteral("ARCHIVI"),
                                                QStringLiteral("Archivi della scuola non estratti")))
        return *no;
    Value out = Value::object(A::OutputAnagraficaArchivi());
    Value errori = Value::array(sidi::EsitoBean::ArrayOfMessaggioBean());
    Value messaggi = Value::array(sidi::EsitoBean::ArrayOfMessaggioBean());
    if (school.startsWith(QLatin1String("SENZAESITO"))) {
        // An answer that says nothing, not even its outcome.
    } else if (school.startsWith(QLatin1String("ESITO")) && school.size() > 5 && school.at(5).isDigit()) {
        // ESITO followed by a digit, e.g. ESITO2, gives esito 2 and no lists at all.
        out.set(u"esito", Value(qint32(school.at(5).digitValue())));
    } else {
        // The store's operator[] adds an empty school for an unknown code, so that school gets
        // eight empty lists.
        const SimSchool &s = call.fixture.school(school);
        // With no strong code in the store, the weak code fills both code fields.
        const QString strong = s.strongCode.isEmpty() ? school : s.strongCode;
        auto copia = [&](const char16_t *name, const QList<QJsonObject> &records, const sidi::Type &arrayType) {
            out.set(name, lista(records, arrayType, school, strong, year));
        };
        out.set(u"esito", Value(qint32(1)));
        copia(u"listaClassiSidi", s.classes, A::ArrayOfClasseSidi());
        copia(u"listaFrazioneTemporale", s.timeFractions, A::ArrayOfFrazioneTemporaleSidi());
        copia(u"listaIndirizziSidi", s.addresses, A::ArrayOfIndirizzoSidi());
        copia(u"listaIndirizzoMinisteriale", s.ministerialAddresses, A::ArrayOfIndirizzoMinisterialeSidi());
        copia(u"listaPluriclassiSidi", s.multiGradeClasses, A::ArrayOfPluriclasseSidi());
        copia(u"listaSediSidi", s.sites, A::ArrayOfSedeSidi());
        copia(u"listaTempoScuola", s.schoolTimes, A::ArrayOfTempoScuolaSidi());
        copia(u"listaTipoInterruzFrequenzaSidi", s.interruptionTypes, A::ArrayOfTipoInterruzioneFrequenzaSidi());
    }
    out.set(u"listaErrori", errori);
    out.set(u"listaMessaggi", messaggi);
    return out;
}

} // namespace sidisim
