// Dok: the export client. With --batch it runs one export without windows
// (see TDokBatch.h); otherwise it opens the main window.
#include "DokProxyLogin.h"
#include "DokSidiLogin.h"
#include "QxChiudiAllArresto.h"
#include "SidiConfig.h"
#include "TDokBatch.h"
#include "TDokDialoghi.h"
#include "TDokFinestre.h"
#include "TQxConsole.h"
#include "TQxArresto.h"
#include "TQxParam.h"
#include "TQxRigaComando.h"
#include "TQxSQLConnection.h"
#include "TQxTraduzioni.h"
#include "TQxWidgetInteraction.h"
#include "TfmDokLogin.h"
#include "TfmDokMain.h"
#include "TfmQxProxyAuth.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    if (TQxRigaComando::AiutoRichiesto(argomenti)) {
        std::fputs(TDokBatch::TestoAiuto().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (TDokBatch::Richiesto(argomenti)) {
        if (const QString errato = TQxRigaComando::ArgomentoNonValido(argc, argv); !errato.isEmpty()) {
            TQxRigaComando::Scrivi(stderr, errato + QLatin1Char('\n'));
            return 64;
        }
        TQxQtMessages::KeepOffStderr();
        // Before the application object: a stop while the program starts is a
        // stop too. Batch mode polls for it and needs no notifier.
        TQxArresto::Installa();
        QCoreApplication app(argc, argv);
        TQxTraduzioni::Carica(app);
        return TDokBatch::Esegui(app.arguments());
    }

    if (!TQxRigaComando::SchermoDisponibile(QStringLiteral("Dok")))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dok"));
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    QxChiudiAllArresto();
    // Made before the interaction, so it goes after it: the windows' handlers hold
    // the connection and must let it go before the connection closes.
    TQxSQLConnection xqoMain;
    TQxWidgetInteraction io;
    try {
        sidi::SidiConfig::setCurrent(
            sidi::SidiConfig::load(sidi::SidiConfig::fileFromArguments(app.arguments()), TQxParam::GetMainDir()));
    } catch (const std::exception &e) {
        io.ShowError(QString::fromUtf8(e.what()));
        return 1;
    }

    xqoMain.DatabaseVersion = QString::fromLatin1(TDokDriver::kVersioneDatabase);
    xqoMain.LoadSettings();

    TfmDokMain fmDokMain(xqoMain, io);
    io.SetOwner(&fmDokMain);
    io.SetHandler(QString::fromLatin1(DokSidiLogin::kQuestion), &TfmDokLogin::Ask);
    // A proxy that wants credentials none are stored for asks the operator.
    io.SetHandler(QString::fromLatin1(DokProxyLogin::kQuestion), &TfmQxProxyAuth::Ask);
    DokProxyLogin::Installa(io);
    if (xqoMain.Connected())
        TDokDialoghi::Registra(io, xqoMain.Connection());
    TDokFinestre::Registra(io);
    fmDokMain.show();
    const int codice = app.exec();
    DokProxyLogin::Disinstalla();
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}
