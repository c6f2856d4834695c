// The sidisim program as a person or a script runs it: options, readiness
// line, written configuration, fixture, log, and its answers to bad requests.
#include "ErrorOf.h"

#include <Base64.h>
#include <HttpTransport.h>
#include <SidiConfig.h>
#include <SoapError.h>
#include <TDokRIOPrenota.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace sidi;

// One simulator process, started in initTestCase and stopped in cleanupTestCase, serves
// readyLineAndConfiguration, fixtureAnswersAndInjection and badRequestsAreRefused. QtTest runs the
// slots in the order they are declared, and that order matters: badRequestsAreRefused reads
// SidiConfig::current(), which readyLineAndConfiguration sets. The fault that
// fixtureAnswersAndInjection expects is the fixture's one-time injection, so its first call must
// be the first getCodicePrenotazione the simulator sees.
class TestSidisim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpDocumentsOptions();
    void readyLineAndConfiguration();
    void fixtureAnswersAndInjection();
    void certificateIsALeaf_data();
    void certificateIsALeaf();
    void defaultCertificateIsPrivate();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void badFixtureStopsWithMessage();

private:
    QString program() const;
    // Holds the fixture, the written ini, the certificate folder and the request log for the whole
    // run.
    QTemporaryDir m_dir;
    QProcess m_sim;
    QString m_ini;
};

QString TestSidisim::program() const
{
    // SIDILINK_BIN_DIR must be set by whoever runs the test; without it the path becomes
    // "/sidisim".
    return qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/sidisim");
}

