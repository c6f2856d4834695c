#pragma once

#include <QString>

// Names the gateway's object and its clients agree on.
namespace DokSrvBus {
inline constexpr char kInterfaccia[] = "DokSrv.IDokWS";
inline constexpr char kPercorso[] = "/DokWS";
inline constexpr char kErrore[] = "DokSrv.Error";
// The line the server prints on standard output once it listens.
inline constexpr char kPronto[] = "DokSrv pronto";

// The user's private folder for the servers' sockets, "doksrv-<uid>" in
// XDG_RUNTIME_DIR, else in the user's cache folder (created with mode 0700; an
// existing one is made 0700); a folder another user could write is never
// used. Throws DokWSErrore when none can be had.
QString CartellaSocket();
// A new, unused socket address in that folder: "unix:path=...".
QString NuovoIndirizzo();
// Registers the D-Bus types of the interface (array of byte arrays).
void RegistraTipi();
}
