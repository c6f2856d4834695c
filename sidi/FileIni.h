#pragma once

#include <QMap>
#include <QString>

// Ini files the programs write themselves (the gateway's settings, the class
// registry): read as QSettings reads them, written whole through
// ScriviFilePrivato, so that QSettings never writes a file of ours on its own
// (it would follow links and keep the umask's mode).
namespace sidi {

// Section -> key -> value; keys outside a section are in "General".
using SezioniIni = QMap<QString, QMap<QString, QString>>;

// The sections of File as QSettings reads them; a missing file is empty.
// False, with the Italian reason in Errore, when File is not a file or cannot
// be read.
bool LeggiIni(const QString &File, SezioniIni &Sezioni, QString *Errore = nullptr);

// The text of Sezioni that QSettings reads back as the same values.
QString TestoIni(const SezioniIni &Sezioni);

} // namespace sidi
