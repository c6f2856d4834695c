// Configuration, proxy password scrambling, log files and the gateway's SOAP
// client against the simulator over real HTTP(S).
#include "../CartellaPrivataDiProva.h"
#include "SimulatoreInProcesso.h"
#include "TDokRIOUtility.h"
#include "TNefConfig.h"
#include "TNefDati.h"
#include "TNefLog.h"
#include "TNefProxyConfig.h"
#include "TestProxy.h"
#include "ModoFile.h"

#include <SidiConfig.h>
#include <SidiSimulator.h>
#include <SoapError.h>
#include <Table.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <exception>


// Exercises the gateway's configuration file, proxy password scrambling, log files and the
// TDokRIOUtility SOAP client against an in-process SIDI simulator reached over real HTTP(S).
// initTestCase starts one simulator for the whole run, with an extra user and booking code, and
// keeps its temp folder and ini path. init then rewrites the ini as empty and clears the
// simulator's recorded requests before every test, so each test sees only its own settings and its
// own requests. Most client tests go through chiama, which builds a one-row input for a school and
// calls leggiModalitaOperativaScuola. They then inspect the result, the output table, the recorded
// requests, the log or the dump files.
class TestGatewayServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleRefusesLowerCase();
    void proxyCredentialsSaved();
    void testEnvironment_data();
    void testEnvironment();
    void receiveTimeout_data();
    void receiveTimeout();
    void logSizeRule_data();
    void logSizeRule();
    void logFlushesEveryBufferLength();
    void logIsPrivate();
    void schoolModeEndToEnd();
    void credentialsHeader_data();
    void credentialsHeader();
    void dumpsKeepOnlyTheLastCall();
    void businessFailurePassesThrough();
    void proxyChallengeAnsweredOnce_data();
    void proxyChallengeAnsweredOnce();
    void inputColumns_data();
    void inputColumns();

private:
    void scriviIni(const QString &testo);
    QString leggi(const QString &file);
    dataset::Table input(const QString &scuola);
    // One call of the utility client for the school, its output row in out.
    sidi::Value chiama(const QString &scuola, dataset::Table &out, TNefLog *log = nullptr,
                       const QString &utente = QStringLiteral("demo"),
                       const QString &password = QStringLiteral("demo"));

    QTemporaryDir m_dir;
    QString m_tmp;
    QString m_ini;
    std::unique_ptr<sidisim::SidiSimulator> m_sim;
};

// The extra user "Società"/"pàss" serves the non-ASCII credentials row, and booking code A1B2C for
// RMIC81200X is what schoolModeEndToEnd expects back. The simulator is moved into the member so it
// outlives the local ambiente.
void TestGatewayServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    sidisim::SimFixture fixture = sidisim::SimFixture::defaults();
    fixture.users.insert(QStringLiteral("Società"), QStringLiteral("pàss"));
    fixture.bookingCodes.insert(QStringLiteral("RMIC81200X"), QStringLiteral("A1B2C"));
    SimulatoreInProcesso ambiente;
    ambiente.avvia(m_dir.path(), fixture);
    m_tmp = ambiente.tmp;
    m_ini = ambiente.ini;
    m_sim = std::move(ambiente.sim);
}

void TestGatewayServices::init()
{
    scriviIni(QString());
    m_sim->clearRequests();
}

// Writes the ini as owner-only read/write, since receiveTimeout shows a file writable by everyone
// is not trusted. It then closes the proxy data and syncs the shared TNefConfig, so the next read
// sees this text and not values cached by an earlier test.
void TestGatewayServices::scriviIni(const QString &testo)
{
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo.toUtf8());
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    TNefConfig::Config().CloseProxyData();
    TNefConfig::Config().sync();
}

