#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdio>

// dokestrai --code CODMIUR --year 2016 --sidi-user NAME --sidi-password-file FILE
//           [--sidi-config FILE] --output OUT.json
// Creates DokEstraiAlunni through the class registry, sets CodMiur and
// AnnoScolastico, calls EstraiAlunni and writes the packet as JSON:
//   {"columns":[{"name","type","size"}...],"rows":[[...]...]}
// with dates as "yyyy-mm-dd" and Null as null. stdout: the number of pupils.
// Exit 0 written (also with no pupils), 1 error (its text on stderr), 64 bad
// command line, 128 + the signal when stopped (nothing written). The file is
// readable by the user alone.
namespace TDokEstraiHost {

inline constexpr int kScritto = 0;
inline constexpr int kErrore = 1;
inline constexpr int kUso = 64;

int Esegui(const QStringList &arguments, std::FILE *out = stdout, std::FILE *err = stderr);

// A data packet in the JSON form above; throws PacketError for a bad packet.
QByteArray PacchettoJson(const QByteArray &packet);

} // namespace TDokEstraiHost
