// The client base and the booking-code client against the simulator over real
// HTTP and HTTPS on loopback.
#include "ErrorOf.h"
#include "TestProxy.h"

#include <Base64.h>
#include <HttpTransport.h>
#include <ImpostazioniGateway.h>
#include <ProxySidi.h>
#include <SidiConfig.h>
#include <SidiSimulator.h>
#include <SimBookingCodeHandler.h>
#include <SoapError.h>
#include <TDokRIOPrenota.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace sidi;
using namespace sidisim;

Q_DECLARE_METATYPE(sidi::SoapError::Kind)
Q_DECLARE_METATYPE(sidisim::SimInjection::Kind)

namespace {

const QString kSchool = QStringLiteral("RMIC81200X");

// What the login dialog puts into the process-wide header.
void login(const QString &user, const QString &password)
{
    HttpTransport::setExtraHeader(QStringLiteral("AUTHORIZATION: Basic ")
                                  + Base64Encode((user + QLatin1Char(':') + password).toLatin1()));
}

} // namespace

class TestSidiClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void credentialsLineBetweenSoapActionAndContentType_data();
    void credentialsLineBetweenSoapActionAndContentType();
    void secondLoginReplacesCredentials();
    void longCredentialsStillAuthenticate();
    void transportCredentialsAnswerChallenge();
    void refusedCredentials();
    void oddAnswersComeBackAsSent_data();
    void oddAnswersComeBackAsSent();
    void faultReachesCaller();
    void multiReferenceAnswerDecodesLikeInline();
    void hooksSeeMethodAndRawMessages();
    void failuresGiveClearErrors_data();
    void failuresGiveClearErrors();
    void untrustedCertificateRefused();
    void certificateFileOthersCouldWrite();
    void connectionRefused();
    void statusLineWithoutAStatus_data();
    void statusLineWithoutAStatus();
    void proxyChallenge();
    void proxyFromEnvironment_data();
    void proxyFromEnvironment();
    void proxyCredentialsEncoded_data();
    void proxyCredentialsEncoded();
    void storedProxyCredentialsAnswerOnce_data();
    void storedProxyCredentialsAnswerOnce();
    void proxyFailures_data();
    void proxyFailures();
    void noProxySendsDirect();
    void settingsFileWrittenWhole();
    void settingsFileUnwritable();

private:
    // Sets the proxy variables for one test; cleanup() clears them.
    static void ambienteProxy(const QMap<QByteArray, QByteArray> &variabili);
    QString bookingUrl() const;

    SidiSimulator *simulator(bool https);

    QTemporaryDir m_dir;
    std::unique_ptr<SidiSimulator> m_http;
    std::unique_ptr<SidiSimulator> m_https;
};

void TestSidiClient::initTestCase()
{
    // The stored proxy credentials are this test's, never the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
    ambienteProxy({});
    SimFixture fixture;
    fixture.users.insert(QStringLiteral("mario.rossi"), QStringLiteral("Segreta1"));
    fixture.users.insert(QStringLiteral("anna.bianchi"), QStringLiteral("Altra2"));
    fixture.users.insert(QStringLiteral("utente.con.un.nome.davvero.lungo@istruzione.it"),
                         QStringLiteral("parola-chiave-lunga"));
    fixture.bookingCodes.insert(kSchool, QStringLiteral("A1B2C"));
    fixture.bookingCodes.insert(QStringLiteral("RMEE00000E"), QString());
    fixture.bookingCodes.insert(QStringLiteral("RMEE00000F"), QStringLiteral("ABCD"));
    fixture.bookingCodes.insert(QStringLiteral("RMEE00000G"), QStringLiteral("ABCDEF"));
    fixture.bookingCodes.insert(QStringLiteral("RMEE00000H"),
                                QStringLiteral("Scuola non abilitata alla prenotazione"));
    m_http = std::make_unique<SidiSimulator>(fixture);
    m_http->start({});
    m_https = std::make_unique<SidiSimulator>(fixture);
    SidiSimulator::Options tls;
    tls.https = true;
    tls.certDir = m_dir.filePath(QStringLiteral("cert"));
    m_https->start(tls);
    QCOMPARE(m_https->baseUrl().scheme(), QStringLiteral("https"));
}

