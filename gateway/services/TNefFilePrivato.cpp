/*
 * Opens files holding personal data only when the path is the running user's own regular file or
 * does not exist yet, creating it owner-only.
 */
#include "TNefFilePrivato.h"

#include <QFileInfo>

#include <unistd.h>

namespace TNefFilePrivato {

bool Apri(QFile &file, QIODevice::OpenMode mode, QString *errore)
{
    const QFileDevice::Permissions soloProprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo info(file.fileName());
    // isSymLink() looks at the link itself, so a dangling link, which exists() reports as missing,
    // is refused too.
    if (info.isSymLink() || (info.exists() && (!info.isFile() || info.ownerId() != ::getuid()))) {
        if (errore)
            *errore = QStringLiteral("%1 non è un file dell'utente").arg(file.fileName());
        return false;
    }
    // The permissions are applied only when open() creates the file.
    if (!file.open(mode, soloProprietario)) {
        if (errore)
            *errore = file.errorString();
        return false;
    }
    // A file left by an older program may still be readable by others.
    file.setPermissions(soloProprietario);
    return true;
}

} // namespace TNefFilePrivato
