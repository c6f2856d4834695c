#pragma once

#include <QString>

// Names the gateway's object and its clients agree on.
namespace DokSrvBus {
inline constexpr char kInterfaccia[] = "DokSrv.IDokWS";
inline constexpr char kPercorso[] = "/DokWS";
inline constexpr char kErrore[] = "DokSrv.Error";
// The line the server prints on standard output once it listens.
inline constexpr char kPronto[] = "DokSrv pronto";

// The user's private folder for the servers' sockets (created with mode 0700;
// an existing one is made 0700). Throws DokWSErrore when it cannot be had.
QString CartellaSocket();
// A new, unused socket address in that folder: "unix:path=...".
QString NuovoIndirizzo();
// Registers the D-Bus types of the interface (array of byte arrays).
void RegistraTipi();
}