void TestSidiClient::init()
{
    ambienteProxy({});
    m_http->clearRequests();
    m_https->clearRequests();
    m_http->clearInjections();
    m_https->clearInjections();
    m_http->setMultiReference(false);
    // The configuration the programs would read, written by the simulator.
    const QString ini = m_dir.filePath(QStringLiteral("sidi.ini"));
    m_https->writeConfig(ini);
    SidiConfig::setCurrent(SidiConfig::fromFile(ini));
    login(QStringLiteral("mario.rossi"), QStringLiteral("Segreta1"));
}

void TestSidiClient::cleanup()
{
    HttpTransport::setExtraHeader(QString());
}

SidiSimulator *TestSidiClient::simulator(bool https)
{
    return https ? m_https.get() : m_http.get();
}

void TestSidiClient::credentialsLineBetweenSoapActionAndContentType_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestSidiClient::credentialsLineBetweenSoapActionAndContentType()
{
    QFETCH(bool, https);
    SidiSimulator *sim = simulator(https);
    TDokRIOPrenota client;
    client.setURL(sim->baseUrl().toString() + QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));

    QCOMPARE(sim->requests().size(), 1);
    const RecordedRequest r = sim->requests().first();
    QCOMPARE(r.path, QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
    QCOMPARE(r.user, QStringLiteral("mario.rossi"));
    const QList<int> auth = r.indicesOf("Authorization");
    const QList<int> action = r.indicesOf("SOAPAction");
    const QList<int> type = r.indicesOf("Content-Type");
    QCOMPARE(auth.size(), 1);
    QCOMPARE(action.size(), 1);
    QCOMPARE(type.size(), 1);
    QCOMPARE(auth.first(), action.first() + 1);
    QCOMPARE(type.first(), auth.first() + 1);
    QCOMPARE(r.headers[auth.first()].first, QByteArray("AUTHORIZATION"));
    QCOMPARE(r.headers[auth.first()].second, "Basic " + QByteArray("mario.rossi:Segreta1").toBase64());
    // The namespace ends in "/", so two slashes stand before the operation.
    const QString ns = sim->namespaceOf(QStringLiteral("EstraiCodicePrenotazioneWSTrs"));
    QVERIFY(ns.endsWith(QLatin1Char('/')));
    QCOMPARE(QString::fromUtf8(r.header("SOAPAction")),
             QLatin1Char('"') + ns + QStringLiteral("/getCodicePrenotazione\""));
    QVERIFY(r.header("SOAPAction").endsWith("//getCodicePrenotazione\""));
    QVERIFY(r.header("Content-Type").startsWith("text/xml"));
    QVERIFY(r.body.contains("<codiceDebole xsi:type=\"xsd:string\">RMIC81200X</codiceDebole>"));
    QVERIFY(r.body.contains("<codMigAre xsi:type=\"xsd:string\">3</codMigAre>"));
}

void TestSidiClient::secondLoginReplacesCredentials()
{
    SidiSimulator *sim = simulator(true);
    TDokRIOPrenota first;
    first.ChiediCodicePrenotazione(kSchool, QStringLiteral("3"));
    login(QStringLiteral("anna.bianchi"), QStringLiteral("Altra2"));
    // A new client object: the header is the process's, not the client's.
    TDokRIOPrenota second;
    second.ChiediCodicePrenotazione(kSchool, QStringLiteral("3"));

    const QList<RecordedRequest> requests = sim->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].user, QStringLiteral("mario.rossi"));
    QCOMPARE(requests[1].user, QStringLiteral("anna.bianchi"));
    QCOMPARE(requests[1].indicesOf("Authorization").size(), 1);
    QCOMPARE(requests[1].header("Authorization"), "Basic " + QByteArray("anna.bianchi:Altra2").toBase64());
}

void TestSidiClient::longCredentialsStillAuthenticate()
{
    // 66 bytes of "user:password": the Base64 text breaks after 76 characters.
    const QString user = QStringLiteral("utente.con.un.nome.davvero.lungo@istruzione.it");
    const QString password = QStringLiteral("parola-chiave-lunga");
    QVERIFY((user + QLatin1Char(':') + password).size() > 57);
    login(user, password);
    TDokRIOPrenota client;
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
    const RecordedRequest r = m_https->requests().first();
    QCOMPARE(r.user, user);
    QCOMPARE(r.indicesOf("Authorization").size(), 1);
    QCOMPARE(r.indicesOf("Content-Type").first(), r.indicesOf("Authorization").first() + 1);
}