// Returns an empty string for a missing file, so a log that was never flushed counts as zero
// lines.
QString TestGatewayServices::leggi(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

dataset::Table TestGatewayServices::input(const QString &scuola)
{
    dataset::Table t;
    t.addField(QStringLiteral("ANNOSCOLASTICO"), dataset::FieldType::String, 4);
    t.addField(QStringLiteral("codiceDeboleScuola"), dataset::FieldType::String, 10);
    t.append({QStringLiteral("2021"), scuola});
    return t;
}

// out is replaced by a fresh TNefDati::CreateOutput(1) table before each call, so rows from an
// earlier call never carry over.
sidi::Value TestGatewayServices::chiama(const QString &scuola, dataset::Table &out, TNefLog *log,
                                       const QString &utente, const QString &password)
{
    TDokRIOUtility client(log, nullptr);
    client.setUtente(utente);
    client.setPassword(password);
    dataset::Table in = input(scuola);
    out = TNefDati::CreateOutput(1);
    return client.leggiModalitaOperativaScuola(in, out);
}

// The last row holds the 255 characters with codes 1 to 255, so every value a single byte can
// carry is round-tripped.
void TestGatewayServices::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("vuota") << QString();
    QTest::newRow("semplice") << QStringLiteral("proxypass");
    QTest::newRow("accenti") << QStringLiteral("pàssWörd€").left(8);
    QString tutti;
    for (int c = 1; c < 256; ++c)
        tutti += QChar(c);
    QTest::newRow("ogni carattere sotto 256") << tutti;
}

void TestGatewayServices::scrambleRoundTrip()
{
    QFETCH(QString, password);
    const QString cifrato = TNefProxyConfig::Cripta(password);
    // Each character becomes two uppercase hex digits, e.g. "proxypass" with 9 characters gives 18
    // digits, and the empty password gives an empty string.
    QCOMPARE(cifrato.size(), password.size() * 2);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(cifrato).hasMatch());
    QCOMPARE(TNefProxyConfig::Decripta(cifrato), password);
    // A final odd digit is ignored.
    QCOMPARE(TNefProxyConfig::Decripta(cifrato + QLatin1Char('7')), password);
}

void TestGatewayServices::scrambleRefusesLowerCase()
{
    const QString cifrato = TNefProxyConfig::Cripta(QStringLiteral("segreto"));
    // The text must contain a letter digit, otherwise toLower would leave it unchanged and the
    // refusal could not be seen.
    QVERIFY(cifrato.contains(QRegularExpression(QStringLiteral("[A-F]"))));
    try {
        TNefProxyConfig::Decripta(cifrato.toLower());
        QFAIL("accettato");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Assertion failure"));
    }
    // The reading of the proxy data fails the same way.
    scriviIni(QStringLiteral("[HTTP]\nPROXY_USER_NAME=u\nPROXY_PASSWORD=%1\n").arg(cifrato.toLower()));
    // The same refusal surfaces as an exception from ProxyPassword; CloseProxyData afterwards
    // drops the half-read state before the next test.
    QVERIFY_THROWS_EXCEPTION(std::exception, TNefConfig::Config().ProxyPassword());
    TNefConfig::Config().CloseProxyData();
}

