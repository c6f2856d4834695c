#pragma once

#include <QFile>
#include <QString>

// Files of the gateway that hold personal data (logs, SOAP dumps) live in the
// shared temporary folder: they are opened only when they are the user's own
// plain files, and left readable by the owner alone.
namespace TNefFilePrivato {
// Opens (creating with mode 0600) for the given mode; false, with the reason in
// errore, when the path is a link, belongs to another user or cannot be opened.
bool Apri(QFile &file, QIODevice::OpenMode mode, QString *errore = nullptr);
}
