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

// True when an argument after the program's name is the option Nome however
// it is spelt: "--batch", "-batch", "--batch=..." for Nome "batch". A script
// that misspells the dashes must never get a window.
bool Nomina(const QStringList &arguments, const QString &Nome);

// True when the arguments ask for the help, in any spelling: "--help",
// "-help", "-h".
bool AiutoRichiesto(const QStringList &arguments);

// An argument that is not valid text in the terminal's encoding would reach
// the program as a different name (a folder made under another name): the
// Italian text that refuses it, or empty when every argument is valid.
QString ArgomentoNonValido(int argc, char **argv);

// For a program about to open its windows: true when there is a screen to open
// them on (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set); otherwise says so
// on stderr, in Italian, and returns false, so that the program ends instead
// of aborting in the window system or waiting on a window nobody sees.
bool SchermoDisponibile(const QString &Programma);

} // namespace TQxRigaComando
