#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// UtilitySidiWSTrs: the operating mode of a school. Every school is known:
// its strong code is its own code, its booking code the one of the fixture
// (or the fixed code made from its code), the mode chosen on 1 September of
// the year, SIDI management on, transmission on except for pre-primary
// schools ("AA", "1A").
//
// Schools whose code starts with "ERR" stand for a business failure: esito 0,
// two errors and one message, the order a caller has to keep.
class SimUtilityHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
