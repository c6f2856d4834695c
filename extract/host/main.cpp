// dokestrai: a command-line host of DokEstraiAlu for scripts (see TDokEstraiHost.h).
#include "TDokEstraiHost.h"

#include <TQxArresto.h>
#include <TQxRigaComando.h>
#include <TQxTraduzioni.h>

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    if (const QString errato = TQxRigaComando::ArgomentoNonValido(argc, argv); !errato.isEmpty()) {
        TQxRigaComando::Scrivi(stderr, errato + QLatin1Char('\n'));
        return 64;
    }
    QCoreApplication app(argc, argv);
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    const int codice = TDokEstraiHost::Esegui(app.arguments());
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}
