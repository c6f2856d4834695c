// dokestrai: a command-line host of DokEstraiAlu for scripts (see TDokEstraiHost.h).
#include "TDokEstraiHost.h"

#include <TQxArresto.h>
#include <TQxTraduzioni.h>

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    const int codice = TDokEstraiHost::Esegui(app.arguments());
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}