void TestSidiClient::transportCredentialsAnswerChallenge()
{
    // No extra header: the transport's own user name and password answer the
    // server's 401 challenge.
    HttpTransport::setExtraHeader(QString());
    TDokRIOPrenota client;
    client.setUtente(QStringLiteral("anna.bianchi"));
    client.setPassword(QStringLiteral("Altra2"));
    QCOMPARE(client.Utente(), QStringLiteral("anna.bianchi"));
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
    const QList<RecordedRequest> requests = m_https->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].status, 401);
    QCOMPARE(requests[0].indicesOf("Authorization").size(), 0);
    QCOMPARE(requests[1].user, QStringLiteral("anna.bianchi"));
}

void TestSidiClient::refusedCredentials()
{
    login(QStringLiteral("mario.rossi"), QStringLiteral("sbagliata"));
    TDokRIOPrenota client;
    client.setUtente(QStringLiteral("mario.rossi"));
    client.setPassword(QStringLiteral("sbagliata"));
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Authentication);
    QVERIFY(e.message().contains(QLatin1String("401")));
    // One answer to the challenge, then it gives up.
    QCOMPARE(m_https->requests().size(), 2);
}

void TestSidiClient::oddAnswersComeBackAsSent_data()
{
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("answer");
    QTest::newRow("empty") << "RMEE00000E" << "";
    QTest::newRow("4 characters") << "RMEE00000F" << "ABCD";
    QTest::newRow("6 characters") << "RMEE00000G" << "ABCDEF";
    QTest::newRow("a message") << "RMEE00000H" << "Scuola non abilitata alla prenotazione";
    QTest::newRow("not in the fixture: a fixed code")
        << "RMPS99999Z" << SimBookingCodeHandler::generatedCode(QStringLiteral("RMPS99999Z"));
}

void TestSidiClient::oddAnswersComeBackAsSent()
{
    QFETCH(QString, school);
    QFETCH(QString, answer);
    TDokRIOPrenota client;
    QCOMPARE(client.ChiediCodicePrenotazione(school, QStringLiteral("3")), answer);
}

void TestSidiClient::faultReachesCaller()
{
    SimInjection fault;
    fault.kind = SimInjection::Kind::SoapFault;
    fault.text = QStringLiteral("Servizio di prenotazione sospeso");
    fault.times = 1;
    m_https->inject(fault);
    TDokRIOPrenota client;
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Fault);
    QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Servizio di prenotazione sospeso"));
    QCOMPARE(e.faultCode(), QStringLiteral("SOAP-ENV:Server"));
    // Injected once: the next call is answered.
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
}

