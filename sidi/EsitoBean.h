#pragma once

#include "SoapType.h"

namespace sidi {

// The outcome shared by SIDI's site, class and utility services: esito (1 is
// success) and two lists of messages (area, codice, descr), errors first.
struct EsitoBean
{
    static const Type &MessaggioBean();
    static const Type &ArrayOfMessaggioBean();
    static const Type &type();
};

} // namespace sidi
