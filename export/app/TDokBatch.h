#pragma once

#include <QStringList>

#include <cstdio>

// Dok without windows, for scripts and checks:
//
//   Dok --batch --database PATH|host[/port]:path --user NAME --year 2016/2017
//       --kind 0|1 --site XXIC00000X --output DIR
//       [--site-id N] [--force-booking] [--school-type MEDIA]
//       [--on-rejected continue|cancel] [--log-dir DIR]
//       [--sidi-user NAME --sidi-password-file FILE] [--sidi-config FILE]
//       [--password-file FILE]
//       kind 2 also: [--session ID] [--classes all|ID,ID,...] [--religion-map FILE]
//       --check-only [--report FILE.json]: the run stops at the validation log
//       and writes, stores and sends nothing (--output not needed)
//
// The options answer the questions the windows would ask. stderr gets the status
// lines, the progress and every message with its kind; stdout the archive's path
// (check-only: one line per record file, FILE<TAB>BUILT<TAB>ACCEPTED<TAB>REJECTED).
namespace TDokBatch {

enum Uscita : int {
    kArchivioScritto = 0, // the archive was written
    kVerificaPulita = 0,  // check-only: nothing rejected, no warning
    kErrore = 1,          // an error ended the run (its message is on stderr)
    kSenzaArchivio = 2,   // the run ended without archive by a rule
    kScartiOAvvisi = 3,   // check-only: some records rejected, or some warning
    kUso = 64,            // bad command line
};
// Stopped by SIGINT, SIGTERM or SIGHUP: 128 + the signal (130, 143, 129), with
// "Operazione interrotta dall'utente." on stderr, no archive and no working file.

// True when the command line asks for batch mode.
bool Richiesto(const QStringList &arguments);

// How to start the program, with windows and without.
QString TestoAiuto();

// Runs the export the arguments describe (arguments[0] is the program).
int Esegui(const QStringList &arguments, std::FILE *out = stdout, std::FILE *err = stderr);

} // namespace TDokBatch
