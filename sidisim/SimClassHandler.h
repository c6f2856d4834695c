#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// GestioneClasseSidiWSTrs on the school's classes of the store. A class is
// known by its year, site, year of course and section: the search returns the
// classes that match every criterion given (esito 1, maybe none); an insert
// of a class SIDI has is refused; a modify updates the time and moves the
// class to codSedeSidiNew when given; a modify or delete of a class SIDI does
// not have is esito 0 with an error. Schools starting "ERR" fail with esito 0.
class SimClassHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