// Setting the user and password and then CloseProxyData writes them into [HTTP] without losing the
// server key already there. The password is stored scrambled and read back plain, and an empty
// password is stored empty.
void TestGatewayServices::proxyCredentialsSaved()
{
    scriviIni(QStringLiteral("[HTTP]\nPROXY_SERVER=proxy.scuola.it\nPROXY_PORT=3128\n"));
    TNefConfig &c = TNefConfig::Config();
    c.setProxyUtente(QStringLiteral("mario"));
    c.setProxyPassword(QStringLiteral("s3greto"));
    c.CloseProxyData();
    QSettings ini(m_ini, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_SERVER")).toString(), QStringLiteral("proxy.scuola.it"));
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_USER_NAME")).toString(), QStringLiteral("mario"));
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_PASSWORD")).toString(), TNefProxyConfig::Cripta(QStringLiteral("s3greto")));
    QCOMPARE(c.ProxyPassword(), QStringLiteral("s3greto"));
    c.setProxyPassword(QString());
    c.CloseProxyData();
    QCOMPARE(QSettings(m_ini, QSettings::IniFormat).value(QStringLiteral("HTTP/PROXY_PASSWORD")).toString(), QString());
}

// Only a lowercase "http" selects the test address. A missing key, uppercase "HTTP" or "https" all
// keep production. The expected test address carries port 8443 even though it was configured
// without one.
void TestGatewayServices::testEnvironment_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("indirizzo");
    const QString servizio = QStringLiteral("/SSANWSTRS/UtilitySidiWSTrsSoapHttpPort");
    QTest::newRow("nessuna chiave") << "" << "https://ws.sidi.example:8443" + servizio;
    QTest::newRow("HTTP maiuscolo") << "[AMBIENTE]\nTipoConnessione=HTTP\n" << "https://ws.sidi.example:8443" + servizio;
    QTest::newRow("https") << "[AMBIENTE]\nTipoConnessione=https\n" << "https://ws.sidi.example:8443" + servizio;
    QTest::newRow("http") << "[AMBIENTE]\nTipoConnessione=http\n" << "http://wstest.sidi.example:8443" + servizio;
}

void TestGatewayServices::testEnvironment()
{
    QFETCH(QString, ini);
    QFETCH(QString, indirizzo);
    scriviIni(ini);
    const sidi::SidiConfig prima = sidi::SidiConfig::current();
    sidi::SidiConfig c;
    c.setProduzione(QStringLiteral("https://ws.sidi.example:8443"));
    c.setTest(QStringLiteral("http://wstest.sidi.example"));
    sidi::SidiConfig::setCurrent(c);
    TDokRIOUtility client(nullptr, nullptr);
    client.ImpostaIndirizzo();
    // The global config is restored before the comparison, because a failing QCOMPARE returns at
    // once and would otherwise leave it changed for later tests.
    sidi::SidiConfig::setCurrent(prima);
    QCOMPARE(client.URL(), indirizzo);
}

// The ini value is in seconds, so 30 gives 30000 ms. A key for another method, a value that is not
// a number, or a file anyone can write all fall back to the 120000 passed as the default.
void TestGatewayServices::receiveTimeout_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("diTutti"); // the file can be written by every user
    QTest::addColumn<int>("ms");
    QTest::newRow("configurato") << "[INTERNET]\nleggiModalitaOperativaScuola_RX=30\n" << false << 30000;
    QTest::newRow("altro metodo") << "[INTERNET]\nricercaAlunno_RX=30\n" << false << 120000;
    QTest::newRow("non un numero") << "[INTERNET]\nleggiModalitaOperativaScuola_RX=trenta\n" << false << 120000;
    // Another user's settings are not taken for the user's own.
    QTest::newRow("file scrivibile da tutti") << "[INTERNET]\nleggiModalitaOperativaScuola_RX=30\n" << true << 120000;
}

void TestGatewayServices::receiveTimeout()
{
    QFETCH(QString, ini);
    QFETCH(bool, diTutti);
    QFETCH(int, ms);
    scriviIni(ini);
    if (diTutti)
        QVERIFY(QFile::setPermissions(m_ini, QFileDevice::Permissions::fromInt(0x6666)));
    QCOMPARE(TNefConfig::Config().TimeOutRx(QStringLiteral("leggiModalitaOperativaScuola"), 120000), ms);
    TNefLog log;
    log.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    dataset::Table out;
    chiama(QStringLiteral("RMIC81200X"), out, &log);
    log.Close();
    // The client must log the same timeout it uses, so the log line is checked against the
    // expected milliseconds.
    QVERIFY(leggi(log.NomeFile()).contains(
        QStringLiteral(": leggiModalitaOperativaScuola: Timeout ricezione = %1 msec\n").arg(ms)));
}

