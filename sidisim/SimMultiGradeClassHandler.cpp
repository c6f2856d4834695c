/*
 * Serves the multi-grade class port against the fixture's per-school store. answer checks the
 * header and the school, then dispatches on the operation name to search, insert, modify or delete
 * entries of SimSchool::multiGradeClasses. It changes them in place, so later calls see the
 * result. Stored records are plain JSON objects that SimRecords converts to and from the port's
 * typed values, and classAnswer adds the strong code on the way out. Business refusals come back
 * as esito 0 answers, while a missing header or school code raises a SimFault.
 */
#include "SimMultiGradeClassHandler.h"

#include "SimRecords.h"

#include <GestionePluriclasseWSTrs.h>

namespace sidisim {

using sidi::GestionePluriclasseWSTrs;
using sidi::Value;

namespace {

// The area written into the class errors this port reports (E010, E020).
const QString kArea = QStringLiteral("PLURICL");

int findByCode(const QList<QJsonObject> &classes, const QString &code)
{
    return SimRecords::find(classes, QStringLiteral("codPluriclasseSidi"), code);
}

// Records of the fixture may lack the school's strong code; answers carry it.
Value classAnswer(const sidi::Type &type, const QString &strongCode, QJsonObject record)
{
    // record is a copy, so an entry stored without the strong code keeps lacking it; only the
    // answer gains it.
    if (record.value(QLatin1String("codiceForteScuola")).toString().isEmpty())
        record.insert(QStringLiteral("codiceForteScuola"), strongCode);
    Value out = SimRecords::success(type);
    out.set(u"pluriclasseSidi", SimRecords::toValue(GestionePluriclasseWSTrs::PluriclasseSidi(), record));
    return out;
}

} // namespace

const sidi::Port &SimMultiGradeClassHandler::port() const
{
    return GestionePluriclasseWSTrs::port();
}

QList<const sidi::Operation *> SimMultiGradeClassHandler::operations() const
{
    return {&GestionePluriclasseWSTrs::cancellaPluriclasse(), &GestionePluriclasseWSTrs::inserisciPluriclasse(),
            &GestionePluriclasseWSTrs::modificaPluriclasse(), &GestionePluriclasseWSTrs::ricercaPluriclasse()};
}

Value SimMultiGradeClassHandler::answer(const sidi::Operation &operation, const QList<Value> &parameters,
                                        SimCall &call)
{
    const Value header = parameters.value(0);
    const Value input = parameters.value(1);
    if (header.isNil() || header.get(u"fornitore").toString().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Header dell'operazione mancante"));
    const sidi::Type &type = *operation.output.type;
    const Value pluriclasse = input.get(u"pluriclasse");
    // Insert and modify send the class inside pluriclasse, while search and delete put the school
    // directly in the input, so the code is read from whichever is present.
    const QString school = SimRecords::text(pluriclasse.isNil() ? input : pluriclasse, u"codiceDeboleScuola");
    if (school.isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));
    if (school.startsWith(QLatin1String("ERR"))) {
        return SimRecords::failure(type, QStringLiteral("SCUOLA"), QStringLiteral("E001"),
                                   QStringLiteral("Scuola %1 non censita in SIDI").arg(school),
                                   QStringLiteral("Operazione sulle pluriclassi non eseguita"));
    }
    SimSchool &store = call.fixture.school(school);
    QList<QJsonObject> &classes = store.multiGradeClasses;
    // A school seeded without strongCode answers with its own code as the strong code too.
    const QString strongCode = store.strongCode.isEmpty() ? school : store.strongCode;
    const QString name = operation.name;
    const QString code = SimRecords::text(input, u"codPluriclasseSidi");
    // Captures code by reference, so every use reports the code read from this request.
    auto unknown = [&] {
        return SimRecords::failure(type, kArea, QStringLiteral("E010"),
                                   QStringLiteral("Pluriclasse %1 non presente in SIDI").arg(code));
    };

    if (name == QLatin1String("ricercaPluriclasse")) {
        Value list = Value::array(GestionePluriclasseWSTrs::ArrayOfPluriclasseSidi());
        // A code wins over the description: with a code at most one class is listed, and an
        // unknown code is a failure rather than an empty list.
        if (!code.isEmpty()) {
            const int at = findByCode(classes, code);
            if (at < 0)
                return unknown();
            list.append(SimRecords::toValue(GestionePluriclasseWSTrs::PluriclasseSidi(), classes[at]));
        } else {
            // Descriptions are compared trimmed and case-sensitively, so an empty descrPluriclasse
            // lists the classes stored without a description.
            const QString description = SimRecords::text(input, u"descrPluriclasse");
            for (const QJsonObject &c : classes) {
                if (c.value(QLatin1String("descrizione")).toString().trimmed() == description)
                    list.append(SimRecords::toValue(GestionePluriclasseWSTrs::PluriclasseSidi(), c));
            }
        }
        Value out = SimRecords::success(type);
        out.set(u"listaPluriclassiSidi", list);
        return out;
    }

    if (name == QLatin1String("inserisciPluriclasse")) {
        // Checked on the request before the store changes: a single component class gives E020 and
        // nothing is stored.
        if (pluriclasse.get(u"classiComponenti").size() < 2) {
            return SimRecords::failure(type, kArea, QStringLiteral("E020"),
                                       QStringLiteral("Una pluriclasse ha almeno due classi componenti"));
        }
        QJsonObject record = SimRecords::fromValue(pluriclasse);
        // Codes are numbers: the gateway keeps them in integer columns.
        record.insert(QStringLiteral("codPluriclasseSidi"),
                      call.fixture.newCode(classes, QStringLiteral("codPluriclasseSidi"), QStringLiteral("8")));
        // The stored record carries the strong code, overwriting any code sent, so later searches
        // return it without help from classAnswer.
        record.insert(QStringLiteral("codiceForteScuola"), strongCode);
        classes.append(record);
        return classAnswer(type, strongCode, record);
    }

    // Modify and delete share this lookup; an unknown code fails with E010 before anything
    // changes.
    const int at = findByCode(classes, code);
    if (at < 0)
        return unknown();
    if (name == QLatin1String("modificaPluriclasse")) {
        // Only the properties the request sets are written over; when classiComponenti is sent, it
        // replaces the stored list as a whole.
        SimRecords::update(classes[at], pluriclasse);
        return classAnswer(type, strongCode, classes[at]);
    }
    // cancellaPluriclasse
    classes.removeAt(at);
    return SimRecords::success(type);
}

} // namespace sidisim
