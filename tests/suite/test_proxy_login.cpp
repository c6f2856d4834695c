// A proxy that wants credentials none are stored for, in a program with
// windows: the operator is asked with "Autenticazione proxy", the call is sent
// again once with what he typed, and what he confirmed is stored for the
// later calls; cancelled, the 407 stands and nothing is stored.
#include "../sidi/TestProxy.h"

#include <DokProxyLogin.h>
#include <ImpostazioniGateway.h>
#include <SidiSimulator.h>
#include <SoapError.h>
#include <TDokRIOPrenota.h>
#include <TQxScriptedInteraction.h>
#include <TfmQxProxyAuth.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Sends a booking request to a local SIDI simulator through a TestProxy named by http_proxy.
// DokProxyLogin, installed over a scripted interaction, answers the proxy's 407. cleanup
// uninstalls it and deletes the user settings file after each test, so stored credentials never
// carry over to the next test.
class TestProxyLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once for all tests; each test only changes the proxy placed in front of it.
    std::unique_ptr<sidisim::SidiSimulator> m_sim;

    QString prenota()
    {
        // A new client for each call, so the only state carried between calls is what
        // DokProxyLogin and ImpostazioniGateway keep.
        sidi::TDokRIOPrenota client;
        client.setURL(m_sim->baseUrl().toString()
                      + QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
        // The fixture maps RMIC81200X to "A1B2C", which is the result expected on success.
        return client.ChiediCodicePrenotazione(QStringLiteral("RMIC81200X"), QStringLiteral("3"));
    }

private slots:
    void initTestCase()
    {
        // Points the configuration folders into the temporary directory. Stored credentials are
        // then written there, and none from the user's own configuration are found.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
        // Clearing the other proxy variables leaves http_proxy, set in each test, as the only
        // proxy choice.
        for (const char *v : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(v);
        sidisim::SimFixture fixture = sidisim::SimFixture::defaults();
        fixture.bookingCodes.insert(QStringLiteral("RMIC81200X"), QStringLiteral("A1B2C"));
        m_sim = std::make_unique<sidisim::SidiSimulator>(fixture);
        m_sim->start({});
        sidi::HttpTransport::setExtraHeader(QStringLiteral("AUTHORIZATION: Basic ZGVtbzpkZW1v"));
    }

    // Runs after every test.
    void cleanup()
    {
        DokProxyLogin::Disinstalla();
        QFile::remove(sidi::ImpostazioniGateway::FileUtente());
    }

    void operatorAskedOnceThenStored()
    {
        // The proxy accepts only this user and password. The scripted answer below must match them
        // for the retried call to pass.
        TestProxy proxy("mario", "p:@% \xe8");
        // startAndWait returns the port the proxy listens on, and http_proxy is pointed at it.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.startAndWait()).toLatin1());
        TQxScriptedInteraction io;
        io.Answer(QString::fromLatin1(DokProxyLogin::kQuestion),
                  QVariantMap{{QStringLiteral("Utente"), QStringLiteral("mario")},
                              {QStringLiteral("Password"), QStringLiteral("p:@% è")}});
        DokProxyLogin::Installa(io);
        QCOMPARE(prenota(), QStringLiteral("A1B2C"));
        QCOMPARE(io.AskedQuestions().size(), 1);
        // The question states which proxy is asking, as host:port taken from http_proxy.
        QCOMPARE(io.AskedQuestions().first().Details.value(QStringLiteral("Proxy")).toString(),
                 QStringLiteral("127.0.0.1:%1").arg(QUrl(qEnvironmentVariable("http_proxy")).port()));
        const sidi::ImpostazioniGateway::CredenzialiProxy c = sidi::ImpostazioniGateway::Credenziali();
        QCOMPARE(c.utente, QStringLiteral("mario"));
        QCOMPARE(c.password, QStringLiteral("p:@% è"));
        // The next call finds them stored: nobody is asked.
        QCOMPARE(prenota(), QStringLiteral("A1B2C"));
        // The count is still 1.
        QCOMPARE(io.AskedQuestions().size(), 1);
        qunsetenv("http_proxy");
    }

    void cancelledLeavesThe407()
    {
        TestProxy proxy("mario", "segreta");
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.startAndWait()).toLatin1());
        TQxScriptedInteraction io;
        // A null answer means the operator cancelled.
        io.Answer(QString::fromLatin1(DokProxyLogin::kQuestion), QVariant());
        DokProxyLogin::Installa(io);
        try {
            prenota();
            // Reached only if the call did not throw.
            QFAIL("nessun errore");
        } catch (const sidi::SoapError &e) {
            QCOMPARE(e.kind(), sidi::SoapError::Kind::ProxyAuthentication);
        }
        QCOMPARE(io.AskedQuestions().size(), 1);
        // After a cancel, no settings file is written.
        QVERIFY(!QFile::exists(sidi::ImpostazioniGateway::FileUtente()));
        // The proxy saw a single request, carrying no credentials: after the cancel, nothing was
        // sent again.
        QCOMPARE(proxy.seen(), QList<QByteArray>{QByteArray()});
        qunsetenv("http_proxy");
    }

    void windowAnswers()
    {
        QVariant risposta;
        // Ask shows a modal dialog. This zero-delay timer fires inside the dialog's event loop,
        // where it fills in the password and presses OK.
        QTimer::singleShot(0, this, [] {
            auto *dlg = qobject_cast<TfmQxProxyAuth *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Autenticazione proxy"));
            // The user field is prefilled from the "Utente" entry of the details.
            QCOMPARE(dlg->edUtente->text(), QStringLiteral("mario"));
            QCOMPARE(dlg->edPassword->echoMode(), QLineEdit::Password);
            dlg->edPassword->setText(QStringLiteral("segreta"));
            dlg->buOk->click();
        });
        risposta = TfmQxProxyAuth::Ask(nullptr, {{QStringLiteral("Proxy"), QStringLiteral("proxy:3128")},
                                                 {QStringLiteral("Utente"), QStringLiteral("mario")}});
        // OK returns a map that holds the typed Password.
        QCOMPARE(risposta.toMap().value(QStringLiteral("Password")).toString(), QStringLiteral("segreta"));
        QTimer::singleShot(0, this, [] {
            auto *dlg = qobject_cast<TfmQxProxyAuth *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->buCancel->click();
        });
        // Cancel returns an invalid QVariant, the same shape as the null answers used for cancels
        // in the scripted tests.
        QVERIFY(!TfmQxProxyAuth::Ask(nullptr, {}).isValid());
    }
};

// QTEST_MAIN creates a QApplication, which the dialog needs.
QTEST_MAIN(TestProxyLogin)
#include "test_proxy_login.moc"
