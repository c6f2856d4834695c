#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>

// The command lines of the batch modes: options that take one value each, and
// flags; texts to stdout or stderr in the terminal's encoding.
namespace TQxRigaComando {

// Reads the arguments into the parser. Returns an empty text when they are
// valid, else what is wrong (in Italian): an unknown option, an argument that
// is not an option, an option given twice, a required one missing or empty.
QString Leggi(QCommandLineParser &parser, const QStringList &arguments, const QStringList &valori,
              const QStringList &flag, const QStringList &obbligatorie);

void Scrivi(std::FILE *f, const QString &testo);

} // namespace TQxRigaComando
