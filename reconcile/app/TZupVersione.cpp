/*
 * Builds the "Versione: major.minor.release" label from the SIDILINK_VERSION build macro and
 * stamps a connection with the database code and version the program works against.
 */
#include "TZupVersione.h"

#include <TQxSQLConnection.h>

#include <QVersionNumber>

namespace TZupVersione {

QString Testo()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(SIDILINK_VERSION));
    return QStringLiteral("Versione: %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

void Imposta(TQxSQLConnection &xqoMain)
{
    xqoMain.DatabaseCode = QStringLiteral("KA");
    xqoMain.DatabaseVersion = QStringLiteral("5.36.0");
}

} // namespace TZupVersione
