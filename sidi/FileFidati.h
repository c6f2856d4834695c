#pragma once

#include <QString>

// What the programs read as configuration or load as code must be the user's:
// a file another local user could have written would let that user steer the
// programs (a server and its certificate, a plugin run as the user). A path is
// trusted when it and every folder above it belong to the user or to root and
// nobody else can write them; a folder with the sticky bit (such as /tmp) is
// safe for the entries the user or root own in it. A symbolic link counts by
// its target, and the link itself must be safe where it lies.
namespace sidi {

// Empty when Percorso is trusted; otherwise why not, in Italian, naming the
// file or folder at fault with its owner and mode.
QString MotivoNonFidato(const QString &Percorso);

// For a path that may not exist yet (a folder about to be made): the rule
// applied to it when it exists, else to the nearest folder above it that does.
QString MotivoNonFidatoFinoA(const QString &Percorso);

// True when Percorso is trusted; otherwise says on stderr that the file is
// ignored and why, and returns false. For what the programs find by
// themselves: the caller skips the file.
bool FileFidato(const QString &Percorso);

// For a file the operator named: says on stderr when it is not trusted, but
// the file is still used. False when the warning was given; a missing file
// gets none (its reader reports it).
bool AvvisaSeNonFidato(const QString &Percorso);

// The warning FileFidato writes.
QString AvvisoFileIgnorato(const QString &Percorso, const QString &Motivo);

} // namespace sidi
