#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// GestionePluriclasseWSTrs on the school's multi-grade classes of the store:
// - ricercaPluriclasse by codPluriclasseSidi (an unknown code: esito 0 with an
//   error) or else by descrPluriclasse (esito 1, the classes of that
//   description, maybe none);
// - inserisciPluriclasse: a new class with a new code and the component
//   classes sent;
// - modificaPluriclasse: the class of codPluriclasseSidi takes the data and
//   the component classes sent;
// - cancellaPluriclasse: the class of codPluriclasseSidi is removed.
// Schools whose code starts with "ERR" stand for a business failure.
class SimMultiGradeClassHandler : public SimPortHandler
{
public:
    const sidi::Port &port() const override;
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;
};

} // namespace sidisim