void TestSidiClient::multiReferenceAnswerDecodesLikeInline()
{
    TDokRIOPrenota client;
    client.setURL(m_http->baseUrl().toString() + QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
    QByteArray inlineAnswer, referenced;
    client.AfterExecute = [&](const QString &, const QByteArray &response) { inlineAnswer = response; };
    const QString a = client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3"));
    m_http->setMultiReference(true);
    client.AfterExecute = [&](const QString &, const QByteArray &response) { referenced = response; };
    const QString b = client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3"));
    QVERIFY(!inlineAnswer.contains("href="));
    QVERIFY(referenced.contains("href=\"#1\""));
    QCOMPARE(a, QStringLiteral("A1B2C"));
    QCOMPARE(b, a);
}

void TestSidiClient::hooksSeeMethodAndRawMessages()
{
    TDokRIOPrenota client;
    QStringList calls;
    QByteArray request, response;
    client.BeforeExecute = [&](const QString &method, QByteArray &raw) {
        calls << QStringLiteral("before ") + method;
        request = raw;
    };
    client.AfterExecute = [&](const QString &method, const QByteArray &raw) {
        calls << QStringLiteral("after ") + method;
        response = raw;
    };
    client.setBeforePost([](HttpHeaders &headers) {
        headers.add("X-Prova", "1");
        headers.add("SOAPAction", "\"replaced?\"");  // already there: kept as it was
    });
    client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3"));
    QCOMPARE(calls, (QStringList{"before getCodicePrenotazione", "after getCodicePrenotazione"}));
    const RecordedRequest r = m_https->requests().first();
    QCOMPARE(request, r.body);
    QVERIFY(response.contains("A1B2C"));
    QCOMPARE(r.indicesOf("X-Prova").first(), r.indicesOf("Content-Type").first() + 1);
    QVERIFY(r.header("SOAPAction").endsWith("//getCodicePrenotazione\""));
}

void TestSidiClient::failuresGiveClearErrors_data()
{
    QTest::addColumn<SimInjection::Kind>("injection");
    QTest::addColumn<SoapError::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("HTTP 500") << SimInjection::Kind::Http500 << SoapError::Kind::HttpStatus << "HTTP 500";
    QTest::newRow("empty body") << SimInjection::Kind::EmptyBody << SoapError::Kind::EmptyBody << "risposta vuota";
    QTest::newRow("not XML") << SimInjection::Kind::NotXml << SoapError::Kind::NotXml << "non è un messaggio XML";
    QTest::newRow("malformed XML") << SimInjection::Kind::MalformedXml << SoapError::Kind::MalformedXml
                                   << "XML malformato";
    QTest::newRow("slow answer") << SimInjection::Kind::Slow << SoapError::Kind::Timeout << "Tempo di attesa scaduto";
}

void TestSidiClient::failuresGiveClearErrors()
{
    QFETCH(SimInjection::Kind, injection);
    QFETCH(SoapError::Kind, kind);
    QFETCH(QString, text);
    SimInjection inj;
    inj.kind = injection;
    inj.delayMs = 3000;
    inj.times = 1;
    m_https->inject(inj);
    TDokRIOPrenota client;
    client.setReceiveTimeout(400);
    QElapsedTimer clock;
    clock.start();
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), kind);
    QVERIFY2(e.message().contains(text), qPrintable(e.message()));
    QVERIFY(clock.elapsed() < 2500);
    // The simulator's late answer finds the connection gone; the next call works.
    QTest::qWait(injection == SimInjection::Kind::Slow ? 2800 : 0);
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
}

void TestSidiClient::untrustedCertificateRefused()
{
    // The same simulator, but the configuration does not name its certificate.
    SidiConfig config = m_https->config();
    config.setCaFile(QString());
    SidiConfig::setCurrent(config);
    TDokRIOPrenota client;
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Certificate);
    QVERIFY2(e.message().startsWith(QLatin1String("Certificato del server")), qPrintable(e.message()));
    QCOMPARE(m_https->requests().size(), 0);
}

// A CA file another user could replace would let that user's server pass
// for SIDI: it is refused before anything is sent.
void TestSidiClient::certificateFileOthersCouldWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SidiConfig config = m_https->config();
    const QString ca = dir.filePath(QStringLiteral("ca.pem"));
    QVERIFY(QFile::copy(config.caFile(), ca));
    QVERIFY(QFile::setPermissions(ca, QFileDevice::Permissions::fromInt(0x6666)));
    config.setCaFile(ca);
    SidiConfig::setCurrent(config);
    m_https->clearRequests();
    TDokRIOPrenota client;
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Configuration);
    QVERIFY2(e.message().contains(QStringLiteral("Il file dei certificati CA %1 non si usa").arg(ca)),
             qPrintable(e.message()));
    QCOMPARE(m_https->requests().size(), 0);
}

void TestSidiClient::connectionRefused()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    TDokRIOPrenota client;
    client.setURL(QStringLiteral("http://127.0.0.1:%1/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort").arg(port));
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Transport);
    QVERIFY(e.message().contains(QString::number(port)));
}

void TestSidiClient::statusLineWithoutAStatus_data()
{
    QTest::addColumn<QByteArray>("risposta");
    QTest::newRow("negative") << QByteArray("HTTP/1.1 -01 OK\r\n\r\n<x/>");
    QTest::newRow("one digit") << QByteArray("HTTP/1.1 7 OK\r\nContent-Length: 4\r\n\r\n<x/>");
}

// A server whose status line carries no HTTP status is refused as such, not
// read as an answer.
void TestSidiClient::statusLineWithoutAStatus()
{
    QFETCH(QByteArray, risposta);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, &server, [&server, risposta] {
        while (QTcpSocket *c = server.nextPendingConnection()) {
            connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            c->write(risposta);
            c->disconnectFromHost();
        }
    });
    TDokRIOPrenota client;
    client.setURL(QStringLiteral("http://127.0.0.1:%1/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort")
                      .arg(server.serverPort()));
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QCOMPARE(e.kind(), SoapError::Kind::Transport);
    QVERIFY2(e.message().contains(QLatin1String("codice di stato HTTP")), qPrintable(e.message()));
}

