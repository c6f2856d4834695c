#pragma once

#include "SimCodedHandler.h"

namespace sidisim {

// GestioneIndirizzoSidiWSTrs on the school's study addresses of the store,
// keyed by codIndSidi.
class SimAddressHandler : public SimCodedHandler
{
public:
    SimAddressHandler();
};

} // namespace sidisim
