#pragma once

#include "SoapOperation.h"

namespace sidi {

// SIDI's school utility service: leggiModalitaOperativaScuola(headerOperation,
// modOpeScuola) returning the school's operating mode (ModOpeScuolaEsito,
// derived from EsitoBean). RPC/encoded; every type in the target namespace.
struct UtilitySidiWSTrs
{
    static const Port &port();
    static const Type &ModOpeScuolaInput();
    static const Type &ModOpeScuolaEsito();
    static const Operation &leggiModalitaOperativaScuola();
};

} // namespace sidi
