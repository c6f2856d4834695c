#include "SimUtilityHandler.h"

#include "SimBookingCodeHandler.h"

#include <EsitoBean.h>
#include <UtilitySidiWSTrs.h>

namespace sidisim {

using sidi::UtilitySidiWSTrs;
using sidi::Value;

namespace {

Value messaggio(const char *area, const char *codice, const QString &descr)
{
    Value m = Value::object(sidi::EsitoBean::MessaggioBean());
    m.set(u"area", Value(area));
    m.set(u"codice", Value(codice));
    m.set(u"descr", Value(descr));
    return m;
}

} // namespace

const sidi::Port &SimUtilityHandler::port() const
{
    return UtilitySidiWSTrs::port();
}

QList<const sidi::Operation *> SimUtilityHandler::operations() const
{
    return {&UtilitySidiWSTrs::leggiModalitaOperativaScuola()};
}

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

    Value out = Value::object(UtilitySidiWSTrs::ModOpeScuolaEsito());
    Value errori = Value::array(sidi::EsitoBean::ArrayOfMessaggioBean());
    Value messaggi = Value::array(sidi::EsitoBean::ArrayOfMessaggioBean());
    out.set(u"annoScolastico", Value(year));
    out.set(u"codiceDeboleScuola", Value(school));
    if (school.startsWith(QLatin1String("ERR"))) {
        out.set(u"esito", Value(qint32(0)));
        errori.append(messaggio("SCUOLA", "E001", QStringLiteral("Scuola %1 non censita in SIDI").arg(school)));
        errori.append(messaggio("UTENTE", "E002", QStringLiteral("Utente %1 non abilitato").arg(call.user)));
        messaggi.append(messaggio("UTILITY", "M001", QStringLiteral("Modalità operativa non letta")));
    } else {
        const auto it = call.fixture.bookingCodes.constFind(school);
        const QString booking = it != call.fixture.bookingCodes.constEnd()
                                    ? *it
                                    : SimBookingCodeHandler::generatedCode(school);
        const QString order = school.mid(2, 2);
        out.set(u"esito", Value(qint32(1)));
        out.set(u"codiceForteScuola", Value(school));
        out.set(u"codicePrenotazione", Value(booking));
        out.set(u"dataSceltaModalita", Value(QStringLiteral("01/09/%1").arg(year)));
        out.set(u"gestioneSidi", Value(true));
        out.set(u"gestioneTrasmissione",
                Value(order != QLatin1String("AA") && order != QLatin1String("1A")));
    }
    out.set(u"listaErrori", errori);
    out.set(u"listaMessaggi", messaggi);
    return out;
}

} // namespace sidisim