void TestSidiClient::proxyChallenge()
{
    TestProxy proxy("proxyuser", "proxypass");
    const quint16 port = proxy.startAndWait();
    const QString url = m_http->baseUrl().toString() + QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort");

    // No handler: the 407 stands.
    {
        TDokRIOPrenota client;
        client.setURL(url);
        client.setProxy(QStringLiteral("127.0.0.1:%1").arg(port));
        const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
        QCOMPARE(e.kind(), SoapError::Kind::ProxyAuthentication);
    }
    // A handler that supplies the stored proxy credentials once.
    for (const QString &password : {QStringLiteral("proxypass"), QStringLiteral("wrong")}) {
        TDokRIOPrenota client;
        client.setURL(url);
        client.setProxy(QStringLiteral("127.0.0.1:%1").arg(port));
        client.setProxyUtente(QStringLiteral("proxyuser"));
        client.setProxyPassword(password);
        int challenges = 0;
        client.setOnProxyAuthentication([&](ProxyChallenge &c) {
            ++challenges;
            if (c.proxyUser == client.ProxyUtente() && c.proxyPassword == client.ProxyPassword())
                return;  // already tried: give up
            c.proxyUser = client.ProxyUtente();
            c.proxyPassword = client.ProxyPassword();
            c.retry = true;
        });
        if (password == QLatin1String("proxypass")) {
            QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
            QCOMPARE(challenges, 1);
        } else {
            const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
            QCOMPARE(e.kind(), SoapError::Kind::ProxyAuthentication);
            QCOMPARE(challenges, 2);
        }
    }
    QVERIFY(proxy.seen().contains("Basic " + QByteArray("proxyuser:proxypass").toBase64()));
}

void TestSidiClient::ambienteProxy(const QMap<QByteArray, QByteArray> &variabili)
{
    for (const char *v : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                          "ALL_PROXY", "NO_PROXY"})
        qunsetenv(v);
    for (auto i = variabili.cbegin(); i != variabili.cend(); ++i)
        qputenv(i.key().constData(), i.value());
}

QString TestSidiClient::bookingUrl() const
{
    return m_http->baseUrl().toString() + QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort");
}

void TestSidiClient::proxyFromEnvironment_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("variabili");  // name=value
    QTest::addColumn<QString>("proxy");           // host:port, "" direct
    QTest::addColumn<QString>("utente");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errore");
    const QString sidi = QStringLiteral("https://ws.sidi.istruzione.it/SSANWSTRS/X");
    QTest::newRow("nessuna variabile") << sidi << QStringList{} << "" << "" << "" << "";
    QTest::newRow("https_proxy") << sidi << QStringList{"https_proxy=http://proxy.scuola.it:3128"}
                                 << "proxy.scuola.it:3128" << "" << "" << "";
    QTest::newRow("HTTPS_PROXY senza schema") << sidi << QStringList{"HTTPS_PROXY=10.0.0.1:8000"} << "10.0.0.1:8000"
                                              << "" << "" << "";
    QTest::newRow("all_proxy dopo https_proxy")
        << sidi << QStringList{"all_proxy=http://tutti:1", "https_proxy=http://sicuro:2"} << "sicuro:2" << "" << ""
        << "";
    QTest::newRow("all_proxy") << sidi << QStringList{"all_proxy=http://tutti:1"} << "tutti:1" << "" << "" << "";
    QTest::newRow("http_proxy non vale per https")
        << sidi << QStringList{"http_proxy=http://solo-http:1"} << "" << "" << "" << "";
    QTest::newRow("http_proxy per http")
        << QStringLiteral("http://wstest.sidi.istruzione.it/X") << QStringList{"http_proxy=http://solo-http:1"}
        << "solo-http:1" << "" << "" << "";
    QTest::newRow("no_proxy il nome") << sidi
                                      << QStringList{"https_proxy=http://p:1", "no_proxy=localhost,ws.sidi.istruzione.it"}
                                      << "" << "" << "" << "";
    QTest::newRow("no_proxy il dominio") << sidi << QStringList{"https_proxy=http://p:1", "NO_PROXY=.istruzione.it"}
                                         << "" << "" << "" << "";
    QTest::newRow("no_proxy altro dominio")
        << sidi << QStringList{"https_proxy=http://p:1", "no_proxy=sidi.istruzione.it.example"} << "p:1" << "" << ""
        << "";
    QTest::newRow("no_proxy con porta") << sidi << QStringList{"https_proxy=http://p:1", "no_proxy=ws.sidi.istruzione.it:443"}
                                        << "" << "" << "" << "";
    QTest::newRow("credenziali codificate")
        << sidi << QStringList{"https_proxy=http://mario%40scuola:p%3A%40%25%20%C3%A8@proxy:3128"} << "proxy:3128"
        << "mario@scuola" << "p:@% è" << "";
    QTest::newRow("credenziali non codificate")
        << sidi << QStringList{"https_proxy=http://mario:p@ss@127.0.0.1:3128"} << "" << "" << ""
        << "Indirizzo del proxy non valido: http://mario@127.0.0.1:3128";
    QTest::newRow("spazio non codificato")
        << sidi << QStringList{"https_proxy=http://mario:due parole@proxy:3128"} << "" << "" << ""
        << "Indirizzo del proxy non valido: http://mario@proxy:3128";
    QTest::newRow("porta fuori intervallo") << sidi << QStringList{"https_proxy=proxy:99999"} << "" << "" << ""
                                            << "Indirizzo del proxy non valido: proxy:99999";
    QTest::newRow("schema sconosciuto") << sidi << QStringList{"https_proxy=ftp://proxy:21"} << "" << "" << ""
                                        << "Indirizzo del proxy non valido: ftp://proxy:21";
}

