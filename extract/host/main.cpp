// dokestrai: a command-line host of DokEstraiAlu for scripts (see TDokEstraiHost.h).
#include "TDokEstraiHost.h"

#include <TQxTraduzioni.h>

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TQxTraduzioni::Carica(app);
    return TDokEstraiHost::Esegui(app.arguments());
}
