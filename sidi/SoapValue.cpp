/*
 * Builds and reads the Value variant: scalars keep their wire text, structures get one slot per
 * property of their Type plus a parallel flag vector saying which slots were written, and arrays
 * grow by appending. Property names become slot indices through Type::indexOf, and index accessors
 * go through vector::at, so an index outside the slots throws std::out_of_range.
 */
#include "SoapValue.h"

#include <stdexcept>

namespace sidi {

Value::Value(const QString &text) : m_kind(Kind::Text), m_text(text) {}

Value::Value(const char *text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text)) {}

// The number travels as decimal text, so 42 becomes "42", like any other scalar.
Value::Value(qint32 number) : m_kind(Kind::Text), m_text(QString::number(number)) {}

Value::Value(bool flag)
    : m_kind(Kind::Text), m_text(flag ? QStringLiteral("true") : QStringLiteral("false"))
{
}

Value Value::object(const Type &type)
{
    Value v;
    v.m_kind = Kind::Object;
    v.m_type = &type;
    // Both vectors get the property count, so slot i and flag i always describe the same property;
    // every flag starts false.
    v.m_items.resize(size_t(type.properties().size()));
    v.m_set.resize(size_t(type.properties().size()), false);
    return v;
}

Value Value::array(const Type &arrayType)
{
    Value v;
    // An array keeps m_set empty; its items live in m_items alone.
    v.m_kind = Kind::Array;
    v.m_type = &arrayType;
    return v;
}

qint32 Value::toInt(bool *ok) const
{
    // Whitespace is trimmed first, so " 7\n" gives 7 with ok true; text that is not a number gives
    // 0 with ok false.
    return m_text.trimmed().toInt(ok);
}

bool Value::toBool() const
{
    const QString t = m_text.trimmed();
    // Only "true" or "1" after trimming count as true; "TRUE", "yes" or "0" give false.
    return t == QLatin1String("true") || t == QLatin1String("1");
}

bool Value::has(QStringView property) const
{
    if (m_kind != Kind::Object)
        return false;
    const int i = m_type->indexOf(property);
    return i >= 0 && m_set[size_t(i)];
}

Value Value::get(QStringView property) const
{
    if (m_kind != Kind::Object)
        return Value();
    // An unset slot still holds the nil it was created with, so get() returns nil for it.
    const int i = m_type->indexOf(property);
    return i >= 0 ? m_items[size_t(i)] : Value();
}

Value &Value::set(QStringView property, const Value &value)
{
    // For anything but a structure the index stays -1 and the call throws; m_type is null for
    // scalars, hence the fallback type name in the message.
    const int i = m_kind == Kind::Object ? m_type->indexOf(property) : -1;
    if (i < 0) {
        throw std::invalid_argument(
            QStringLiteral("Proprietà sconosciuta %1 del tipo %2")
                .arg(property, m_type ? m_type->name() : QStringLiteral("(nessuno)"))
                .toStdString());
    }
    setAt(i, value);
    return *this;
}

bool Value::hasAt(int index) const
{
    // Unlike at(), a bad index or a non-structure gives false instead of throwing.
    return m_kind == Kind::Object && index >= 0 && size_t(index) < m_set.size()
           && m_set[size_t(index)];
}

const Value &Value::at(int index) const
{
    return m_items.at(size_t(index));
}

void Value::setAt(int index, const Value &value)
{
    // at() checks the index before the flag is written, so a bad index throws with nothing
    // changed.
    m_items.at(size_t(index)) = value;
    m_set[size_t(index)] = true;
}

void Value::setAt(int index, Value &&value)
{
    m_items.at(size_t(index)) = std::move(value);
    m_set[size_t(index)] = true;
}

Value &Value::slot(int index)
{
    // The flag is set before the reference is handed out, so filling in place needs no separate
    // setAt; for a non-structure m_set is empty and this throws.
    m_set.at(size_t(index)) = true;
    return m_items.at(size_t(index));
}

void Value::append(const Value &value)
{
    if (m_kind != Kind::Array)
        throw std::invalid_argument("Value::append on a value that is not an array");
    m_items.push_back(value);
}

void Value::append(Value &&value)
{
    if (m_kind != Kind::Array)
        throw std::invalid_argument("Value::append on a value that is not an array");
    m_items.push_back(std::move(value));
}

bool Value::operator==(const Value &other) const
{
    // Types compare by address, so structures of two separate but identically described Type
    // objects are unequal.
    return m_kind == other.m_kind && m_type == other.m_type && m_text == other.m_text
           && m_items == other.m_items && m_set == other.m_set;
}

} // namespace sidi
