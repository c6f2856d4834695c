/*
 * Converts between the store's JSON records and typed SOAP values, recursing through arrays and
 * nested structures. It also builds the esito, listaErrori and listaMessaggi outcome that
 * management answers carry. toValue and fromJson go from JSON to values, and fromValue, update and
 * toJson go back. success, failure and schoolFailure all start from outcome and differ only in
 * esito and in the entries they add. find and field read stored records as text for the lookups
 * the handlers make.
 */
#include "SimRecords.h"

#include <QJsonArray>

namespace sidisim {

using sidi::Type;
using sidi::Value;

namespace {

Value fromJson(const Type &type, const QJsonValue &json)
{
    if (type.isScalar())
        return json.isString() ? Value(json.toString()) : Value(json.toVariant().toString());
    if (type.isArray()) {
        Value array = Value::array(type);
        for (const QJsonValue &item : json.toArray())
            array.append(fromJson(*type.element(), item));
        return array;
    }
    // Anything neither scalar nor array is read as a structure; a JSON value that is not an object
    // gives an empty object, and so a structure with nothing set.
    return SimRecords::toValue(type, json.toObject());
}

QJsonValue toJson(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Nil:
        return QJsonValue();
    case Value::Kind::Text:
        return value.toString();
    case Value::Kind::Array: {
        QJsonArray array;
        for (const Value &item : value.items())
            array.append(toJson(item));
        return array;
    }
    case Value::Kind::Object:
        // Nested structures become nested objects that hold only their set properties.
        return SimRecords::fromValue(value);
    }
    return QJsonValue();
}

Value outcome(const Type &outputType, int esito)
{
    Value out = Value::object(outputType);
    out.set(u"esito", Value(qint32(esito)));
    // The error list's type also serves for listaMessaggi, so both lists hold entries of the same
    // element type.
    const Type &list = *outputType.properties().at(outputType.indexOf(u"listaErrori")).type;
    out.set(u"listaErrori", Value::array(list));
    out.set(u"listaMessaggi", Value::array(list));
    return out;
}

} // namespace

Value SimRecords::toValue(const Type &type, const QJsonObject &record)
{
    Value v = Value::object(type);
    const auto &properties = type.properties();
    for (int i = 0; i < properties.size(); ++i) {
        const auto it = record.constFind(properties[i].name);
        // JSON null and absent keys leave the property unset rather than setting it to an empty
        // value.
        if (it != record.constEnd() && !it->isNull() && !it->isUndefined())
            v.setAt(i, fromJson(*properties[i].type, *it));
    }
    return v;
}

QJsonObject SimRecords::fromValue(const Value &value)
{
    QJsonObject record;
    update(record, value);
    return record;
}

void SimRecords::update(QJsonObject &record, const Value &value)
{
    // Anything but a structure leaves the record unchanged.
    if (value.kind() != Value::Kind::Object)
        return;
    const auto &properties = value.type()->properties();
    for (int i = 0; i < properties.size(); ++i) {
        // Unset and nil properties are skipped, so keys the value does not send keep their stored
        // content, while a property that is sent replaces its stored value whole.
        if (value.hasAt(i) && !value.at(i).isNil())
            record.insert(properties[i].name, toJson(value.at(i)));
    }
}

Value SimRecords::success(const Type &outputType)
{
    return outcome(outputType, 1);
}

Value SimRecords::failure(const Type &outputType, const QString &area, const QString &code, const QString &error,
                          const QString &message)
{
    Value out = outcome(outputType, 0);
    const Type &list = *out.get(u"listaErrori").type();
    auto entry = [&](const QString &c, const QString &descr) {
        Value m = Value::object(*list.element());
        m.set(u"area", Value(area));
        m.set(u"codice", Value(c));
        m.set(u"descr", Value(descr));
        return m;
    };
    Value errors = Value::array(list);
    errors.append(entry(code, error));
    out.set(u"listaErrori", errors);
    // Without a message, listaMessaggi stays the empty list that outcome made; with one, it holds
    // a single entry coded M001.
    if (!message.isEmpty()) {
        Value messages = Value::array(list);
        messages.append(entry(QStringLiteral("M001"), message));
        out.set(u"listaMessaggi", messages);
    }
    return out;
}

QString SimRecords::field(const QJsonObject &record, const QString &property)
{
    const QJsonValue v = record.value(property);
    // Numbers are written as integers, so 7000001.0 gives "7000001". Other values go through
    // QVariant, which gives empty text for an absent key.
    return v.isDouble() ? QString::number(v.toInteger()) : v.toVariant().toString();
}

int SimRecords::find(const QList<QJsonObject> &records, const QString &property, const QString &value,
                     Qt::CaseSensitivity cs)
{
    for (int i = 0; i < records.size(); ++i) {
        // Only the stored side is trimmed here, since handlers pass values already trimmed by
        // text(). The first match is returned, so when records share a value the later ones are
        // never found.
        if (field(records[i], property).trimmed().compare(value, cs) == 0)
            return i;
    }
    return -1;
}

QString SimRecords::text(const Value &value, QStringView property)
{
    return value.get(property).toString().trimmed();
}

std::optional<Value> SimRecords::schoolFailure(const Type &outputType, const QString &school, const QString &user,
                                               const QString &messageArea, const QString &message)
{
    // An ordinary school gets no answer, so the caller goes on with its own work.
    if (!school.startsWith(QLatin1String("ERR")))
        return std::nullopt;
    Value out = outcome(outputType, 0);
    const Type &list = *out.get(u"listaErrori").type();
    auto entry = [&list](const QString &area, const char *code, const QString &descr) {
        Value m = Value::object(*list.element());
        m.set(u"area", Value(area));
        m.set(u"codice", Value(code));
        m.set(u"descr", Value(descr));
        return m;
    };
    // Two errors, so that a caller has an order to keep.
    Value errors = Value::array(list);
    errors.append(entry(QStringLiteral("SCUOLA"), "E001", QStringLiteral("Scuola %1 non censita in SIDI").arg(school)));
    errors.append(entry(QStringLiteral("UTENTE"), "E002", QStringLiteral("Utente %1 non abilitato").arg(user)));
    Value messages = Value::array(list);
    messages.append(entry(messageArea, "M001", message));
    out.set(u"listaErrori", errors);
    out.set(u"listaMessaggi", messages);
    return out;
}

} // namespace sidisim
