#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's study-address service: search, insert, modify and delete a school's
// study addresses. RPC/encoded; unlike the other management services every
// type (the header included) lives in the types namespace, the target
// namespace followed by "types/", and the outcome has message types of its own.
struct GestioneIndirizzoSidiWSTrs
{
    static const Port &port();

    static const Type &MessaggioGestioneSidiIndirizzo();
    static const Type &ArrayOfMessaggioGestioneSidiIndirizzo();
    static const Type &EsitoGestioneSidiIndirizzo();
    static const Type &IndirizzoScolastico();
    static const Type &IndirizzoSidi();
    static const Type &ArrayOfIndirizzoSidi();
    static const Type &InputCancellaIndirizzo();
    static const Type &InputInserisciIndirizzo();
    static const Type &InputModificaIndirizzo();
    static const Type &InputRicercaIndirizzo();
    static const Type &OutputCancellaIndirizzo();
    static const Type &OutputRicercaIndirizzo();
    static const Type &OutputInserisciIndirizzo();
    static const Type &OutputModificaIndirizzo();

    static const Operation &cancellaIndirizzo();
    static const Operation &inserisciIndirizzo();
    static const Operation &modificaIndirizzo();
    static const Operation &ricercaIndirizzo();
};

} // namespace sidi
