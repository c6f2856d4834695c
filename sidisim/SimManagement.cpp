/*
 * Request checks and answer shaping for the management ports. checkCall rejects a call with a SOAP
 * Client fault before any store work is done. asSidi turns a stored JSON record into a typed value
 * that carries the school's codes.
 */
#include "SimManagement.h"

#include "SimRecords.h"

#include <QJsonValue>

namespace sidisim::management {

using sidi::Type;
using sidi::Value;

QString checkCall(const Value &header, const char *flow, const QString &school)
{
    const auto text = &SimRecords::text;
    if (header.isNil() || text(header, u"fornitore").isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Header dell'operazione mancante"));
    // The flow code must equal flow exactly, once the blanks around it are dropped; the fault text
    // quotes both the code sent and the one expected.
    if (text(header, u"codFlusso") != QLatin1String(flow)) {
        throw SimFault(QStringLiteral("SOAP-ENV:Client"),
                       QStringLiteral("Codice flusso \"%1\" non valido per il servizio (atteso \"%2\")")
                           .arg(text(header, u"codFlusso"), QLatin1String(flow)));
    }
    if (school.trimmed().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));
    return school.trimmed();
}

Value asSidi(const Type &type, const QJsonObject &record, const QString &school, const QString &strongCode)
{
    Value v = SimRecords::toValue(type, record);
    // Only blank or absent codes are filled in, so a seeded record's own codes win.
    if (SimRecords::text(v, u"codiceForteScuola").isEmpty())
        v.set(u"codiceForteScuola", Value(strongCode));
    if (SimRecords::text(v, u"codiceDeboleScuola").isEmpty())
        v.set(u"codiceDeboleScuola", Value(school));
    return v;
}



} // namespace sidisim::management
