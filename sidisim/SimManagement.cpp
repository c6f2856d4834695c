#include "SimManagement.h"

#include "SimRecords.h"

#include <QJsonValue>

namespace sidisim::management {

using sidi::Type;
using sidi::Value;

QString checkCall(const Value &header, const char *flow, const QString &school)
{
    const auto text = &SimRecords::text;
    if (header.isNil() || text(header, u"fornitore").isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Header dell'operazione mancante"));
    if (text(header, u"codFlusso") != QLatin1String(flow)) {
        throw SimFault(QStringLiteral("SOAP-ENV:Client"),
                       QStringLiteral("Codice flusso \"%1\" non valido per il servizio (atteso \"%2\")")
                           .arg(text(header, u"codFlusso"), QLatin1String(flow)));
    }
    if (school.trimmed().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));
    return school.trimmed();
}

QString field(const QJsonObject &record, const QString &property)
{
    const QJsonValue v = record.value(property);
    return v.isDouble() ? QString::number(v.toInteger()) : v.toVariant().toString();
}

Value asSidi(const Type &type, const QJsonObject &record, const QString &school, const QString &strongCode)
{
    Value v = SimRecords::toValue(type, record);
    if (SimRecords::text(v, u"codiceForteScuola").isEmpty())
        v.set(u"codiceForteScuola", Value(strongCode));
    if (SimRecords::text(v, u"codiceDeboleScuola").isEmpty())
        v.set(u"codiceDeboleScuola", Value(school));
    return v;
}

QString newCode(SimFixture &fixture, const QList<QJsonObject> &records, const QString &property)
{
    for (;;) {
        const QString code = QString::number(fixture.newCode(QString()).toInt());
        bool used = false;
        for (const QJsonObject &r : records)
            used = used || field(r, property).trimmed() == code;
        if (!used)
            return code;
    }
}

std::optional<Value> schoolFailure(const Type &outputType, const QString &school, const QString &user)
{
    if (!school.startsWith(QLatin1String("ERR")))
        return std::nullopt;
    Value out = SimRecords::failure(outputType, QStringLiteral("SCUOLA"), QStringLiteral("E001"),
                                    QStringLiteral("Scuola %1 non censita in SIDI").arg(school),
                                    QStringLiteral("Operazione non eseguita"));
    // A second error, so that a caller has an order to keep.
    Value errors = out.get(u"listaErrori");
    Value second = Value::object(*errors.type()->element());
    second.set(u"area", Value("UTENTE"));
    second.set(u"codice", Value("E002"));
    second.set(u"descr", Value(QStringLiteral("Utente %1 non abilitato").arg(user)));
    errors.append(second);
    out.set(u"listaErrori", errors);
    return out;
}

} // namespace sidisim::management
