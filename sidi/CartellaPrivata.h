#pragma once

#include <QString>

// Folders that only the user can open, for working files that hold pupils'
// data, SOAP dumps and logs. The system temporary folder is shared by every
// local user: whoever creates a name there first owns it, so nothing of ours
// goes there directly.
namespace sidi {

// The user's private folder inside QDir::tempPath(), with a trailing
// separator: "sidilink-<uid>", made 0700. When that name is taken (a link, a
// file, another user's folder) a fresh "sidilink-<uid>-XXXXXX" is made for
// this process instead, and removed when the process ends if it is then
// empty. Throws std::runtime_error (Italian text) when no
// private folder can be made.
QString CartellaTemporaneaPrivata();

// Makes Cartella a folder of the user's own with mode 0700: a link, a file or
// another user's folder under that name is removed first and the folder made
// anew; its parent folders are made when missing. False, with the reason in
// Errore, when that cannot be done.
bool PreparaCartellaPrivata(const QString &Cartella, QString *Errore = nullptr);

// Writes Dati to File, readable and writable by the user alone from its first
// byte, whole or not at all (written beside it and renamed into place). False,
// with the device's reason in Errore, when that cannot be done.
bool ScriviFilePrivato(const QString &File, const QByteArray &Dati, QString *Errore = nullptr);

} // namespace sidi
