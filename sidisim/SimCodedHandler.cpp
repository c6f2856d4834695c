/*
 * Runs the four management operations for any port a Layout describes, on one record list of the
 * school the request names. answer takes the record from the insert or modify input, or the school
 * from the search or delete input. After settling the school it either searches, inserts with a
 * fresh code, merges into a found record or removes it.
 */
#include "SimCodedHandler.h"

#include "SimManagement.h"
#include "SimRecords.h"

namespace sidisim {

using sidi::Value;
using namespace management;

namespace {

constexpr auto text = &SimRecords::text;

} // namespace

QList<const sidi::Operation *> SimCodedHandler::operations() const
{
    return {m.cancella, m.inserisci, m.modifica, m.ricerca};
}

Value SimCodedHandler::answer(const sidi::Operation &op, const QList<Value> &parameters, SimCall &call)
{
    const Value input = parameters.value(1);
    Value given;
    QString school;
    if (&op == m.inserisci || &op == m.modifica) {
        // Insert and modify read the record from different input properties; a missing one is a
        // client fault naming it.
        given = input.get(&op == m.inserisci ? m.insertRecord : m.modifyRecord);
        if (given.isNil()) {
            throw SimFault(QStringLiteral("SOAP-ENV:Client"),
                           QStringLiteral("%1 non indicato").arg(QString::fromUtf16(&op == m.inserisci ? m.insertRecord : m.modifyRecord)));
        }
        school = text(given, u"codiceDeboleScuola");
    } else {
        // Search names the school through the Layout's property; delete always uses
        // codiceDeboleScuola.
        school = text(input, &op == m.ricerca ? m.searchSchool : u"codiceDeboleScuola");
    }
    school = checkCall(parameters.value(0), m.flow, school);
    if (const auto no = SimRecords::schoolFailure(*op.output.type, school, call.user))
        return *no;
    SimSchool &store = call.fixture.school(school);
    // A reference through the member pointer, so inserts, modifies and deletes change the store
    // itself.
    QList<QJsonObject> &records = store.*m.records;
    const QString codeName = QString::fromUtf16(m.code);
    const QString strong = store.strongCode.isEmpty() ? school : store.strongCode;
    auto sidiRecord = [&](const QJsonObject &r) { return asSidi(*m.sidiType, r, school, strong); };
    auto find = [&](const QString &code) { return SimRecords::find(records, codeName, code); };
    auto notFound = [&](const QString &code) {
        return SimRecords::failure(*op.output.type, QString::fromLatin1(m.area), QStringLiteral("E010"),
                                   QString::fromUtf8(m.notFound).arg(code),
                                   QStringLiteral("Nessun dato con il codice indicato"));
    };
    Value out = SimRecords::success(*op.output.type);

    if (&op == m.ricerca) {
        const QString code = text(input, m.searchCode);
        const QString descr = text(input, m.searchDescr);
        Value list = Value::array(*m.arrayType);
        // A code takes precedence: the description is then ignored, and an unknown code fails with
        // E010 rather than giving an empty list.
        if (!code.isEmpty()) {
            const int at = find(code);
            if (at < 0)
                return notFound(code);
            list.append(sidiRecord(records[at]));
        } else {
            for (const QJsonObject &r : records) {
                if (descr.isEmpty() || SimRecords::field(r, QStringLiteral("descr")).trimmed().compare(descr, Qt::CaseInsensitive) == 0)
                    list.append(sidiRecord(r));
            }
        }
        out.set(m.outputList, list);
        return out;
    }
    if (&op == m.inserisci) {
        QJsonObject r = SimRecords::fromValue(given);
        // Any code in the request is replaced by one that the fixture's newCode finds unused in
        // this list.
        r.insert(codeName, call.fixture.newCode(records, codeName));
        r.insert(QStringLiteral("codiceForteScuola"), strong);
        records.append(r);
        out.set(m.outputRecord, sidiRecord(r));
        return out;
    }
    const QString code = text(input, m.inputCode);
    const int at = find(code);
    if (at < 0)
        return notFound(code);
    if (&op == m.modifica) {
        // The found record is merged with the given one by SimRecords::update and returned in
        // SIDI's form.
        SimRecords::update(records[at], given);
        out.set(m.outputRecord, sidiRecord(records[at]));
    } else {
        records.removeAt(at);
    }
    return out;
}

} // namespace sidisim
