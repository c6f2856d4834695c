#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's site service: search, insert, modify and delete a school's sites.
// RPC/encoded; every type in the target namespace, the outcome types shared
// (EsitoBean). Each operation takes headerOperazione and theInput.
struct GestioneSedeSidiWSTrs
{
    static const Port &port();

    static const Type &SedeScolastica();
    static const Type &SedeSidi();
    static const Type &ArrayOfSedeSidi();
    static const Type &InputInserisciSede();
    static const Type &InputCancellaSede();
    static const Type &InputRicercaSede();
    static const Type &InputModificaSede();
    static const Type &OutputInserisciSede();
    static const Type &OutputModificaSede();
    static const Type &OutputRicercaSede();
    static const Type &OutputCancellaSede();

    static const Operation &cancellaSede();
    static const Operation &inserisciSede();
    static const Operation &modificaSede();
    static const Operation &ricercaSede();
};

} // namespace sidi
