// The Dok window as the stop tests need it: the program's own start (stop
// handling, the main window, the event loop, the exit) with the operator's
// answers prepared instead of asked, so that a test can bring a real window
// process to a state without a person:
//
//   dok_finestra_prova DATABASE            logged in, idle
//   dok_finestra_prova DATABASE FOLDER     after one whole export into FOLDER
//
// "ESPORTA" on stdout says that the export starts, "PRONTO" that the window is
// idle.
#include "../../suite/ConnessioneDiProva.h"
#include "QxChiudiAllArresto.h"
#include "TDokDomande.h"
#include "TQxArresto.h"
#include "TfmDokMain.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TQxArresto::Installa();
    QxChiudiAllArresto();
    const QStringList a = app.arguments();
    if (a.size() < 2)
        return 64;

    TQxScriptedInteraction io;
    const auto xqoMain = ConnessioneDiProva(io, a.at(1));
    TfmDokMain w(*xqoMain, io);
    w.Oggi = [] { return QDate(2016, 10, 3); };
    w.show();

    if (a.size() > 2) {
        w.SelezionaTipo(0);
        const QList<QListWidgetItem *> sede = w.lbListSedi->findItems(QStringLiteral("XXIC00000X"), Qt::MatchStartsWith);
        if (sede.isEmpty())
            return 1;
        w.lbListSedi->setCurrentItem(sede.first());
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola),
                  QVariantMap{{QStringLiteral("Ok"), true}, {QStringLiteral("Tipo"), QStringLiteral("MEDIA")}});
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
        io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), QVariant());
        io.Answer(QStringLiteral("folder"), a.at(2));
        std::puts("ESPORTA");
        std::fflush(stdout);
        w.buOkClick();
        if (!TQxArresto::Richiesto() && w.laExp->text() != QLatin1String("ESPORTAZIONE CONCLUSA")) {
            std::fprintf(stderr, "%s\n", qPrintable(io.Messages().join(QLatin1Char('\n'))));
            return 1;
        }
    }
    QTimer::singleShot(0, [] {
        std::puts("PRONTO");
        std::fflush(stdout);
    });
    const int codice = app.exec();
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}
