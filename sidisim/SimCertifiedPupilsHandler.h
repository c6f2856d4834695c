#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// EstraiDatiAlunniSogeiWSTrs: the certified pupils of the fixture whose school
// and year are those asked, in fixture order; a school or year the fixture does
// not hold gets an empty array.
class SimCertifiedPupilsHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
