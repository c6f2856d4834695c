#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// GestioneAlunnoSidiWSTrs on the school's pupils of the store:
// - ricercaAlunno by codAlunnoSidi (a code SIDI does not know: esito 0 with an
//   error) or else by codiceFiscale (esito 1, the matches, maybe none);
// - inserisciAlunno: a new pupil with a new code, in state "F"; a tax code
//   the school already has is refused;
// - modificaAlunno: the pupil of codAlunnoSidi takes the data sent and the
//   state statoAlunno;
// - presaInCarico: the pupil of that tax code moves from another school to
//   this one, with the data sent;
// - cancellaAlunno: the pupil of codAlunnoSidi is removed.
// Codes are compared without the blanks around them. Schools whose code
// starts with "ERR" stand for a business failure: esito 0, one error, one
// message.
class SimPupilHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
