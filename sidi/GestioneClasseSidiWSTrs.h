#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's class service: search, insert, modify and delete a school's classes.
// RPC/encoded; every type in the target namespace, the outcome types shared
// (EsitoBean). Each operation takes headerOperazione and theInput.
struct GestioneClasseSidiWSTrs
{
    static const Port &port();

    static const Type &ClasseAula();
    static const Type &ClasseSidi();
    static const Type &ArrayOfClasseSidi();
    static const Type &InputInserisciClasse();
    static const Type &InputCancellaClasse();
    static const Type &InputRicercaClasse();
    static const Type &InputModificaClasse();
    static const Type &OutputRicercaClasse();
    static const Type &OutputInserisciClasse();
    static const Type &OutputModificaClasse();
    static const Type &OutputCancellaClasse();

    static const Operation &cancellaClasse();
    static const Operation &inserisciClasse();
    static const Operation &modificaClasse();
    static const Operation &ricercaClasse();
};

} // namespace sidi
