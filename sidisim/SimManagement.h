#pragma once

#include "SimPortHandler.h"

#include <QJsonObject>

#include <optional>

namespace sidisim {

// What the handlers of SIDI's management ports share: the checks a strict
// peer makes on every call, the records of the store as values of the ports'
// types and back, and the answers that say no.
namespace management {

// The trimmed text of a property of a structure (empty when not set).
QString text(const sidi::Value &value, QStringView property);

// Faults unless the header is there with the supplier and the given flow code,
// and the school code is not empty. Returns the school code.
QString checkCall(const sidi::Value &header, const char *flow, const QString &school);

// A store record from a structure: every scalar property it has set.
QJsonObject record(const sidi::Value &value);
// The record's properties that the structure's scalar properties name,
// overwritten by what value holds.
void update(QJsonObject &record, const sidi::Value &value);
// A structure of the type from a record (scalar properties only).
sidi::Value fromRecord(const sidi::Type &type, const QJsonObject &record);
// The record's property as text (numbers written as SIDI sends them).
QString field(const QJsonObject &record, const QString &property);

// A new numeric SIDI code that no record of the list has under property.
QString newCode(SimFixture &fixture, const QList<QJsonObject> &records, const QString &property);

// An answer of the output type with esito 1 and empty lists.
sidi::Value success(const sidi::Type &outputType);
// An answer of the output type with esito 0, the error and the message.
sidi::Value failure(const sidi::Type &outputType, const QString &area, const QString &error,
                    const QString &message);
// The answer for a school whose code starts with "ERR": esito 0, two errors
// and one message. Empty when the school is an ordinary one.
std::optional<sidi::Value> schoolFailure(const sidi::Type &outputType, const QString &school,
                                         const QString &user);

} // namespace management

} // namespace sidisim