// A log of 999999 bytes is kept and the new lines are appended after it. At exactly 1000000 the
// file is started over, so it no longer begins with the x padding and does not grow past its old
// size.
void TestGatewayServices::logSizeRule_data()
{
    QTest::addColumn<qint64>("dimensione");
    QTest::addColumn<bool>("aggiunto");
    QTest::newRow("un byte sotto il limite") << qint64(999999) << true;
    QTest::newRow("al limite") << qint64(1000000) << false;
}

void TestGatewayServices::logSizeRule()
{
    QFETCH(qint64, dimensione);
    QFETCH(bool, aggiunto);
    const QString file = TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv.log");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(dimensione, 'x'));
    }
    TNefLog log;
    log.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    log.ScriviEnd();
    log.Close();
    const QByteArray dopo = leggi(file).toUtf8();
    QVERIFY(dopo.contains("START APPLICATION"));
    QCOMPARE(dopo.startsWith("xxxx"), aggiunto);
    QCOMPARE(dopo.size() > dimensione, aggiunto);
}

void TestGatewayServices::logFlushesEveryBufferLength()
{
    scriviIni(QStringLiteral("[Misc]\nLogBufferLen=10\n"));
    const QString file = TNefLog::GetTempPath() + QStringLiteral("YbAppDownload.log");
    QFile::remove(file);
    auto righeSulDisco = [&] { return leggi(file).count(QLatin1Char('\n')); };
    TNefLog log;
    log.ScriviStart(QStringLiteral("YbAppDownload.log"));  // three lines
    for (int i = 0; i < 7; ++i)
        log.ScriviLog(QStringLiteral("riga %1").arg(i));
    QCOMPARE(righeSulDisco(), 0);  // ten lines written, none flushed yet
    log.ScriviLog(QStringLiteral("undicesima"));
    QCOMPARE(righeSulDisco(), 10);  // flushed just before the 11th
    for (int i = 0; i < 10; ++i)
        log.ScriviLog(QStringLiteral("altra %1").arg(i));
    QCOMPARE(righeSulDisco(), 10);
    log.ScriviLog(QStringLiteral("ventiduesima"));
    QCOMPARE(righeSulDisco(), 21);
    log.Close();
    const QStringList righe = leggi(file).split(QLatin1Char('\n'));
    // The first line written by ScriviStart is a bare "dd-mm-yyyy hh.mm.ss: " stamp with no text
    // after it.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d\\.\\d\\d\\.\\d\\d: $")).match(righe[0]).hasMatch());
    QVERIFY(righe[1].endsWith(QStringLiteral(": ------------------ START APPLICATION ------------------")));
}

void TestGatewayServices::logIsPrivate()
{
    const QString file = TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv.log");
    QFile::remove(file);
    TNefLog log;
    log.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    QVERIFY(log.Active());
    // A new log file gets mode 0600 regardless of the umask in force.
    QCOMPARE(modoFile(file), 0600);
    log.Close();
    // A link planted in its place is not followed.
    QFile::remove(file);
    const QString bersaglio = m_dir.filePath(QStringLiteral("bersaglio"));
    // The link's target does not exist, so the check below shows that opening the log neither
    // followed the link nor created the target.
    QVERIFY(QFile::link(bersaglio, file));
    TNefLog altro;
    altro.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    QVERIFY(!altro.Active());
    QVERIFY(!QFileInfo::exists(bersaglio));
    QFile::remove(file);
}

