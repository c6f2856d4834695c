#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// AccessoSidiWSTrs, document/literal, from the simulator's store.
//
// estraiSidiAnagrafeAlunni: the school's classes in store order, each with the
// pupils of the same year of course, section and site (AlunnoSidi records of
// the management service, read into the access service's names); a filter's
// tax code, section or year of course, when given, narrows it.
// estraiSidiArchiviScuola: the school's sites, school times, time fractions,
// classes, study addresses, interruption types and ministerial addresses.
//
// Schools whose code starts with "ERR": no school, two texts in "errors".
class SimAccessoHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
