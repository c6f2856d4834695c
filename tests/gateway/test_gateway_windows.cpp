// The proxy credentials dialog and the tray window's menu, offscreen.
#include "TNefConfig.h"
#include "TNefLog.h"
#include "TNefProxyConfig.h"
#include "TfmDokSrvMain.h"
#include "TfmNefProxyAuth.h"

#include "../suite/TastieraDiProva.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each dialog here runs modally, so every test queues a zero-delay timer before the blocking call.
// The timer's lambda then drives the dialog from inside the dialog's own event loop.
class TestGatewayWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void proxyDialogSavesOnOk_data();
    void proxyDialogSavesOnOk();
    void proxyDialogShowsPassword();
    void proxyDialogStaysOpenWhenFileUnwritable();
    void trayMenu();
    void logsOpenEvenWhenMissing();
    void keyboard();

private:
    // Fresh directory that holds the test INI and stands in as TMPDIR for the whole run; it is
    // removed with the test object.
    QTemporaryDir m_dir;
    QString m_ini;
};

void TestGatewayWindows::initTestCase()
{
    // Set before TNefConfig::Init, so anything that reads TMPDIR from here on resolves inside the
    // test's own directory.
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    m_ini = m_dir.filePath(QStringLiteral("YbAppDokSrv.ini"));
    // Every test but one uses this explicit file; the unwritable-file test switches away and
    // restores it before it asserts.
    TNefConfig::Init(m_ini);
}

void TestGatewayWindows::proxyDialogSavesOnOk_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("salvato");
    // An empty password still counts as a save: the file must then hold the encrypted form of the
    // empty string.
    QTest::newRow("OK") << "buOk" << "nuova" << true;
    QTest::newRow("OK password vuota") << "buOk" << "" << true;
    // Cancel must leave both the old user and the old encrypted password untouched.
    QTest::newRow("Annulla") << "buCancel" << "nuova" << false;
}

void TestGatewayWindows::proxyDialogSavesOnOk()
{
    QFETCH(QString, pulsante);
    QFETCH(QString, password);
    QFETCH(bool, salvato);
    {
        // Scoped so that this QSettings is destroyed, writing the seeded values to disk, before
        // the shared configuration syncs below.
        QSettings ini(m_ini, QSettings::IniFormat);
        ini.setValue(QStringLiteral("HTTP/PROXY_USER_NAME"), QStringLiteral("vecchio"));
        ini.setValue(QStringLiteral("HTTP/PROXY_PASSWORD"), TNefProxyConfig::Cripta(QStringLiteral("vecchia")));
    }
    // Syncs the shared configuration with the file just written, so the dialog opens prefilled
    // with "vecchio" and the decrypted "vecchia".
    TNefConfig::Config().sync();
    bool visto = false;
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<TfmNefProxyAuth *>(QApplication::activeModalWidget());
        // A failed check here returns only from the lambda, so visto records that the lambda ran
        // at all and is verified once the dialog has closed.
        QVERIFY(dlg);
        visto = true;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Autenticazione proxy"));
        QCOMPARE(dlg->edUtente->text(), QStringLiteral("vecchio"));
        QCOMPARE(dlg->edPassword->text(), QStringLiteral("vecchia"));
        dlg->edUtente->setText(QStringLiteral("nuovo"));
        dlg->edPassword->setText(password);
        // The button is found by object name from the data row, so one body covers both OK and
        // Cancel.
        dlg->findChild<QPushButton *>(pulsante)->click();
    });
    // Blocks until a button closes the dialog, and returns true only when the values were saved.
    QCOMPARE(TfmNefProxyAuth::Esegui(), salvato);
    QVERIFY(visto);
    // Reads the file directly rather than through the shared configuration, so the check sees only
    // what reached disk.
    QSettings ini(m_ini, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_USER_NAME")).toString(),
             salvato ? QStringLiteral("nuovo") : QStringLiteral("vecchio"));
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_PASSWORD")).toString(),
             TNefProxyConfig::Cripta(salvato ? password : QStringLiteral("vecchia")));
}

void TestGatewayWindows::proxyDialogShowsPassword()
{
    // Built without being shown: the controls are inspected and toggled directly, with no modal
    // loop.
    TfmNefProxyAuth dlg;
    QCOMPARE(dlg.ckVisualizza->text(), QStringLiteral("&Visualizza password"));
    QCOMPARE(dlg.edPassword->echoMode(), QLineEdit::Password);
    dlg.ckVisualizza->setChecked(true);
    QCOMPARE(dlg.edPassword->echoMode(), QLineEdit::Normal);
    dlg.ckVisualizza->setChecked(false);
    QCOMPARE(dlg.edPassword->echoMode(), QLineEdit::Password);
    // OK is the default button, so Enter confirms the dialog.
    QVERIFY(dlg.buOk->isDefault());
    QCOMPARE(dlg.buCancel->text(), QStringLiteral("Annulla"));
}

