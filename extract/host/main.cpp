// dokestrai: a command-line host of DokEstraiAlu for scripts (see TDokEstraiHost.h).
#include "DokestraiAiuto.h"
#include "TDokEstraiHost.h"

#include <TQxArresto.h>
#include <TQxRigaComando.h>
#include <TQxTraduzioni.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const QString errato = TQxRigaComando::ArgomentoNonValido(argc, argv); !errato.isEmpty()) {
        TQxRigaComando::Scrivi(stderr, errato + QLatin1Char('\n'));
        return TDokEstraiHost::kUso;
    }
    QCoreApplication app(argc, argv);
    // Every spelling of the help gives the same text.
    if (TQxRigaComando::AiutoRichiesto(app.arguments())) {
        std::fputs(kDokestraiAiuto, stdout);
        return 0;
    }
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    const int codice = TDokEstraiHost::Esegui(app.arguments());
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}
