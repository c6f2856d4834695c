#pragma once

#include <SoapValue.h>

#include <QJsonObject>
#include <QString>

namespace sidisim {

// A stored record's value as SIDI's wire text: strings as they are, numbers
// without a decimal part when they have none, true/false; empty when absent.
QString recordText(const QJsonObject &record, const QString &key);

// A structure of the type from a stored record whose keys are the type's
// property names; array properties of structures are read from JSON arrays of
// objects the same way. Keys the type lacks are ignored, properties the record
// lacks stay unset.
sidi::Value fromRecord(const QJsonObject &record, const sidi::Type &type);

} // namespace sidisim
