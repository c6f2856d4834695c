#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's access service: the pupil registry of a school
// (estraiSidiAnagrafeAlunni) and its archives (estraiSidiArchiviScuola).
// Document/literal: the parameter and the result are the wrapper elements.
// The four wrappers live in the target namespace, Array_Of_string in the XML
// Schema namespace, every other type in the "types/" namespace. Every scalar
// property may be nil; every array property is left out until set and is sent
// as its element once per item, without a wrapper.
struct AccessoSidiWSTrs
{
    static const Port &port();
    static const Operation &estraiSidiAnagrafeAlunni();
    static const Operation &estraiSidiArchiviScuola();

    static const Type &estraiSidiAnagrafeAlunniElement();
    static const Type &estraiSidiAnagrafeAlunniResponseElement();
    static const Type &estraiSidiArchiviScuolaElement();
    static const Type &estraiSidiArchiviScuolaResponseElement();

    static const Type &Filtro();
    static const Type &FiltroSidiAnagrafeAlunni();
    static const Type &SidiAnagrafeAlunni();
    static const Type &ScuolaSidi();
    static const Type &ClasseSidi();
    static const Type &ClasseAlunniSidi();
    static const Type &AlunnoSidi();
    static const Type &SidiArchiviScuola();
    static const Type &DettaglioPianoDiStudiSidi();
    static const Type &FrazioneTemporaleSidi();
    static const Type &IndirizzoMinisterialeSidi();
    static const Type &PianoStudiSidi();
    static const Type &IndirizzoSidi();
    static const Type &TipoInterruzioneFrequenzaSidi();
    static const Type &SedeSidi();
    static const Type &DisciplinaSidi();
    static const Type &AnagrafePluriclasse();
    static const Type &TempoScuolaSidi();

    static const Type &Array_Of_AlunnoSidi();
    static const Type &Array_Of_ClasseAlunniSidi();
    static const Type &Array_Of_SedeSidi();
    static const Type &Array_Of_DisciplinaSidi();
    static const Type &Array_Of_IndirizzoSidi();
    static const Type &Array_Of_FrazioneTemporaleSidi();
    static const Type &Array_Of_DettaglioPianoDiStudiSidi();
    static const Type &Array_Of_PianoStudiSidi();
    static const Type &Array_Of_IndirizzoMinisterialeSidi();
    static const Type &Array_Of_AnagrafePluriclasse();
    static const Type &Array_Of_TempoScuolaSidi();
    static const Type &Array_Of_TipoInterruzioneFrequenzaSidi();
    static const Type &Array_Of_ClasseSidi();
    static const Type &Array_Of_string();
};

} // namespace sidi
