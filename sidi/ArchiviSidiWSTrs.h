#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's school archive service: estraiAnagraficaArchivi(headerOperazione)
// returning the school's archives in eight lists (OutputAnagraficaArchivi,
// derived from EsitoBean). RPC/encoded; every type, the header included, in
// the target namespace. Its types are flat: they share names, not
// properties, with the management services' types.
struct ArchiviSidiWSTrs
{
    static const Port &port();
    static const Operation &estraiAnagraficaArchivi();

    static const Type &OutputAnagraficaArchivi();
    static const Type &ClasseSidi();
    static const Type &ClasseComponente();
    static const Type &PluriclasseSidi();
    static const Type &SedeSidi();
    static const Type &TempoScuolaSidi();
    static const Type &FrazioneTemporaleSidi();
    static const Type &IndirizzoSidi();
    static const Type &IndirizzoMinisterialeSidi();
    static const Type &TipoInterruzioneFrequenzaSidi();

    static const Type &ArrayOfClasseSidi();
    static const Type &ArrayOfClasseComponente();
    static const Type &ArrayOfPluriclasseSidi();
    static const Type &ArrayOfSedeSidi();
    static const Type &ArrayOfTempoScuolaSidi();
    static const Type &ArrayOfFrazioneTemporaleSidi();
    static const Type &ArrayOfIndirizzoSidi();
    static const Type &ArrayOfIndirizzoMinisterialeSidi();
    static const Type &ArrayOfTipoInterruzioneFrequenzaSidi();
};

} // namespace sidi
