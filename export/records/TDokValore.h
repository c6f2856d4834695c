#pragma once

#include "TDokUtil.h"

#include <QString>
#include <QVariant>

// How every flow, check and writer reads a column value. A null integer from
// the database gives "0" through QVariant::toString(), and a "0" is a value,
// not a missing one: nothing reads a column any other way.
namespace TDokValore {

// The value as text; null gives "" whatever the column's type.
inline QString Testo(const QVariant &Valore)
{
    return Valore.isNull() ? QString() : Valore.toString();
}

// True when the value is null or its text, as the record writer writes it,
// holds nothing but blanks ("|||" is written as nothing).
inline bool Vuoto(const QVariant &Valore)
{
    return Valore.isNull() || TDokUtil::ValoreScritto(Valore.toString()).trimmed().isEmpty();
}

// The value as an integer with a null taken as 0 ("as integer" columns).
inline QVariant InteroOZero(const QVariant &Valore)
{
    return Valore.isNull() ? QVariant(0) : Valore;
}

} // namespace TDokValore