// One call for RMIC81200X must return esito 1 and fill the single output row from the fixture. It
// must also send exactly one request, whose SOAPAction is the quoted namespace plus the operation
// name. The log must show the client and flow names.
void TestGatewayServices::schoolModeEndToEnd()
{
    TNefLog log;
    log.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    dataset::Table out;
    const sidi::Value esito = chiama(QStringLiteral("RMIC81200X"), out, &log);
    QCOMPARE(esito.get(u"esito").toInt(), 1);
    QCOMPARE(out.recordCount(), 1);
    out.first();
    QCOMPARE(out.asString(QStringLiteral("codicePrenotazione")), QStringLiteral("A1B2C"));
    QCOMPARE(out.value(QStringLiteral("dataSceltaModalita")).toDate(), QDate(2021, 9, 1));
    QCOMPARE(out.value(QStringLiteral("gestioneSidi")).toInt(), 1);
    QCOMPARE(out.value(QStringLiteral("gestioneTrasmissione")).toInt(), 1);

    const auto richieste = m_sim->requests();
    QCOMPARE(richieste.size(), 1);
    const QByteArray corpo = richieste[0].body;
    const QString ns = m_sim->namespaceOf(QStringLiteral("UtilitySidiWSTrs"));
    QCOMPARE(richieste[0].header("SOAPAction"), '"' + (ns + QStringLiteral("/leggiModalitaOperativaScuola")).toUtf8() + '"');
    // The flow code may be sent with or without an xsi:type attribute, so either form is accepted.
    QVERIFY(corpo.contains("<codFlusso xsi:type=\"xsd:string\">A6</codFlusso>") || corpo.contains(">A6</codFlusso>"));
    QVERIFY(corpo.contains(">NORV</fornitore>"));
    QVERIFY(corpo.contains(">20121007</versioneSw>"));
    QVERIFY(corpo.contains("codicedDeboleScuola"));
    log.Close();
    QVERIFY(leggi(log.NomeFile()).contains(QStringLiteral("-- TDokRIOUtility\n")));
    QVERIFY(leggi(log.NomeFile()).contains(QStringLiteral(" Flusso : 'A6'\n")));
}

void TestGatewayServices::credentialsHeader_data()
{
    QTest::addColumn<QString>("utente");
    QTest::addColumn<QString>("password");
    QTest::newRow("vuote") << QString() << QString();
    QTest::newRow("non ASCII") << QStringLiteral("Società") << QStringLiteral("pàss");
}

// Empty credentials are rejected by the simulator as an Authentication error, while the non-ASCII
// pair exists in the fixture and succeeds. In both cases the first request must carry exactly one
// Authorization header, holding "Basic " and the base64 of the UTF-8 text "user:password".
void TestGatewayServices::credentialsHeader()
{
    QFETCH(QString, utente);
    QFETCH(QString, password);
    dataset::Table out;
    try {
        chiama(QStringLiteral("RMIC81200X"), out, nullptr, utente, password);
    } catch (const sidi::SoapError &e) {
        QCOMPARE(e.kind(), sidi::SoapError::Kind::Authentication);  // no such SIDI user
        QVERIFY(utente.isEmpty());
    }
    const auto richieste = m_sim->requests();
    QVERIFY(!richieste.isEmpty());
    QCOMPARE(richieste[0].indicesOf("Authorization").size(), 1);
    QCOMPARE(richieste[0].header("AUTHORIZATION"), "Basic " + (utente + QLatin1Char(':') + password).toUtf8().toBase64());
}

// Two calls are made for different schools. The request and response dumps must then hold only the
// second call, match its request body byte for byte, and have mode 0600.
void TestGatewayServices::dumpsKeepOnlyTheLastCall()
{
    for (const QString &scuola : {QStringLiteral("RMIC81200X"), QStringLiteral("MIEE00100Q")}) {
        dataset::Table out;
        chiama(scuola, out);
    }
    const QString richiesta = TDokWSRIO::FileRichiesta(QStringLiteral("leggiModalitaOperativaScuola"));
    const QString risposta = TDokWSRIO::FileRisposta(QStringLiteral("leggiModalitaOperativaScuola"));
    QCOMPARE(richiesta, cartellaPrivataDiProva(m_tmp)
                            + QStringLiteral("/YbAppDokSrv_leggiModalitaOperativaScuola_SOAPRequest.xml"));
    QCOMPARE(leggi(richiesta).toUtf8(), m_sim->requests().last().body);
    QVERIFY(!leggi(richiesta).contains(QStringLiteral("RMIC81200X")));
    QVERIFY(leggi(risposta).contains(QStringLiteral("MIEE00100Q")));
    QVERIFY(!leggi(risposta).contains(QStringLiteral("RMIC81200X")));
    for (const QString &f : {richiesta, risposta})
        QCOMPARE(modoFile(f), 0600);
}