void TestSidisim::initTestCase()
{
    QFile fixture(m_dir.filePath(QStringLiteral("fixture.json")));
    QVERIFY(fixture.open(QIODevice::WriteOnly));
    // One user, two booking codes, and a soap-fault on getCodicePrenotazione that fires once
    // ("times": 1).
    fixture.write(R"({ "users": { "mario.rossi": "Segreta1" },
        "bookingCodes": { "RMIC81200X": "Q7W8E", "RMEE81201Y": "ABCD" },
        "injections": [ { "kind": "soap-fault", "text": "Servizio in manutenzione",
                          "operation": "getCodicePrenotazione", "times": 1 } ] })");
    fixture.close();
    m_ini = m_dir.filePath(QStringLiteral("sidi.ini"));
    // With --https and a --cert-dir inside m_dir, certificateIsALeaf can later inspect the
    // certificate this run made.
    m_sim.start(program(), {QStringLiteral("--https"), QStringLiteral("--cert-dir"),
                            m_dir.filePath(QStringLiteral("cert")), QStringLiteral("--fixture"),
                            fixture.fileName(), QStringLiteral("--write-config"), m_ini,
                            QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log"))});
    QVERIFY(m_sim.waitForStarted());
    // The ready line is only waited for here; it stays unread so readyLineAndConfiguration can
    // parse it.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.canReadLine(), 30000);
}

void TestSidisim::cleanupTestCase()
{
    m_sim.terminate();
    m_sim.waitForFinished();
}

void TestSidisim::helpDocumentsOptions()
{
    QProcess help;
    help.start(program(), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished());
    QCOMPARE(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    // Every option, injection kind and fixture key must be named in the help text; a failure
    // reports the missing word.
    for (const char *word : {"--port", "--https", "--cert-dir", "--fixture", "--write-config", "--inject",
                             "--fault-text", "--delay", "--multiref", "--log", "soap-fault", "http-500",
                             "slow", "not-xml", "malformed", "empty", "business", "bookingCodes", "schools",
                             "EstraiCodicePrenotazioneWSTrsSoapHttpPort", "[Namespace]"})
        QVERIFY2(text.contains(QLatin1String(word)), word);
}

void TestSidisim::readyLineAndConfiguration()
{
    // The ready line is the base URL the simulator listens on.
    const QUrl base(QString::fromUtf8(m_sim.readLine().trimmed()));
    QCOMPARE(base.scheme(), QStringLiteral("https"));
    QCOMPARE(base.host(), QStringLiteral("127.0.0.1"));
    QVERIFY(base.port() > 0);
    const SidiConfig c = SidiConfig::fromFile(m_ini);
    // Both the production and the test address in the written ini point at that same base URL.
    QCOMPARE(c.produzione(), base.toString());
    QCOMPARE(c.test(), base.toString());
    QVERIFY(QFile::exists(c.caFile()));
    QCOMPARE(c.caCertificates().size(), 1);
    // The written [Namespace] entries must each end with '/'.
    for (const QString &port : SidiConfig::portInterfaces())
        QVERIFY(c.namespaceOf(port).endsWith(QLatin1Char('/')));
    // Later tests build their clients on this configuration.
    SidiConfig::setCurrent(c);
}

void TestSidisim::fixtureAnswersAndInjection()
{
    // The header carries the fixture's user and password; badRequestsAreRefused replaces it for
    // each of its rows.
    HttpTransport::setExtraHeader(QStringLiteral("AUTHORIZATION: Basic ") + Base64Encode("mario.rossi:Segreta1"));
    TDokRIOPrenota client;
    // The fixture's injection hits the first call only.
    const SoapError e =
        errorOf([&] { client.ChiediCodicePrenotazione(QStringLiteral("RMIC81200X"), QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Fault);
    QCOMPARE(e.message(), QStringLiteral("Servizio in manutenzione"));
    // With the injection used up, the same request now gets the fixture's code.
    QCOMPARE(client.ChiediCodicePrenotazione(QStringLiteral("RMIC81200X"), QStringLiteral("3")),
             QStringLiteral("Q7W8E"));
    QCOMPARE(client.ChiediCodicePrenotazione(QStringLiteral("RMEE81201Y"), QStringLiteral("3")),
             QStringLiteral("ABCD"));

    QFile log(m_dir.filePath(QStringLiteral("requests.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The faulted call is logged too, so three calls give three entries.
    QCOMPARE(text.count("(getCodicePrenotazione)"), 3);
    QVERIFY(text.contains("SOAPAction: \"http://ws.sidi.istruzione.it/EstraiCodicePrenotazioneWSTrs//getCodicePrenotazione\""));
    QVERIFY(text.contains("<codiceDebole xsi:type=\"xsd:string\">RMEE81201Y</codiceDebole>"));
    // The credentials never reach the log, which only the user can read.
    QVERIFY(!text.contains(Base64Encode("mario.rossi:Segreta1").toLatin1()));
    QVERIFY(!text.contains("Segreta1"));
    QCOMPARE(text.count("AUTHORIZATION: Basic ********\n"), 3);
    // Masking out the current user's bits must leave exactly owner read and write: no group, other
    // or execute bits.
    QCOMPARE(log.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestSidisim::certificateIsALeaf_data()
{
    QTest::addColumn<QString>("cartella");
    // Row "made at start" checks the certificate of the shared simulator; "old CA replaced" plants
    // a CA in a new folder first.
    QTest::addColumn<bool>("vecchiaCa"); // a CA left there by an older simulator
    QTest::newRow("made at start") << m_dir.filePath(QStringLiteral("cert")) << false;
    QTest::newRow("old CA replaced") << m_dir.filePath(QStringLiteral("vecchia")) << true;
}

void TestSidisim::certificateIsALeaf()
{
    QFETCH(QString, cartella);
    QFETCH(bool, vecchiaCa);
    const QString crt = cartella + QStringLiteral("/sidisim.crt");
    const QString key = cartella + QStringLiteral("/sidisim.key");
    // Returns only standard output and waits up to 60 seconds; if openssl fails, the empty text
    // makes the checks below fail.
    const auto openssl = [](const QStringList &argomenti) {
        QProcess p;
        p.start(QStringLiteral("openssl"), argomenti);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    if (vecchiaCa) {
        QVERIFY(QDir().mkpath(cartella));
        // A self-signed P-256 certificate marked CA:TRUE, standing where the simulator keeps its
        // own.
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                 "-out", crt, "-days", "30", "-subj", "/CN=localhost", "-addext", "basicConstraints=critical,CA:TRUE"});
        // Confirms the planted certificate really is a CA, so the later CA:FALSE proves it was
        // replaced.
        QVERIFY(openssl({"x509", "-in", crt, "-noout", "-ext", "basicConstraints"}).contains("CA:TRUE"));
        QProcess sim;
        sim.start(program(), {QStringLiteral("--cert-dir"), cartella});
        QVERIFY(sim.waitForStarted());
        // Once the ready line appears, the simulator has dealt with the folder's certificate and
        // can be stopped.
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 30000);
        sim.terminate();
        sim.waitForFinished();
    }
    const QString estensioni = openssl({"x509", "-in", crt, "-noout", "-ext", "basicConstraints,subjectAltName"});
    QVERIFY2(estensioni.contains(QStringLiteral("critical\n    CA:FALSE")), qPrintable(estensioni));
    QVERIFY2(estensioni.contains(QStringLiteral("DNS:localhost, IP Address:127.0.0.1\n")), qPrintable(estensioni));
    // Neither group nor others may read the key.
    QCOMPARE(QFile(key).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// Without --cert-dir the certificate and its key go to the user's private
// temporary folder: a folder that another user made first in the shared one
// would hand the clients a key of theirs.
void TestSidisim::defaultCertificateIsPrivate()
{
    QTemporaryDir tmp;
    // Plants a sidisim-cert folder directly in the shared temporary folder, as another user could.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("sidisim-cert"))));
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On Unix, TMPDIR decides where Qt's temporary path is, so the simulator's temporary folder
    // becomes tmp.
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    sim.setProcessEnvironment(env);
    sim.start(program(), {QStringLiteral("--https")});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 30000);
    sim.terminate();
    sim.waitForFinished();
    // The private folder is named after the user id; for uid 1000 that is "sidilink-1000".
    const QString privata = tmp.filePath(QStringLiteral("sidilink-%1").arg(::getuid()));
    QVERIFY(QFile::exists(privata + QStringLiteral("/sidisim-cert/sidisim.crt")));
    QVERIFY(QFile::exists(privata + QStringLiteral("/sidisim-cert/sidisim.key")));
    // The planted folder must stay empty: nothing was written into it.
    QVERIFY(QDir(tmp.filePath(QStringLiteral("sidisim-cert"))).isEmpty());
}

void TestSidisim::badRequestsAreRefused_data()
{
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("expected");
    const QString good = QStringLiteral("mario.rossi:Segreta1");
    const QString port = QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort");
    // The first two rows must fail authentication, with a wrong password and with a user the
    // fixture does not know.
    QTest::newRow("wrong password") << "mario.rossi:x" << port << QString() << "HTTP 401";
    QTest::newRow("unknown user") << "chi:Segreta1" << port << QString() << "HTTP 401";
    // Good credentials, but a port path the simulator does not serve.
    QTest::newRow("unknown port") << good << "/SSANWSTRS/NessunaPort" << QString() << "HTTP 404";
    // Only this row overrides the namespace, so the SOAPAction carries a namespace the simulator
    // does not accept.
    QTest::newRow("other namespace in the SOAPAction")
        << good << port << "http://altro.example/" << "SOAPAction non valida";
}

void TestSidisim::badRequestsAreRefused()
{
    QFETCH(QString, credentials);
    QFETCH(QString, path);
    QFETCH(QString, ns);
    QFETCH(QString, expected);
    HttpTransport::setExtraHeader(QStringLiteral("AUTHORIZATION: Basic ") + Base64Encode(credentials.toUtf8()));
    TDokRIOPrenota client;
    // Builds the address from the configuration made current in readyLineAndConfiguration.
    client.setURL(SidiConfig::current().produzione() + path);
    client.setNamespace(ns);
    const SoapError e =
        errorOf([&] { client.ChiediCodicePrenotazione(QStringLiteral("RMIC81200X"), QStringLiteral("3")); });
    // Only part of the text is checked, since the error message can carry more around the HTTP
    // status.
    QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
}

void TestSidisim::badFixtureStopsWithMessage()
{
    QFile fixture(m_dir.filePath(QStringLiteral("bad.json")));
    QVERIFY(fixture.open(QIODevice::WriteOnly));
    // An injection whose kind the simulator does not know.
    fixture.write(R"({ "injections": [ { "kind": "earthquake" } ] })");
    fixture.close();
    QProcess sim;
    sim.start(program(), {QStringLiteral("--fixture"), fixture.fileName()});
    // Without a valid fixture the process must end by itself, within waitForFinished's default 30
    // seconds.
    QVERIFY(sim.waitForFinished());
    QCOMPARE(sim.exitCode(), 1);
    // No ready line is printed, and the error on stderr names the bad kind.
    QVERIFY(sim.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(sim.readAllStandardError()).contains(QLatin1String("earthquake")));
}

QTEST_GUILESS_MAIN(TestSidisim)
#include "test_sidisim.moc"
