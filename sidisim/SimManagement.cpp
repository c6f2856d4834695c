#include "SimManagement.h"

#include <QJsonValue>

namespace sidisim::management {

using sidi::Type;
using sidi::Value;

QString text(const Value &value, QStringView property)
{
    return value.get(property).toString().trimmed();
}

QString checkCall(const Value &header, const char *flow, const QString &school)
{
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

QJsonObject record(const Value &value)
{
    QJsonObject r;
    update(r, value);
    return r;
}

void update(QJsonObject &record, const Value &value)
{
    if (value.kind() != Value::Kind::Object)
        return;
    const auto &props = value.type()->properties();
    for (int i = 0; i < props.size(); ++i) {
        if (props[i].type->isScalar() && value.hasAt(i))
            record.insert(props[i].name, value.at(i).toString());
    }
}

QString field(const QJsonObject &record, const QString &property)
{
    const QJsonValue v = record.value(property);
    return v.isDouble() ? QString::number(v.toInteger()) : v.toVariant().toString();
}

Value fromRecord(const Type &type, const QJsonObject &record)
{
    Value v = Value::object(type);
    for (const sidi::Property &p : type.properties()) {
        if (p.type->isScalar() && record.contains(p.name))
            v.set(p.name, Value(field(record, p.name)));
    }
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

namespace {

const Type &messageType(const Type &outputType)
{
    return *outputType.properties().at(outputType.indexOf(u"listaErrori")).type->element();
}

Value message(const Type &type, const QString &area, const char *code, const QString &descr)
{
    Value m = Value::object(type);
    m.set(u"area", Value(area));
    m.set(u"codice", Value(code));
    m.set(u"descr", Value(descr));
    return m;
}

Value outcome(const Type &outputType, int esito, const QList<Value> &errors, const QList<Value> &messages)
{
    const Type &list = *outputType.properties().at(outputType.indexOf(u"listaErrori")).type;
    Value out = Value::object(outputType);
    out.set(u"esito", Value(qint32(esito)));
    Value e = Value::array(list);
    for (const Value &m : errors)
        e.append(m);
    Value s = Value::array(list);
    for (const Value &m : messages)
        s.append(m);
    out.set(u"listaErrori", e);
    out.set(u"listaMessaggi", s);
    return out;
}

} // namespace

Value success(const Type &outputType)
{
    return outcome(outputType, 1, {}, {});
}

Value failure(const Type &outputType, const QString &area, const QString &error, const QString &msg)
{
    const Type &m = messageType(outputType);
    return outcome(outputType, 0, {message(m, area, "E010", error)}, {message(m, area, "M010", msg)});
}

std::optional<Value> schoolFailure(const Type &outputType, const QString &school, const QString &user)
{
    if (!school.startsWith(QLatin1String("ERR")))
        return std::nullopt;
    const Type &m = messageType(outputType);
    return outcome(outputType, 0,
                   {message(m, QStringLiteral("SCUOLA"), "E001", QStringLiteral("Scuola %1 non censita in SIDI").arg(school)),
                    message(m, QStringLiteral("UTENTE"), "E002", QStringLiteral("Utente %1 non abilitato").arg(user))},
                   {message(m, QStringLiteral("GESTIONE"), "M001", QStringLiteral("Operazione non eseguita"))});
}

} // namespace sidisim::management
