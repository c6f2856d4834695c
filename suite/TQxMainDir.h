#pragma once

#include <QString>

// The suite's main directory on first start: made from the template installed
// with the programs (etc/database.ini, etc/sidi.ini, Doc/Tevo/), so that a
// fresh installation runs without copying anything by hand.
namespace TQxMainDir {

// The installed template: share/sidilink beside the programs' bin/ folder, else
// sidilink under the system data folders (XDG_DATA_DIRS). Empty when neither
// exists (a build tree). A template whose etc/ another user could have
// written is passed over, with a warning.
QString Modello();

// Makes `folder` as a copy of `modello` when `folder` does not exist: folders
// 0700 and files 0600, the user's own, since the main directory receives SIDI's
// answers about pupils. An existing folder is never touched. The copy is made
// beside it and renamed into place, so a half-made main directory is never seen.
// Never made through a link or in a folder another user could write; a file of
// the template another user could have written is left out.
// Returns true when the folder was made.
bool Crea(const QString &folder, const QString &modello);

// Crea from Modello, once per folder and process.
void Prepara(const QString &folder);

} // namespace TQxMainDir
