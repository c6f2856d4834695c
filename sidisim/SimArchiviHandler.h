#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// ArchiviSidiWSTrs: the archives of a school from the simulator's store: its
// sites, classes, multi-grade classes and study addresses (the records the
// management ports keep, read into the archive's flat types) and its school
// times, time fractions, interruption types and ministerial addresses. A
// school the store does not hold has eight empty lists.
//
// Schools whose code starts with "ERR" stand for a business failure: esito 0,
// two errors and one message, no lists. "ESITO" and a digit: that esito with
// no lists and no messages, an answer the gateway cannot use.
class SimArchiviHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
