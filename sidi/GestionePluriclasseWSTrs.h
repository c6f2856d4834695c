#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's multi-grade class service: search, insert, modify and delete a
// multi-grade class with its component classes. Every operation takes
// headerOperazione (HeaderOperation) and theInput and returns its "Output..."
// type, derived from the service's own outcome EsitoGestioneSidiPluriclasse.
// RPC/encoded; every type in the target namespace.
struct GestionePluriclasseWSTrs
{
    static const Port &port();

    static const Type &ClasseComponente();
    static const Type &ArrayOfClasseComponente();
    static const Type &Pluriclasse();
    static const Type &PluriclasseSidi();
    static const Type &ArrayOfPluriclasseSidi();
    static const Type &MessaggioGestioneSidiPluriclasse();
    static const Type &ArrayOfMessaggioGestioneSidiPluriclasse();
    static const Type &EsitoGestioneSidiPluriclasse();

    static const Type &InputCancellaPluriclasse();
    static const Type &InputInserisciPluriclasse();
    static const Type &InputModificaPluriclasse();
    static const Type &InputRicercaPluriclasse();
    static const Type &OutputCancellaPluriclasse();
    static const Type &OutputInserisciPluriclasse();
    static const Type &OutputModificaPluriclasse();
    static const Type &OutputRicercaPluriclasse();

    static const Operation &cancellaPluriclasse();
    static const Operation &inserisciPluriclasse();
    static const Operation &modificaPluriclasse();
    static const Operation &ricercaPluriclasse();
};

} // namespace sidi
