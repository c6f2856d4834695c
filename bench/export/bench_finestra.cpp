// The start of Dok's window, for bench_export: the program's own start (Qt
// application, translations, stop handling, SIDI addresses, connection, main
// window with its handlers) up to the main window shown with its site list,
// then the exit. The login is answered as in batch mode instead of by its
// dialog, and the day is one of the demo's main school year, so that the list
// holds its sites.
//
//   bench_finestra DATABASE        exit code 0 when the window listed sites
#include "QxChiudiAllArresto.h"
#include "SidiConfig.h"
#include "TDokDialoghi.h"
#include "TDokFinestre.h"
#include "TQxArresto.h"
#include "TQxBatchInteraction.h"
#include "TQxParam.h"
#include "TQxSQLConnection.h"
#include "TQxTraduzioni.h"
#include "TQxWidgetInteraction.h"
#include "TfmDokMain.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dok"));
    TQxTraduzioni::Carica(app);
    TQxArresto::Installa();
    QxChiudiAllArresto();
    const QStringList a = app.arguments();
    if (a.size() != 2)
        return 64;
    // As in Dok: the connection made before the interaction, so it goes after it.
    TQxSQLConnection xqoMain;
    TQxWidgetInteraction io;
    sidi::SidiConfig::setCurrent(sidi::SidiConfig::load(QString(), TQxParam::GetMainDir()));

    xqoMain.DatabaseVersion = QString::fromLatin1(TDokDriver::kVersioneDatabase);
    xqoMain.Database = a.at(1);
    xqoMain.UserName = QStringLiteral("SYSDBA");
    {
        TQxBatchInteraction login;
        TQxLoginData dati;
        dati.Database = xqoMain.Database;
        dati.UserName = xqoMain.UserName;
        login.SetLogin(dati, false);
        if (!xqoMain.Open(login))
            return 1;
    }

    TfmDokMain fmDokMain(xqoMain, io);
    fmDokMain.Oggi = [] { return QDate(2016, 10, 3); };
    io.SetOwner(&fmDokMain);
    TDokDialoghi::Registra(io, xqoMain.Connection());
    TDokFinestre::Registra(io);
    fmDokMain.show();
    if (fmDokMain.lbListSedi->count() == 0) {
        std::fputs("bench_finestra: no site listed\n", stderr);
        return 1;
    }
    // The first paint, then the exit.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
