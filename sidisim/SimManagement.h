#pragma once

#include "SimPortHandler.h"

#include <QJsonObject>

#include <optional>

namespace sidisim {

// What the handlers of the site, study-address and class ports share beyond
// SimRecords: the checks a strict peer makes on every call and the store's codes.
namespace management {

// Faults unless the header is there with the supplier and the given flow code,
// and the school code is not empty. Returns the school code.
QString checkCall(const sidi::Value &header, const char *flow, const QString &school);

// A record as SIDI returns it: seeded records without the school's codes
// (codiceDeboleScuola, codiceForteScuola) carry them.
sidi::Value asSidi(const sidi::Type &type, const QJsonObject &record, const QString &school,
                   const QString &strongCode);

} // namespace management

} // namespace sidisim