// A refusal by the service is returned as a value with esito 0 and its error and message lists,
// not thrown.
void TestGatewayServices::businessFailurePassesThrough()
{
    dataset::Table out;
    const sidi::Value esito = chiama(QStringLiteral("ERRORE0001"), out);
    QCOMPARE(esito.get(u"esito").toInt(), 0);
    QCOMPARE(esito.get(u"listaErrori").size(), 2);
    QCOMPARE(esito.get(u"listaMessaggi").size(), 1);
    // One row whatever the outcome.
    QCOMPARE(out.recordCount(), 1);

    // The simulator says no on request, for any school, shaped as the
    // operation's own answer.
    sidisim::SimInjection no;
    no.kind = sidisim::SimInjection::Kind::Business;
    no.text = QStringLiteral("Scuola in riorganizzazione");
    no.operation = QStringLiteral("leggiModalitaOperativaScuola");
    // With times set to 1, only the next call is refused, so the third call below succeeds again.
    no.times = 1;
    m_sim->inject(no);
    dataset::Table out2;
    const sidi::Value rifiuto = chiama(QStringLiteral("RMIC81200X"), out2);
    QCOMPARE(rifiuto.get(u"esito").toInt(), 0);
    QCOMPARE(rifiuto.get(u"listaErrori").size(), 1);
    QCOMPARE(rifiuto.get(u"listaErrori").item(0).get(u"descr").toString(), no.text);
    QCOMPARE(rifiuto.get(u"listaMessaggi").size(), 1);
    dataset::Table out3;
    QCOMPARE(chiama(QStringLiteral("RMIC81200X"), out3).get(u"esito").toInt(), 1);
}

void TestGatewayServices::proxyChallengeAnsweredOnce_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("riuscita");
    QTest::newRow("credenziali giuste") << "proxypass" << true;
    QTest::newRow("credenziali rifiutate") << "sbagliata" << false;
}

// A plain simulator is started here so that requests go through the proxy named by http_proxy,
// which demands "proxyuser"/"proxypass". The stored password is either right or wrong. A wrong one
// must end in a ProxyAuthentication error rather than a loop of retries.
void TestGatewayServices::proxyChallengeAnsweredOnce()
{
    QFETCH(QString, password);
    QFETCH(bool, riuscita);
    sidisim::SidiSimulator http;
    http.start({});
    const sidi::SidiConfig prima = sidi::SidiConfig::current();
    sidi::SidiConfig::setCurrent(http.config());
    TestProxy proxy("proxyuser", "proxypass");
    const quint16 porta = proxy.startAndWait();
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(porta).toLatin1());
    scriviIni(QStringLiteral("[HTTP]\nPROXY_USER_NAME=proxyuser\nPROXY_PASSWORD=%1\n").arg(TNefProxyConfig::Cripta(password)));

    dataset::Table out;
    bool riuscito = false;
    try {
        chiama(QStringLiteral("RMIC81200X"), out);
        riuscito = true;
    } catch (const sidi::SoapError &e) {
        QCOMPARE(e.kind(), sidi::SoapError::Kind::ProxyAuthentication);
    }
    // The environment and global config are restored before any comparison, so a failure does not
    // leak the proxy into later tests.
    qunsetenv("http_proxy");
    sidi::SidiConfig::setCurrent(prima);
    QCOMPARE(riuscito, riuscita);
    // The first challenge is answered with the stored credentials; a second
    // one finds them in place and stands.
    const QByteArray attese = "Basic " + ("proxyuser:" + password.toUtf8()).toBase64();
    QCOMPARE(proxy.seen(), (QList<QByteArray>{QByteArray(), attese}));
}

