// dokestrai: a command-line host of DokEstraiAlu for scripts (see TDokEstraiHost.h).
#include "DokestraiAiuto.h"
#include "TDokEstraiHost.h"

#include <TQxArresto.h>
#include <TQxTraduzioni.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments().mid(1);
    if (argomenti.contains(QStringLiteral("--help")) || argomenti.contains(QStringLiteral("-h"))) {
        std::fputs(kDokestraiAiuto, stdout);
        return 0;
    }
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    const int codice = TDokEstraiHost::Esegui(app.arguments());
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}
