/*
 * Reads stored JSON records into SIDI's wire text and into typed structures. fromRecord walks the
 * type's properties and uses recordText for every scalar, so a number in the fixture reaches the
 * wire as text.
 */
#include "SimRecord.h"

#include <QJsonArray>

namespace sidisim {

QString recordText(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Integral numbers lose the decimal part: 7000001.0 gives "7000001", while 2.5 stays
        // "2.5".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

sidi::Value fromRecord(const QJsonObject &record, const sidi::Type &type)
{
    sidi::Value out = sidi::Value::object(type);
    const auto &props = type.properties();
    for (int i = 0; i < props.size(); ++i) {
        const sidi::Property &p = props[i];
        if (!record.contains(p.name))
            continue;
        // Only scalars and arrays of structures are filled; other kinds of property, such as a
        // nested structure, stay unset even when the record has them.
        if (p.type->isScalar()) {
            out.setAt(i, sidi::Value(recordText(record, p.name)));
        } else if (p.type->isArray() && p.type->element()->isStruct()) {
            sidi::Value items = sidi::Value::array(*p.type);
            for (const QJsonValue &v : record.value(p.name).toArray())
                items.append(fromRecord(v.toObject(), *p.type->element()));
            out.setAt(i, items);
        }
    }
    return out;
}

} // namespace sidisim