void TestSidiClient::proxyFromEnvironment()
{
    QFETCH(QString, url);
    QFETCH(QStringList, variabili);
    QFETCH(QString, proxy);
    QFETCH(QString, utente);
    QFETCH(QString, password);
    QFETCH(QString, errore);
    QMap<QByteArray, QByteArray> v;
    for (const QString &nv : variabili)
        v.insert(nv.section(QLatin1Char('='), 0, 0).toUtf8(), nv.section(QLatin1Char('='), 1).toUtf8());
    ambienteProxy(v);
    if (!errore.isEmpty()) {
        const SoapError e = errorOf([&] { ProxySidi::Per(QUrl(url)); });
        QCOMPARE(e.kind(), SoapError::Kind::Configuration);
        QCOMPARE(e.message(), errore);
        return;
    }
    const ProxySidi p = ProxySidi::Per(QUrl(url));
    QCOMPARE(p.diretto() ? QString() : p.descrizione(), proxy);
    QCOMPARE(p.utente, utente);
    QCOMPARE(p.password, password);
    // The credentials go only to the proxy's 407, in the encoding it asks.
    QVERIFY(p.proxy.user().isEmpty() && p.proxy.password().isEmpty());
}

void TestSidiClient::proxyCredentialsEncoded_data()
{
    QTest::addColumn<QString>("utente");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("sfida");
    QTest::addColumn<QByteArray>("attesa");  // user:password bytes the proxy expects
    const QByteArray latin = "Basic realm=\"proxy\"";
    const QByteArray utf8 = "Basic realm=\"proxy\", charset=\"UTF-8\"";
    QTest::newRow("ascii") << "mario" << "segreta" << latin << QByteArray("mario:segreta");
    QTest::newRow("segni, Latin-1") << "mario" << "p:@% è" << latin << QByteArray("mario:p:@% \xe8");
    QTest::newRow("segni, il proxy chiede UTF-8") << "mario" << "p:@% è" << utf8 << QByteArray("mario:p:@% \xc3\xa8");
    QTest::newRow("oltre Latin-1") << "mario" << "łódź" << latin << QString::fromUtf8("mario:łódź").toUtf8();
    QTest::newRow("utente accentato") << "niccolò" << "x" << latin << QByteArray("niccol\xf2:x");
}

