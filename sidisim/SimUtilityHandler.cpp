/*
 * Answers the utility service's one operation, the reading of a school's operating mode. answer
 * checks the header and the school code, then asks SimRecords whether this school fails. If it
 * does not, answer fills a success record from the school code, the year and the fixture's booking
 * codes. port and operations name what this handler serves.
 */
#include "SimUtilityHandler.h"

#include "SimBookingCodeHandler.h"
#include "SimRecords.h"

#include <UtilitySidiWSTrs.h>

namespace sidisim {

using sidi::UtilitySidiWSTrs;
using sidi::Value;

const sidi::Port &SimUtilityHandler::port() const
{
    return UtilitySidiWSTrs::port();
}

QList<const sidi::Operation *> SimUtilityHandler::operations() const
{
    return {&UtilitySidiWSTrs::leggiModalitaOperativaScuola()};
}

// QList::value gives a default Value for a missing index, so a call with fewer than two parameters
// reaches the header check instead of failing on access.
Value SimUtilityHandler::answer(const sidi::Operation &, const QList<Value> &parameters, SimCall &call)
{
    const Value header = parameters.value(0);
    const Value input = parameters.value(1);
    if (header.isNil() || header.get(u"fornitore").toString().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Header dell'operazione mancante"));
    const QString school = input.get(u"codiceDeboleScuola").toString().trimmed();
    const QString year = input.get(u"annoScolastico").toString().trimmed();
    if (school.isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));

    // no holds the failure record when SimRecords makes this school fail. The year and the school
    // are echoed on either kind of answer.
    const auto no = SimRecords::schoolFailure(UtilitySidiWSTrs::ModOpeScuolaEsito(), school, call.user,
                                                   QStringLiteral("UTILITY"), QStringLiteral("Modalità operativa non letta"));
    Value out = no ? *no : SimRecords::success(UtilitySidiWSTrs::ModOpeScuolaEsito());
    out.set(u"annoScolastico", Value(year));
    out.set(u"codiceDeboleScuola", Value(school));
    if (!no) {
        const auto it = call.fixture.bookingCodes.constFind(school);
        // A booking code from the fixture wins; otherwise one is generated from the school code.
        const QString booking = it != call.fixture.bookingCodes.constEnd()
                                    ? *it
                                    : SimBookingCodeHandler::generatedCode(school);
        // The third and fourth characters decide transmission: "RMAA01234" gives "AA", so false,
        // while "RMIC01234" gives "IC", so true. A code shorter than four characters gives a
        // shorter order and counts as transmitting.
        const QString order = school.mid(2, 2);
        out.set(u"esito", Value(qint32(1)));
        out.set(u"codiceForteScuola", Value(school));
        out.set(u"codicePrenotazione", Value(booking));
        // The year is not checked here: an empty year gives "01/09/".
        out.set(u"dataSceltaModalita", Value(QStringLiteral("01/09/%1").arg(year)));
        out.set(u"gestioneSidi", Value(true));
        out.set(u"gestioneTrasmissione",
                Value(order != QLatin1String("AA") && order != QLatin1String("1A")));
    }
    return out;
}

} // namespace sidisim
