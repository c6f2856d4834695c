#pragma once

#include <QStringList>

#include <cstdio>

// Zup without windows, for scripts:
//   Zup --batch --database PATH --user NAME --year 2016/2017 --site CODE
//       --sidi-user NAME --sidi-password-file FILE [--sidi-config FILE]
//       [--password-file FILE] [--main-dir DIR] [--path DEFAULT|ALL] [--select all|none]
// Downloads the certified pupils of the site through DokEstraiAlu, stages and
// associates them and applies the bulk update (path DEFAULT). With --path ALL it
// then goes through the review pages in order; on the three pages with a
// selection it selects every row (--select all) or none (the default) and
// applies the page's update as if the operator answered Yes.
// stdout: one line per page visited, PAGE<TAB>ROWS<TAB>UPDATED.
// Exit 0 done, 2 stopped by a rule (no pupil downloaded), 1 error, 64 bad
// command line, 128 + the signal when stopped (between two rows of any step);
// messages and progress on stderr.
namespace TZupBatch {

inline constexpr int kFatto = 0;
inline constexpr int kErrore = 1;
inline constexpr int kRegola = 2;
inline constexpr int kUso = 64;

bool Richiesto(const QStringList &arguments);
int Esegui(const QStringList &arguments, std::FILE *out = stdout, std::FILE *err = stderr);

} // namespace TZupBatch
