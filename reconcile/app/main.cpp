// Zup: the reconciliation wizard. With --batch it runs without windows (see
// TZupBatch.h).
#include "TZupBatch.h"
#include "TZupVersione.h"
#include "ZupAiuto.h"

#include <DokProxyLogin.h>
#include <DokSidiLogin.h>
#include <QxChiudiAllArresto.h>
#include <SidiConfig.h>
#include <TQxArresto.h>
#include <TQxParam.h>
#include <TQxRigaComando.h>
#include <TQxSQLConnection.h>
#include <TQxTraduzioni.h>
#include <TQxWidgetInteraction.h>
#include <TfmDokLogin.h>
#include <TfmQxProxyAuth.h>
#include <TfmZupWizAggiornaDati.h>

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    // The raw arguments are turned into a list first, so help and batch mode can be recognised
    // before any Qt application object exists.
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    // Help wins over every other option: the text goes to stdout and the program exits 0 without
    // touching the display or the database.
    if (TQxRigaComando::AiutoRichiesto(argomenti)) {
        std::fputs(kZupAiuto, stdout);
        return 0;
    }
    if (TZupBatch::Richiesto(argomenti)) {
        // A malformed batch command line ends here with its message on stderr and exit status 64,
        // before signal handling or Qt start.
        if (const QString errato = TQxRigaComando::ArgomentoNonValido(argc, argv); !errato.isEmpty()) {
            TQxRigaComando::Scrivi(stderr, errato + QLatin1Char('\n'));
            return TZupBatch::kUso;
        }
        // Before the application object: a stop while the program starts is a
        // stop too. Batch mode polls for it and needs no notifier.
        TQxArresto::Installa();
        // A core application, not a widget one: batch mode runs where no display is available and
        // never creates a window.
        QCoreApplication app(argc, argv);
        TQxTraduzioni::Carica(app);
        return TZupBatch::Esegui(app.arguments());
    }

    // The wizard needs a display; without one the program exits with status 1.
    if (!TQxRigaComando::SchermoDisponibile(QStringLiteral("Zup")))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zup"));
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    QxChiudiAllArresto();
    TQxWidgetInteraction io;
    const QStringList args = app.arguments();
    // --main-dir is read by hand here because the SIDI configuration loaded just below falls back
    // to the main folder when no file is named.
    const int mainDir = args.indexOf(QStringLiteral("--main-dir"));
    if (mainDir >= 0 && mainDir + 1 < args.size())
        TQxParam::SetMainDir(args.at(mainDir + 1));
    QString config = sidi::SidiConfig::fileFromArguments(args);
    try {
        // A named configuration file is made absolute once, and that same path is handed to the
        // data module further down.
        if (!config.isEmpty())
            config = QFileInfo(config).absoluteFilePath();
        sidi::SidiConfig::setCurrent(sidi::SidiConfig::load(config, TQxParam::GetMainDir()));
    } catch (const std::exception &e) {
        io.ShowError(QString::fromUtf8(e.what()));
        return 1;
    }

    TQxSQLConnection xqoMain;
    // The code and version are set on the connection before LoadSettings runs.
    TZupVersione::Imposta(xqoMain);
    xqoMain.LoadSettings();
    TfmZupWizAggiornaDati fmZupWizAggiornaDati(xqoMain, io);
    io.SetOwner(&fmZupWizAggiornaDati);
    // When the data module asks the SIDI login question through io, the login dialog answers it.
    io.SetHandler(QString::fromLatin1(DokSidiLogin::kQuestion), &TfmDokLogin::Ask);
    // A proxy that wants credentials none are stored for asks the operator.
    io.SetHandler(QString::fromLatin1(DokProxyLogin::kQuestion), &TfmQxProxyAuth::Ask);
    DokProxyLogin::Installa(io);
    if (fmZupWizAggiornaDati.dmZupDati())
        fmZupWizAggiornaDati.dmZupDati()->SidiConfigFile = config;
    fmZupWizAggiornaDati.show();
    const int codice = app.exec();
    // Proxy handling is removed after the event loop, pairing with Installa above.
    DokProxyLogin::Disinstalla();
    if (!TQxArresto::Richiesto())
        return codice;
    // The window is gone: what the stop interrupted is said on stderr.
    const TdmZupDati *dati = fmZupWizAggiornaDati.dmZupDati();
    // The data module's own stop text, which carries the count of pupils already written, is
    // preferred over the generic stop text.
    const QString testo = dati && !dati->Interruzione.isEmpty() ? dati->Interruzione
                                                                : QString::fromUtf8(TQxInterruzione().what());
    std::fputs((testo + QLatin1Char('\n')).toUtf8().constData(), stderr);
    // The status follows the signal, e.g. SIGINT gives 130 as the help text lists.
    return TQxArresto::CodiceUscita();
}