void TestGatewayServices::inputColumns_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("data");    // what is sent for a date column
    QTest::addColumn<QString>("errore");  // empty: accepted
    using dataset::FieldType;
    QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2010, 5, 3)) << "20100503" << "";
    QTest::newRow("Null date") << int(FieldType::Date) << QVariant() << "" << "";
    QTest::newRow("text dd/mm/yyyy") << int(FieldType::String) << QVariant("03/05/2010") << "20100503" << "";
    QTest::newRow("text yyyymmdd") << int(FieldType::String) << QVariant("20100503") << "20100503" << "";
    QTest::newRow("empty text") << int(FieldType::String) << QVariant(" ") << "" << "";
    QTest::newRow("text no date") << int(FieldType::String) << QVariant("2010-05-03") << ""
                                  << "Il campo 'DataNascita' non contiene una data valida: \"2010-05-03\"";
    QTest::newRow("day that does not exist") << int(FieldType::String) << QVariant("31/02/2010") << ""
                                             << "Il campo 'DataNascita' non contiene una data valida: \"31/02/2010\"";
    QTest::newRow("number") << int(FieldType::Integer) << QVariant(20100503) << ""
                            << "Il campo 'DataNascita' è di tipo numerico, non di tipo data";
}

// The table has a row with a null date followed by the row under test, and the cursor is left on
// the first row. The date column is named in a different case from the table's own, and the error
// texts checked name the column as the table spells it.
void TestGatewayServices::inputColumns()
{
    QFETCH(int, tipo);
    QFETCH(QVariant, valore);
    QFETCH(QString, data);
    QFETCH(QString, errore);
    dataset::Table t;
    t.addField(QStringLiteral("Cognome"), dataset::FieldType::String, 30);
    t.addField(QStringLiteral("DataNascita"), dataset::FieldType(tipo), 10);
    t.addField(QStringLiteral("Iscritto"), dataset::FieldType::Boolean);
    t.append({QStringLiteral("ROSSI"), QVariant()});
    t.append({QStringLiteral("BIANCHI"), valore});
    t.first();
    // Columns are found without regard to case; a bad date on any row stops
    // the operation before its first call, the cursor where it was.
    QString visto;
    try {
        TDokWSRIO::VerificaInput(t, {QStringLiteral("COGNOME")}, {QStringLiteral("datanascita")});
    } catch (const std::exception &e) {
        visto = QString::fromUtf8(e.what());
    }
    QCOMPARE(visto, errore);
    // Whether it passes or throws, VerificaInput must leave the cursor on record 1.
    QCOMPARE(t.recNo(), 1);
    if (errore.isEmpty()) {
        t.next();
        // An accepted date is sent as yyyymmdd. For example, "03/05/2010" and QDate(2010, 5, 3)
        // both give "20100503", while a null date or blank text gives an empty string.
        QCOMPARE(TDokWSRIO::Data(t, QStringLiteral("DATANASCITA")), data);
    }
    // Missing columns and columns that have no text form are named.
    const std::pair<QString, QString> rifiutate[] = {
        {QStringLiteral("CodFiscale"), QStringLiteral("Campo 'CodFiscale' non trovato")},
        {QStringLiteral("Iscritto"), QStringLiteral("Il campo 'Iscritto' è di tipo vero/falso, non di tipo testo")},
    };
    for (const auto &[colonna, testo] : rifiutate) {
        try {
            // These calls name only text columns, so a missing column or a boolean one must be
            // reported by name in the exception text.
            TDokWSRIO::VerificaInput(t, {QStringLiteral("Cognome"), colonna});
            QFAIL("accepted");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), testo);
        }
    }
}

QTEST_GUILESS_MAIN(TestGatewayServices)
#include "test_gateway_services.moc"
