/*
 * Registers the site service with the generic coded handler: its port, the four operations after
 * it, SimSchool::sites as the store, and the record types, field names and texts that handler
 * works with.
 */
#include "SimSiteHandler.h"

#include <GestioneSedeSidiWSTrs.h>

namespace sidisim {

using S = sidi::GestioneSedeSidiWSTrs;

// Every entry is positional. Two strings swapped within the list still compile but change which
// field or text each slot gets.
SimSiteHandler::SimSiteHandler()
    : SimCodedHandler({&S::port(), &S::cancellaSede(), &S::inserisciSede(), &S::modificaSede(), &S::ricercaSede(),
                       "A0", &SimSchool::sites, &S::SedeSidi(), &S::ArrayOfSedeSidi(),
                       u"codiceSede", u"codiceDeboleScuola", u"codiceSedeSidi", u"descrizioneSede",
                       u"codiceSedeSidi", u"sede", u"sede", u"sedeSidi", u"listaSediSidi",
                       "SEDE", "Sede %1 non trovata"})
{
}

} // namespace sidisim