void TestSidiClient::proxyCredentialsEncoded()
{
    QFETCH(QString, utente);
    QFETCH(QString, password);
    QFETCH(QByteArray, sfida);
    QFETCH(QByteArray, attesa);
    const qsizetype duepunti = attesa.indexOf(':');
    TestProxy proxy(attesa.left(duepunti), attesa.mid(duepunti + 1), sfida);
    const quint16 port = proxy.startAndWait();
    // One arg() for all: the encoded password holds "%3A".
    ambienteProxy({{"http_proxy", QStringLiteral("http://%1:%2@127.0.0.1:%3")
                                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(utente)),
                                           QString::fromLatin1(QUrl::toPercentEncoding(password)),
                                           QString::number(port))
                                      .toUtf8()}});
    TDokRIOPrenota client;
    client.setURL(bookingUrl());
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
    const QByteArray risposta = "Basic " + attesa.toBase64();
    QCOMPARE(proxy.seen().last(), risposta);
    QCOMPARE(proxy.seen().count(risposta), 1);
}

void TestSidiClient::storedProxyCredentialsAnswerOnce_data()
{
    QTest::addColumn<QString>("password");  // stored; "" for none
    QTest::addColumn<bool>("riuscita");
    QTest::newRow("credenziali giuste") << QStringLiteral("p:@% è") << true;
    QTest::newRow("credenziali rifiutate") << QStringLiteral("sbagliata") << false;
    QTest::newRow("nessuna credenziale") << QString() << false;
}

