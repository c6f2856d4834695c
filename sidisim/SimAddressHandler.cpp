/*
 * Sets up the study-address management port as a coded handler over each school's addresses list,
 * telling the shared code where each field is.
 */
#include "SimAddressHandler.h"

#include <GestioneIndirizzoSidiWSTrs.h>

namespace sidisim {

using I = sidi::GestioneIndirizzoSidiWSTrs;

// Fields follow Layout's order; codIndSidi is the record code, the search code and the modify or
// delete code alike.
SimAddressHandler::SimAddressHandler()
    : SimCodedHandler({&I::port(), &I::cancellaIndirizzo(), &I::inserisciIndirizzo(), &I::modificaIndirizzo(),
                       &I::ricercaIndirizzo(), "A1", &SimSchool::addresses, &I::IndirizzoSidi(),
                       &I::ArrayOfIndirizzoSidi(), u"codIndSidi", u"codiceDebole", u"codIndSidi",
                       u"descrIndirizzo", u"codIndSidi", u"indirizzoScolastico", u"indirizzo",
                       u"indirizzoSidi", u"listaIndirizziSidi", "INDIRIZZO",
                       "Indirizzo di studio %1 non trovato"})
{
}

} // namespace sidisim
