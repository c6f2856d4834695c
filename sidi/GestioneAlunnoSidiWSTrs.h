#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's pupil management service: search, insert, modify, take over and
// delete a pupil of a school. Every operation takes headerOperazione
// (HeaderOperation) and theInput and returns its "Output..." type, derived from
// the service's own outcome EsitoGestioneSidiAlunno. RPC/encoded; every type in
// the target namespace.
struct GestioneAlunnoSidiWSTrs
{
    static const Port &port();

    static const Type &Alunno();
    static const Type &AlunnoSidi();
    static const Type &ArrayOfAlunnoSidi();
    static const Type &MessaggioGestioneSidiAlunno();
    static const Type &ArrayOfMessaggioGestioneSidiAlunno();
    static const Type &EsitoGestioneSidiAlunno();

    static const Type &InputCancellaAlunno();
    static const Type &InputInserisciAlunno();
    static const Type &InputModificaAlunno();
    static const Type &InputPresaInCarico();
    static const Type &InputRicercaAlunno();
    static const Type &OutputCancellaAlunno();
    static const Type &OutputInserisciAlunno();
    static const Type &OutputModificaAlunno();
    static const Type &OutputPresaInCarico();
    static const Type &OutputRicercaAlunno();

    static const Operation &cancellaAlunno();
    static const Operation &inserisciAlunno();
    static const Operation &modificaAlunno();
    static const Operation &presaInCarico();
    static const Operation &ricercaAlunno();
};

} // namespace sidi