void TestSidiClient::storedProxyCredentialsAnswerOnce()
{
    QFETCH(QString, password);
    QFETCH(bool, riuscita);
    TestProxy proxy("mario", "p:@% \xe8");
    const quint16 port = proxy.startAndWait();
    ambienteProxy({{"http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8()}});
    QFile::remove(ImpostazioniGateway::FileUtente());
    if (!password.isEmpty()) {
        QString errore;
        QVERIFY2(ImpostazioniGateway::MemorizzaCredenziali({QStringLiteral("mario"), password}, &errore),
                 qPrintable(errore));
    }
    TDokRIOPrenota client;
    client.setURL(bookingUrl());
    if (riuscita) {
        QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
    } else {
        const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
        QCOMPARE(e.kind(), SoapError::Kind::ProxyAuthentication);
        QCOMPARE(e.message(), QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy "
                                             "mancanti o rifiutate"));
        QVERIFY(!e.message().contains(QStringLiteral("sbagliata")));
    }
    // The first request goes without credentials; the stored ones answer the
    // 407 once (after a look at the challenge's charset for "è"), and a
    // second 407 stands.
    const QList<QByteArray> visti = proxy.seen();
    QCOMPARE(visti.first(), QByteArray());
    QCOMPARE(visti.size() - visti.count(QByteArray()), password.isEmpty() ? 0 : 1);
    QCOMPARE(m_http->requests().size(), riuscita ? 1 : 0);
}

void TestSidiClient::proxyFailures_data()
{
    QTest::addColumn<int>("tipo");  // 0 nothing listening, 1 a proxy that drops the call, 2 a bad address
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("proxy spento") << 0 << QStringLiteral("Connessione al proxy rifiutata");
    QTest::newRow("proxy che chiude") << 1 << QStringLiteral("Connessione con il proxy interrotta durante la chiamata");
    QTest::newRow("indirizzo non valido") << 2 << QStringLiteral("Indirizzo del proxy non valido: http://mario@127.0.0.1:");
}

void TestSidiClient::proxyFailures()
{
    QFETCH(int, tipo);
    QFETCH(QString, messaggio);
    quint16 port = 0;
    {
        QTcpServer libero;
        QVERIFY(libero.listen(QHostAddress::LocalHost, 0));
        port = libero.serverPort();
    }
    std::unique_ptr<TestProxy> proxy;
    if (tipo == 1) {
        proxy = std::make_unique<TestProxy>("mario", "x", "Basic realm=\"proxy\"", true);
        port = proxy->startAndWait();
    }
    ambienteProxy({{"http_proxy", (tipo == 2 ? QStringLiteral("http://mario:s3gr@ta@127.0.0.1:%1")
                                             : QStringLiteral("http://127.0.0.1:%1"))
                                      .arg(port)
                                      .toUtf8()}});
    TDokRIOPrenota client;
    client.setURL(bookingUrl());
    QElapsedTimer tempo;
    tempo.start();
    const SoapError e = errorOf([&] { client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")); });
    QVERIFY2(e.message().startsWith(messaggio), qPrintable(e.message()));
    QVERIFY(!e.message().contains(QStringLiteral("s3gr")));
    QVERIFY2(tempo.elapsed() < 10000, qPrintable(QString::number(tempo.elapsed())));
    QCOMPARE(m_http->requests().size(), 0);
}

void TestSidiClient::noProxySendsDirect()
{
    quint16 port = 0;
    {
        QTcpServer libero;
        QVERIFY(libero.listen(QHostAddress::LocalHost, 0));
        port = libero.serverPort();
    }
    // The proxy is down: only a direct connection reaches the simulator.
    ambienteProxy({{"http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8()},
                   {"all_proxy", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8()},
                   {"no_proxy", "localhost,127.0.0.1"}});
    TDokRIOPrenota client;
    client.setURL(bookingUrl());
    QCOMPARE(client.ChiediCodicePrenotazione(kSchool, QStringLiteral("3")), QStringLiteral("A1B2C"));
}

void TestSidiClient::settingsFileWrittenWhole()
{
    const QString file = ImpostazioniGateway::FileUtente();
    QCOMPARE(file, m_dir.filePath(QStringLiteral("config/SidiLink/YbAppDokSrv.ini")));
    QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively();
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[AMBIENTE]\nTipoConnessione=http\n[INTERNET]\nestraiAlunni_RX=30\n[HTTP]\nPROXY_SERVER=proxy.scuola.it\n");
    }
    const QString utente = QStringLiteral("@rossi, mario; \"capo\"=\\ ");
    QString errore;
    QVERIFY2(ImpostazioniGateway::MemorizzaCredenziali({utente, QStringLiteral("p:@% è")}, &errore), qPrintable(errore));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0700);
    // What the file held stays; what was stored reads back as it was given.
    const QSettings ini(file, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("AMBIENTE/TipoConnessione")).toString(), QStringLiteral("http"));
    QCOMPARE(ini.value(QStringLiteral("INTERNET/estraiAlunni_RX")).toString(), QStringLiteral("30"));
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_SERVER")).toString(), QStringLiteral("proxy.scuola.it"));
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_USER_NAME")).toString(), utente);
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_PASSWORD")).toString(), ImpostazioniGateway::Cripta(QStringLiteral("p:@% è")));
    const ImpostazioniGateway::CredenzialiProxy c = ImpostazioniGateway::Credenziali();
    QCOMPARE(c.utente, utente);
    QCOMPARE(c.password, QStringLiteral("p:@% è"));
    // The user's file wins over the system's, key by key.
    const QString sistema = m_dir.filePath(QStringLiteral("xdg/SidiLink/YbAppDokSrv.ini"));
    QDir().mkpath(QFileInfo(sistema).absolutePath());
    {
        QFile f(sistema);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[AMBIENTE]\nTipoConnessione=https\n[Misc]\nLogBufferLen=3\n");
    }
    const QHash<QString, QString> letti = ImpostazioniGateway::Leggi();
    QCOMPARE(letti.value(QStringLiteral("AMBIENTE/TipoConnessione")), QStringLiteral("http"));
    QCOMPARE(letti.value(QStringLiteral("Misc/LogBufferLen")), QStringLiteral("3"));
    // A password the scramble would change is refused, not stored changed.
    QVERIFY(!ImpostazioniGateway::MemorizzaCredenziali({QStringLiteral("mario"), QStringLiteral("zł")}, &errore));
    QVERIFY2(errore.contains(QStringLiteral("\"ł\"")), qPrintable(errore));
    QCOMPARE(ImpostazioniGateway::Credenziali().password, QStringLiteral("p:@% è"));
    QFile::remove(sistema);
}

void TestSidiClient::settingsFileUnwritable()
{
    // A file where the folder should be: no user, root included, can write there.
    const QString cartella = QFileInfo(ImpostazioniGateway::FileUtente()).absolutePath();
    QDir(cartella).removeRecursively();
    {
        QFile f(cartella);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString errore;
    const bool scritto = ImpostazioniGateway::MemorizzaCredenziali({QStringLiteral("mario"), QStringLiteral("x")}, &errore);
    QFile::remove(cartella);
    QVERIFY(!scritto);
    QVERIFY2(errore.startsWith(QStringLiteral("Impossibile salvare le impostazioni nel file ")
                               + ImpostazioniGateway::FileUtente() + QStringLiteral(": ")),
             qPrintable(errore));
}

QTEST_GUILESS_MAIN(TestSidiClient)
#include "test_sidi_client.moc"
