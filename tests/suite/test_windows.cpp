/*
 * Drives the program's dialogs and helper windows inside the test process: the login dialog, the
 * message box, wizard paths, the wait window with its progress and stop button, the log viewer,
 * the state legend, Qt's own Italian texts and registered question handlers. A modal dialog is
 * answered by a callback handed to onNextModal before the call that opens it. A box raised from
 * inside that dialog gets its own callback, registered from within the first one. The stop flag is
 * reached through static TQxArresto calls, so it outlives any window, and the stop test clears it
 * with RiprendiLavoro before it ends.
 */
#include "QxMessageDlg.h"
#include "TQxArresto.h"
#include "TQxTraduzioni.h"
#include "TQxWidgetInteraction.h"
#include "TfmQxLogin.h"
#include "TfmQxVisualizzaLog.h"
#include "TfmQxWait.h"
#include "TfmQxWizard.h"
#include "TfmZupLegend.h"
#include "ModaleDiProva.h"
#include "TastieraDiProva.h"
#include "TfmDokLogin.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Matches the exact text, '&' accelerator marker included, which is why rows press "&Sì". On a
// miss, QFAIL returns only from this helper: the test is marked failed, but the caller goes on.
void clickButtonWithText(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text) {
            b->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
}

// A wizard that refuses to leave page 1 while `block` is set.
class Wizard : public TfmQxWizard
{
public:
    // While set, every move out of page 1 is refused, whether it goes forward or back.
    bool block = false;
    // Every request is recorded as (from, to), including the ones that were refused.
    QList<QPair<int, int>> changes;

protected:
    // Returning false refuses the move. The request is recorded before the decision, so the test
    // can count refusals.
    bool PageChanging(int from, int to, bool) override
    {
        changes.append({from, to});
        return !(block && from == 1);
    }
};

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    // The callback sees the fields filled from the request, types a password and presses OK. Login
    // is then expected to return a filled result.
    void loginDialogAnswersThroughTheInteraction()
    {
        TQxWidgetInteraction ui;
        onNextModal([](QWidget *w) {
            auto *login = qobject_cast<TfmQxLogin *>(w);
            QVERIFY(login);
            QCOMPARE(login->windowTitle(), QStringLiteral("Accesso al database"));
            QCOMPARE(login->edDatabase->text(), QStringLiteral("srv/3051:/dati/scuola.fdb"));
            QCOMPARE(login->edUser->text(), QStringLiteral("SYSDBA"));
            QVERIFY(login->edPassword->text().isEmpty());
            QCOMPARE(login->edPassword->echoMode(), QLineEdit::Password);
            QTest::keyClicks(login->edPassword, QStringLiteral("segreta"));
            login->buOk->click();
        });
        // The fourth field is true here, and the test expects PasswordNeeded to come back true in
        // the result.
        const auto result = ui.Login({QStringLiteral("srv/3051:/dati/scuola.fdb"), QStringLiteral("SYSDBA"), QString(), true});
        QVERIFY(result);
        QCOMPARE(result->Password, QStringLiteral("segreta"));
        QVERIFY(result->PasswordNeeded);
    }

    void loginDialogWantsADatabaseAndCanBeCancelled()
    {
        TQxWidgetInteraction ui;
        onNextModal([](QWidget *w) {
            auto *login = qobject_cast<TfmQxLogin *>(w);
            QVERIFY(login);
            // OK with no database: a warning, and the login stays open.
            onNextModal([login](QWidget *box) {
                QVERIFY(qobject_cast<QMessageBox *>(box));
                QCOMPARE(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("Indicare il database a cui collegarsi."));
                clickButtonWithText(box, QStringLiteral("OK"));
                // A zero-delay shot runs only once the warning has closed and control is back in
                // the login's loop. The login must still be visible then, and Cancel makes Login
                // return an empty result.
                QTimer::singleShot(0, login, [login] {
                    QVERIFY(login->isVisible());
                    login->buCancel->click();
                });
            });
            login->buOk->click();
        });
        QVERIFY(!ui.Login({QString(), QStringLiteral("SYSDBA"), QString(), false}));
    }

    void messageDialogReturnsTheButtonPressed_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        // Each row gives the button set, the button text to press (with its '&' marker) and the
        // result code expected.
        QTest::newRow("ok") << int(TMsgDlgButtons::mbOK) << "OK" << int(mrOk);
        QTest::newRow("yes") << int(TMsgDlgButtons::mbYesNo) << "&Sì" << int(mrYes);
        QTest::newRow("no") << int(TMsgDlgButtons::mbYesNo) << "&No" << int(mrNo);
    }
    void messageDialogReturnsTheButtonPressed()
    {
        QFETCH(int, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        QString shown;
        onNextModal([&shown, press](QWidget *box) {
            shown = qobject_cast<QMessageBox *>(box)->text();
            clickButtonWithText(box, press);
        });
        // The text is passed with CRLF, and the check below expects the box to show a bare "\n".
        QCOMPARE(QxMessageDlg(QStringLiteral("Riga uno\r\nRiga due"), TMsgDlgType::mtWarning,
                              TMsgDlgButtons(buttons)),
                 result);
        QCOMPARE(shown, QStringLiteral("Riga uno\nRiga due"));
    }

    void wizardMovesAlongItsPathAndHonoursARefusal()
    {
        // Three pages, 0 to 2. The path "ALL" visits them all, while "DEFAULT" stops at page 1.
        Wizard wizard;
        for (int i = 0; i < 3; ++i)
            wizard.AddPage(new QLabel(QString::number(i)));
        wizard.AddPath(QStringLiteral("DEFAULT"), QStringLiteral("0;1"));
        wizard.AddPath(QStringLiteral("ALL"), QStringLiteral("0;1;2"));
        wizard.ActivatePath(QStringLiteral("ALL"));
        wizard.show();
        QCOMPARE(wizard.ActivePage(), 0);
        QVERIFY(!wizard.buBack->isEnabled());
        QTest::mouseClick(wizard.buNext, Qt::LeftButton);
        QCOMPARE(wizard.ActivePage(), 1);
        wizard.block = true;
        // The refused click stays on page 1, but it is still recorded as {1, 2}.
        QTest::mouseClick(wizard.buNext, Qt::LeftButton);
        QCOMPARE(wizard.ActivePage(), 1);
        wizard.block = false;
        QTest::mouseClick(wizard.buNext, Qt::LeftButton);
        QCOMPARE(wizard.ActivePage(), 2);
        QVERIFY(!wizard.buNext->isEnabled());
        QTest::mouseClick(wizard.buBack, Qt::LeftButton);
        QCOMPARE(wizard.ActivePage(), 1);
        // The trace is Next 0→1, a refused 1→2, an accepted 1→2, then Back 2→1. That gives four
        // entries, with {1, 2} twice.
        QCOMPARE(wizard.changes, (QList<QPair<int, int>>{{0, 1}, {1, 2}, {1, 2}, {2, 1}}));

        // Switching path goes back to page 0. On "DEFAULT", page 1 is the last page, so Next is
        // disabled there even though page 2 exists.
        wizard.ActivatePath(QStringLiteral("DEFAULT"));
        QCOMPARE(wizard.ActivePage(), 0);
        QTest::mouseClick(wizard.buNext, Qt::LeftButton);
        QCOMPARE(wizard.ActivePage(), 1);
        QVERIFY(!wizard.buNext->isEnabled());
    }

    // Every control a letter of its own; no maximise button where the size is fixed.
    void keyboard_data()
    {
        QTest::addColumn<QString>("finestra");
        for (const char *n : {"TfmQxLogin", "TfmDokLogin", "TfmQxWait", "TfmZupLegend", "TfmQxVisualizzaLog"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void keyboard()
    {
        QFETCH(QString, finestra);
        // Each row builds one window. The checks run only after it is exposed, so the real layout
        // and frame are in place.
        std::unique_ptr<QWidget> w;
        if (finestra == QLatin1String("TfmQxLogin"))
            w = std::make_unique<TfmQxLogin>();
        else if (finestra == QLatin1String("TfmDokLogin"))
            w = std::make_unique<TfmDokLogin>();
        else if (finestra == QLatin1String("TfmQxWait"))
            w = std::make_unique<TfmQxWait>();
        else if (finestra == QLatin1String("TfmZupLegend"))
            w = std::make_unique<TfmZupLegend>();
        else
            w = std::make_unique<TfmQxVisualizzaLog>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QStringList problemi = problemiAcceleratori(w.get());
        // Any problem the helper reports fails the row, and the problems are printed joined by ";
        // ".
        QVERIFY2(problemi.isEmpty(), qPrintable(problemi.join(QStringLiteral("; "))));
        QVERIFY(!massimizzaSenzaSenso(w.get()));
    }

    void legendListsTheSogeiStates()
    {
        TfmZupLegend legend;
        QCOMPARE(legend.windowTitle(), QStringLiteral("Legenda stati SOGEI"));
        QStringList codes;
        for (int r = 0; r < legend.grLegenda->rowCount(); ++r)
            codes << legend.grLegenda->item(r, 0)->text();
        // The codes are read in row order, so both the set and the order of the states are fixed.
        QCOMPARE(codes, QStringList({"00", "03", "16", "22", "23", "50", "51", "52", "97", "98", "99"}));
        for (int r = 0; r < legend.grLegenda->rowCount(); ++r)
            QVERIFY(!legend.grLegenda->item(r, 1)->text().isEmpty());
        // Every state in view, the longest meaning whole.
        legend.show();
        QVERIFY(QTest::qWaitForWindowExposed(&legend));
        // The last row is the lowest one. If both of its cells lie inside the viewport, no state
        // needs scrolling to be seen and the meaning column is not cut.
        const int ultima = legend.grLegenda->rowCount() - 1;
        for (int c = 0; c < 2; ++c)
            QVERIFY(legend.grLegenda->viewport()->rect().contains(
                legend.grLegenda->visualItemRect(legend.grLegenda->item(ultima, c))));
    }

    void waitWindowShowsTextAndProgress()
    {
        TQxWidgetInteraction ui;
        // The range is 0 to 100. Each WaitStep adds its amount: 25, then 25 + 35 = 60. An empty
        // text keeps the previous operation label.
        ui.WaitShow(QStringLiteral("Download dati SOGEI da SIDI in corso"), 0, 100);
        TfmQxWait *wait = ui.WaitWindow();
        QVERIFY(wait->isVisible());
        // The work runs on the window's thread: while it waits, only this window takes input.
        QCOMPARE(wait->windowModality(), Qt::ApplicationModal);
        QCOMPARE(wait->windowTitle(), QStringLiteral("Attendere..."));
        QCOMPARE(wait->pbProgress->format(), QStringLiteral("%p%"));
        ui.WaitStep(25, QStringLiteral("Inserimento dati SOGEI nel database"));
        QCOMPARE(wait->pbProgress->value(), 25);
        QCOMPARE(wait->laOperazione->text(), QStringLiteral("Inserimento dati SOGEI nel database"));
        ui.WaitStep(35, QString());
        QCOMPARE(wait->pbProgress->value(), 60);
        QCOMPARE(wait->laOperazione->text(), QStringLiteral("Inserimento dati SOGEI nel database"));
        ui.WaitHide();
        QVERIFY(!wait->isVisible());
    }

    // A wait of unknown length is a busy bar, a count of rows reads "n di N",
    // and "&Interrompi" (or the close box) asks the run to stop as a signal would.
    void waitWindowBusyCountAndStop()
    {
        TQxWidgetInteraction ui;
        // A maximum of 0 makes a busy bar. The second WaitShow is expected to reuse the same
        // window, since the pointer taken here is read afterwards. One step of 3 from 0 reads "3
        // di 40".
        ui.WaitShow(QStringLiteral("Download dati SOGEI da SIDI in corso"), 0, 0);
        TfmQxWait *wait = ui.WaitWindow();
        QCOMPARE(wait->pbProgress->minimum(), 0);
        QCOMPARE(wait->pbProgress->maximum(), 0);
        ui.WaitShow(QStringLiteral("Aggiornamento dati in corso"), 0, 40);
        ui.WaitStep(3, QString());
        QCOMPARE(wait->pbProgress->text(), QStringLiteral("3 di 40"));

        QVERIFY(!TQxArresto::LavoroInterrotto());
        QVERIFY(wait->buInterrompi->isEnabled());
        // Interrompi sets only the work-stop flag. Richiesto stays false, Controlla throws
        // TQxInterruzione, and the button stays disabled until the flag is cleared.
        QTest::mouseClick(wait->buInterrompi, Qt::LeftButton);
        QVERIFY(TQxArresto::LavoroInterrotto());
        QVERIFY(!TQxArresto::Richiesto()); // the program lives on
        QVERIFY_THROWS_EXCEPTION(TQxInterruzione, TQxArresto::Controlla());
        QVERIFY(!wait->buInterrompi->isEnabled());
        // The flag must be cleared before the close-box check below, and before the test ends.
        TQxArresto::RiprendiLavoro();
        QVERIFY(!TQxArresto::LavoroInterrotto());

        // close() returns false: the window stays open and the same stop is recorded.
        QVERIFY(!wait->close()); // the close box is the same stop
        QVERIFY(TQxArresto::LavoroInterrotto());
        TQxArresto::RiprendiLavoro();
        ui.WaitHide();
        QVERIFY(!wait->isVisible());
    }

    // Logs open in the program's own read-only viewer, which also says when a
    // log cannot be read, with its path.
    void logViewerShowsTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("YbAppDokSrv.log"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("riga uno\nriga due è\n");
        f.close();
        TfmQxVisualizzaLog viewer;
        // The file has just been written, so loading must succeed and show the bytes as text in a
        // read-only editor titled after the file name.
        QVERIFY(viewer.Carica(file));
        QCOMPARE(viewer.meLog->toPlainText(), QStringLiteral("riga uno\nriga due è\n"));
        QVERIFY(viewer.meLog->isReadOnly());
        QVERIFY(viewer.windowTitle().startsWith(QStringLiteral("YbAppDokSrv.log")));
        // A failed load returns false and leaves, in the editor, a message naming the path in
        // native separators.
        QVERIFY(!viewer.Carica(dir.filePath(QStringLiteral("manca.log"))));
        QVERIFY(viewer.meLog->toPlainText().startsWith(QStringLiteral("Impossibile leggere il file ")
                                                       + QDir::toNativeSeparators(dir.filePath(QStringLiteral("manca.log")))));
    }

    void qtOwnTextsAreItalian()
    {
        // The standard buttons Qt writes itself: what every picker and box shows.
        QVERIFY(TQxTraduzioni::Carica(*QCoreApplication::instance()));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salva"));
        // Whatever LANG says (the test runs under C): the folder picker and its dates are Italian.
        QFileDialog picker;
        QCOMPARE(picker.locale().language(), QLocale::Italian);
        // September 2016, formatted with "MMMM", must give the Italian month name whatever the
        // process's LANG is.
        QCOMPARE(picker.locale().toString(QDate(2016, 9, 1), QStringLiteral("MMMM")), QStringLiteral("settembre"));
    }

    void programQuestionsNeedARegisteredWindow()
    {
        TQxWidgetInteraction ui;
        // With no handler registered for "sede", Ask throws std::logic_error. Once a handler is
        // set, it gets the data map, and 4 + 1 gives 5.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ui.Ask(QStringLiteral("sede"), {}));
        ui.SetHandler(QStringLiteral("sede"), [](QWidget *, const QVariantMap &d) { return d.value("x").toInt() + 1; });
        QCOMPARE(ui.Ask(QStringLiteral("sede"), {{"x", 4}}).toInt(), 5);
    }
};

// QTEST_MAIN makes a full QApplication, because every test here builds widgets.
QTEST_MAIN(TestWindows)
#include "test_windows.moc"