// Installed, the dialog writes the user's own file; when it cannot, it says
// so naming the file, and stays open with what the operator typed.
void TestGatewayWindows::proxyDialogStaysOpenWhenFileUnwritable()
{
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    {
        // A file where the folder goes: nobody, root included, writes there.
        QFile f(config + QStringLiteral("/SidiLink"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Steers the user configuration into config and the system-wide search path into a folder the
    // test never creates, so only the blocked SidiLink path is found.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
    // Without a path, Init picks the per-user location, and FileScritto must report the file
    // inside the SidiLink folder that cannot be created.
    TNefConfig::Init();
    const QString file = config + QStringLiteral("/SidiLink/YbAppDokSrv.ini");
    QCOMPARE(TNefConfig::Config().FileScritto(), file);
    QString messaggio;
    bool apertoDopo = false;
    // The three timers nest by design: this one types and clicks OK, and the next is queued first
    // because the click saves synchronously and opens a modal message box. The last runs after
    // that box closes and checks the dialog before cancelling it.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<TfmNefProxyAuth *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->edUtente->setText(QStringLiteral("mario"));
        dlg->edPassword->setText(QStringLiteral("segreta"));
        QTimer::singleShot(0, this, [&, dlg] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            messaggio = box->text();
            box->accept();
            QTimer::singleShot(0, this, [&, dlg] {
                apertoDopo = dlg->isVisible() && dlg->edPassword->text() == QLatin1String("segreta");
                dlg->buCancel->click();
            });
        });
        dlg->buOk->click();
    });
    const bool salvato = TfmNefProxyAuth::Esegui();
    // Restored before any assertion, since a failing QVERIFY returns early and would leave later
    // tests on the blocked configuration.
    TNefConfig::Init(m_ini);
    QFile::remove(config + QStringLiteral("/SidiLink"));
    QVERIFY(!salvato);
    QVERIFY(apertoDopo);
    // The message must start with the fixed text followed by the full path of the file.
    QVERIFY2(messaggio.startsWith(QStringLiteral("Impossibile salvare le impostazioni nel file ") + file),
             qPrintable(messaggio));
}

void TestGatewayWindows::trayMenu()
{
    TfmDokSrvMain fm;
    QCOMPARE(fm.windowTitle(), QStringLiteral("Application Server"));
    // The tray window is constructed but never shown, and must stay hidden.
    QVERIFY(!fm.isVisible());
    QCOMPARE(fm.laCollegamento->text(), QStringLiteral("Collegamento al SIDI"));
    QVERIFY(fm.laCollegamento->font().bold());
    QStringList voci;
    // Flattens the menu into texts, with "-" for each separator, so the whole layout compares in
    // one step.
    for (QAction *a : fm.pmOptions->actions())
        voci << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // SIDILINK_VERSION is a string literal macro, joined to "Versione: " at compile time.
    QCOMPARE(voci, (QStringList{"Visualizza Log Download", "Visualizza Log", "Credenziali proxy", "-",
                                "Versione: " SIDILINK_VERSION, "-", "Esci"}));
    // Index 4 is the version entry, with the two separators counted.
    QCOMPARE(fm.pmOptions->actions().at(4)->objectName(), QStringLiteral("imVersion"));
}

void TestGatewayWindows::logsOpenEvenWhenMissing()
{
    QStringList aperti;
    // Swaps the opener for a recorder, so nothing is launched and each requested path is captured
    // in order.
    TfmDokSrvMain::ApriFile() = [&](const QString &file) { aperti << file; };
    TfmDokSrvMain fm;
    fm.VisualizzaLogDownload1->trigger();
    fm.VisualizzaLog1->trigger();
    QCOMPARE(aperti, (QStringList{TNefLog::GetTempPath() + QStringLiteral("YbAppDownload.log"),
                                  TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv.log")}));
    // The download log does not exist yet, which shows the opener is called whether or not the
    // file is there.
    QVERIFY(!QFile::exists(aperti[0]));
}

// QTEST_MAIN creates the QApplication that these widget tests need.
QTEST_MAIN(TestGatewayWindows)
// Each control a letter of its own; no maximise button where the size is fixed.
void TestGatewayWindows::keyboard()
{
    TfmNefProxyAuth dlg;
    TfmDokSrvMain fm;
    for (QWidget *w : {static_cast<QWidget *>(&dlg), static_cast<QWidget *>(&fm)}) {
        // An empty list passes; otherwise every problem found is joined into the failure message.
        const QStringList problemi = problemiAcceleratori(w);
        QVERIFY2(problemi.isEmpty(), qPrintable(problemi.join(QStringLiteral("; "))));
        QVERIFY(!massimizzaSenzaSenso(w));
    }
}

#include "test_gateway_windows.moc"
