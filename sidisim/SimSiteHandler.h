#pragma once

#include "SimCodedHandler.h"

namespace sidisim {

// GestioneSedeSidiWSTrs on the school's sites of the store, keyed by codiceSede.
class SimSiteHandler : public SimCodedHandler
{
public:
    SimSiteHandler();
};

} // namespace sidisim
