// The gateway object over real D-Bus between processes, against sidisim over
// HTTPS: the call's steps and their order, the message list, refused input,
// a server killed mid-call, and doksrv-call as a script runs it.
#include "../TinyProxy.h"
#include "GatewayProcessi.h"
#include "ModoFile.h"

#include <DokWS.h>
#include <DokWSErrore.h>
#include <TNefProxyConfig.h>
#include <Table.h>

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUrl>

#include <QScopeGuard>

#include <csignal>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>


// Drives the gateway end to end through DokWS objects and the doksrv-call and dokpacket programs.
// Every test shares one installed gateway and one simulator, so log files, the request counter and
// the gateway ini carry over from test to test. For that reason tests note the simulator's request
// count before acting and compare it after. They search the logs with lastIndexOf for a user or
// operation code unique to the test. They reset the ini when they are done.
class TestGatewayObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageListIsNullBeforeAnyCall();
    void schoolModeOverHttps();
    void refusedBeforeAnySidiCall_data();
    void refusedBeforeAnySidiCall();
    void businessFailureKeepsOrderAndOutcome();
    void badPacketsLeaveTheServerServing_data();
    void badPacketsLeaveTheServerServing();
    void downloadRefusesUnknownCodes();
    void downloadMessageList();
    void doksrvCallDownloads();
    void killedServerFailsTheCallQuickly();
    void sidiTimeoutHolds_data();
    void sidiTimeoutHolds();
    void debianProxyDemandsBasicAuth_data();
    void debianProxyDemandsBasicAuth();
    void schoolProxyOverHttps_data();
    void schoolProxyOverHttps();
    void proxyKilledMidCall();
    void proxyCredentialsCommand_data();
    void proxyCredentialsCommand();
    void doksrvCallReturnsThePacket();
    void doksrvCallFailures_data();
    void doksrvCallFailures();
    void doksrvCallDiscoPieno();

private:
    // Builds options for the shared simulator: the gateway's program and an environment built from
    // the simulator's ini. Tests that need a slow or plain simulator replace ambiente with one
    // built from that simulator's ini.
    DokWS::Opzioni opzioni() const;
    // An object with the simulator's demo credentials.
    std::unique_ptr<DokWS> oggettoDemo(const DokWS::Opzioni &o) const;
    // Builds a one-row table and returns it as a packet. For example, ("2021", "RMIC81200X") gives
    // the columns annoScolastico (size 4) and codiceDeboleScuola (size 10) and the row {2021,
    // RMIC81200X}. With conAnno false the year column is never added and anno is ignored, so the
    // row holds only the school code.
    static QByteArray pacchetto(const QString &anno, const QString &scuola, bool conAnno = true);
    // Runs doksrv-call with the shared simulator's environment and returns its exit code. It
    // returns -1 if the program did not finish within 60 s or did not exit normally. On a timeout,
    // out and err are left untouched.
    int eseguiCall(const QStringList &argomenti, QByteArray *out = nullptr, QByteArray *err = nullptr);

    // Shared installation: program paths, the log folder, the ini, and the scratch files created
    // with file().
    GatewayInstallato m_gw;
    // Shared simulator started once in initTestCase; its richieste() count grows across every
    // test.
    Simulatore m_sim;
};

void TestGatewayObject::initTestCase()
{
    // The simulator runs inside the gateway's folder and serves answers from the download fixture
    // in the source tree, located through SIDILINK_SOURCE_DIR.
    QVERIFY(m_sim.avvia(m_gw.cartella(), {QStringLiteral("--fixture"),
                                          qEnvironmentVariable("SIDILINK_SOURCE_DIR")
                                              + QStringLiteral("/tests/fixtures/gateway/download.json")}));
    // Password file that the doksrv-call tests pass to --password-file.
    QFile pw(m_gw.file(QStringLiteral("password")));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    // Only the first line, "demo", is the password; the second line checks that the programs read
    // no further than the first.
    pw.write("demo\nrighe seguenti ignorate\n");
}

DokWS::Opzioni TestGatewayObject::opzioni() const
{
    DokWS::Opzioni o;
    o.programma = m_gw.programma();
    o.ambiente = m_gw.ambiente(m_sim.ini());
    return o;
}

std::unique_ptr<DokWS> TestGatewayObject::oggettoDemo(const DokWS::Opzioni &o) const
{
    // Each object is configured with these options, so its environment selects which simulator and
    // proxy it talks to.
    auto oggetto = std::make_unique<DokWS>(o);
    oggetto->setUtente(QStringLiteral("demo"));
    oggetto->setPassword(QStringLiteral("demo"));
    return oggetto;
}

QByteArray TestGatewayObject::pacchetto(const QString &anno, const QString &scuola, bool conAnno)
{
    dataset::Table t;
    if (conAnno)
        t.addField(QStringLiteral("annoScolastico"), dataset::FieldType::String, 4);
    t.addField(QStringLiteral("codiceDeboleScuola"), dataset::FieldType::String, 10);
    t.append(conAnno ? QVariantList{anno, scuola} : QVariantList{scuola});
    return t.toPacket();
}

void TestGatewayObject::messageListIsNullBeforeAnyCall()
{
    // A fresh object has made no call, so its message list is an empty byte array rather than an
    // empty packet.
    DokWS o(opzioni());
    QVERIFY(o.ListaMessaggi().isEmpty());
    // A non-ASCII user name must read back unchanged.
    o.setUtente(QStringLiteral("démo"));
    QCOMPARE(o.Utente(), QStringLiteral("démo"));
}

void TestGatewayObject::schoolModeOverHttps()
{
    const auto oggetto = oggettoDemo(opzioni());
    DokWS &o = *oggetto;
    QByteArray out;
    // Operation 1 returns 1 on success and fills out with a table packet for the same school.
    QCOMPARE(o.Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out), 1);
    const dataset::Table t = dataset::Table::fromPacket(out);
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.asString(QStringLiteral("codiceDeboleScuola")), QStringLiteral("RMIC81200X"));
    // Only the length of the booking code is checked; its value comes from the simulator.
    QCOMPARE(t.asString(QStringLiteral("codicePrenotazione")).size(), 5);
    QCOMPARE(t.value(QStringLiteral("dataSceltaModalita")).toDate(), QDate(2021, 9, 1));
    // After the call the message list exists, without rows.
    const QByteArray messaggi = o.ListaMessaggi();
    // Unlike before any call, the list is now a real packet, even though it has no rows.
    QVERIFY(!messaggi.isEmpty());
    QCOMPARE(dataset::Table::fromPacket(messaggi).recordCount(), 0);

    const QString log = m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log"));
    QVERIFY(log.contains(QStringLiteral("Utente = demo; Codice Operazione= 1\n")));
    QVERIFY(log.contains(QStringLiteral("--  Risultato = 1\n")));
    // The log file is readable and writable by its owner only.
    QCOMPARE(modoFile(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log")), 0600);
    // Logs and dumps live in a folder no other user can read or plant files in.
    QCOMPARE(modoFile(m_gw.cartellaLog()), 0700);
    // The SOAP request of the operation is dumped into the same private folder.
    QVERIFY(QFileInfo::exists(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv_leggiModalitaOperativaScuola_SOAPRequest.xml")));
}

void TestGatewayObject::refusedBeforeAnySidiCall_data()
{
    // Each row gives the operation code, the input packet, and the exact message the DokWSErrore
    // must carry.
    QTest::addColumn<int>("oper");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("errore");
    const QByteArray buono = pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X"));
    // A year other than 2021 is refused before the operation code is examined.
    QTest::newRow("anno 2022") << 1 << pacchetto(QStringLiteral("2022"), QStringLiteral("RMIC81200X"))
                               << "Anno scolastico non gestito";
    // With operation 0, which is unknown, a 2022 year still yields the year error, so the year is
    // checked first.
    QTest::newRow("anno prima dell'operazione") << 0 << pacchetto(QStringLiteral("2022"), QStringLiteral("X"))
                                                << "Anno scolastico non gestito";
    // Without a year column, operation 0 falls through to the unknown-operation error.
    QTest::newRow("0 senza anno") << 0 << pacchetto(QString(), QStringLiteral("X"), false) << "Operazione sconusciuta";
    dataset::Table vuoto;
    // Columns but no rows; the names are capitalised here, unlike the packets from pacchetto().
    for (const char *c : {"AnnoScolastico", "CodiceDeboleScuola", "CodFiscale"})
        vuoto.addField(QString::fromLatin1(c), dataset::FieldType::String, 16);
    QTest::newRow("9 senza righe") << 9 << vuoto.toPacket()
                                   << "Il pacchetto di input non contiene righe: indicare una riga con i dati "
                                      "dell'operazione.";
    QTest::newRow("0") << 0 << buono << "Operazione sconusciuta";
    QTest::newRow("14") << 14 << buono << "Operazione sconusciuta";
    // Operation 2 needs columns that the school/year packet lacks; the first one missing is named
    // in the error.
    QTest::newRow("2 senza le colonne dell'indirizzo") << 2 << buono << "Campo 'CodCorsoSIDI' non trovato";
    dataset::Table sede;
    for (const char *c : {"annoScolastico", "codiceDeboleScuola", "codiceSedeSidi", "descr", "indirizzo",
                          "codComuneSidi", "fax", "cap", "telefono", "dataInizioValidita", "dataFineValidita"})
        sede.addField(QString::fromLatin1(c), dataset::FieldType::String, 50);
    // All fields are strings and dataFineValidita is empty; the row is refused on
    // dataInizioValidita with its text quoted.
    sede.append({"2021", "RMIC81200X", "", "Plesso Est", "Via Po 3", "H501", "", "00100", "06333", "2020-09-01", ""});
    QTest::newRow("4 data non valida") << 4 << sede.toPacket()
                                       << "Il campo 'dataInizioValidita' non contiene una data valida: \"2020-09-01\"";
}

void TestGatewayObject::refusedBeforeAnySidiCall()
{
    QFETCH(int, oper);
    QFETCH(QByteArray, input);
    QFETCH(QString, errore);
    DokWS o(opzioni());
    // A user name unique to the operation lets the log search below find this row's own call among
    // earlier ones.
    o.setUtente(QStringLiteral("utente%1").arg(oper));
    const int prima = m_sim.richieste();
    // Pre-filled output buffer, never checked afterwards.
    QByteArray out("non toccato");
    try {
        o.Esegui(oper, input, out);
        QFAIL("nessun errore");
    } catch (const DokWSErrore &e) {
        QCOMPARE(e.messaggio(), errore);
    }
    // An unchanged request count proves that the refusal happened before anything was sent to the
    // simulator.
    QCOMPARE(m_sim.richieste(), prima);
    // The input was logged first, and the call's END banner written anyway.
    const QString log = m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log"));
    const qsizetype riga = log.lastIndexOf(QStringLiteral("Utente = utente%1; Codice Operazione= %1\n").arg(oper));
    // Greater than 0 rather than at least 0: the call's line is never the first text of the log,
    // since a START banner precedes it.
    QVERIFY(riga > 0);
    QVERIFY(log.indexOf(QStringLiteral("END APPLICATION"), riga) > riga);
}

void TestGatewayObject::businessFailureKeepsOrderAndOutcome()
{
    const auto oggetto = oggettoDemo(opzioni());
    DokWS &o = *oggetto;
    QByteArray out;
    // ERRORE0001 makes the simulator report a business failure: Esegui returns 0 without throwing
    // and still fills out with one row.
    QCOMPARE(o.Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("ERRORE0001")), out), 0);
    QCOMPARE(dataset::Table::fromPacket(out).recordCount(), 1);
    dataset::Table m = dataset::Table::fromPacket(o.ListaMessaggi());
    QCOMPARE(m.recordCount(), 3);
    QList<int> tipi;
    QStringList aree;
    // recordAt is indexed from 1 here, covering rows 1 to 3 of a three-row table.
    for (int i = 1; i <= 3; ++i) {
        // Column 0 holds the message type and column 1 the area; the order below must match the
        // order of SIDI's answer.
        tipi << m.recordAt(i).asInteger(0);
        aree << m.recordAt(i).asString(1);
    }
    QCOMPARE(tipi, (QList<int>{1, 1, 2}));
    QCOMPARE(aree, (QStringList{"SCUOLA", "UTENTE", "UTILITY"}));
    // Column 3 of the last message holds its text.
    QVERIFY(m.recordAt(3).asString(3).contains(QStringLiteral("non letta")));
    // A call that fails later keeps no stale messages: the list is new and empty.
    try {
        // Operation 5 with this packet may throw; the test swallows the error and only checks what
        // it leaves in the message list.
        o.Esegui(5, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out);
    } catch (const DokWSErrore &) {
    }
    QCOMPARE(dataset::Table::fromPacket(o.ListaMessaggi()).recordCount(), 0);
}

void TestGatewayObject::badPacketsLeaveTheServerServing_data()
{
    QTest::addColumn<QByteArray>("input");
    const QByteArray buono = pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X"));
    // Each row is a malformed input that must be refused with the "Pacchetto dati non valido"
    // prefix.
    QTest::newRow("Null") << QByteArray();
    // First half of a valid packet, cut off mid-way through the CBOR.
    QTest::newRow("CBOR troncato") << buono.left(buono.size() / 2);
    QCborMap colonna{{QStringLiteral("name"), QStringLiteral("annoScolastico")},
                     {QStringLiteral("type"), QStringLiteral("integer")},
                     {QStringLiteral("size"), 0}};
    QCborMap sbagliato{{QStringLiteral("columns"), QCborArray{colonna}},
                       {QStringLiteral("rows"), QCborArray{QCborArray{QStringLiteral("2021")}}}};
    // The column declares an integer type while the row carries a string.
    QTest::newRow("tipo di colonna sbagliato") << sbagliato.toCborValue().toCbor();
    QByteArray spazzatura(10 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed makes the 10 MB identical on every run.
    QRandomGenerator gen(42);
    // 10 MiB divides evenly by 4, so the range covers every byte as quint32 words.
    gen.fillRange(reinterpret_cast<quint32 *>(spazzatura.data()), spazzatura.size() / 4);
    QTest::newRow("10 MB di spazzatura") << spazzatura;
}

void TestGatewayObject::badPacketsLeaveTheServerServing()
{
    QFETCH(QByteArray, input);
    const auto oggetto = oggettoDemo(opzioni());
    DokWS &o = *oggetto;
    QByteArray out;
    try {
        o.Esegui(1, input, out);
        QFAIL("accettato");
    } catch (const DokWSErrore &e) {
        QVERIFY2(e.messaggio().startsWith(QStringLiteral("Pacchetto dati non valido")), e.what());
    }
    // The same object, and so the same server, must still answer a good call with 1 after the
    // refusal.
    QCOMPARE(o.Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out), 1);
}

void TestGatewayObject::downloadRefusesUnknownCodes()
{
    DokWS o(opzioni());
    const int prima = m_sim.richieste();
    // 102 is not a download code, and 1 is an operation code valid for Esegui but not for
    // Download.
    for (int oper : {102, 1}) {
        QByteArrayList out;
        try {
            o.Download(oper, QStringLiteral("RMIC81200X"), QStringLiteral("2021"), out);
            QFAIL("nessun errore");
        } catch (const DokWSErrore &e) {
            QCOMPARE(e.messaggio(), QStringLiteral("Operazione sconusciuta"));
        }
        // The START banner, the call's first line, then the END banner.
        const QString log = m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDownload.log"));
        // No user was set, so the line reads "Utente = ;". lastIndexOf picks this loop pass's line
        // out of earlier calls.
        const qsizetype riga = log.lastIndexOf(
            QStringLiteral("Utente = ; Codice Operazione= %1; CodMecc = RMIC81200X; AnnoScol = 2021\n").arg(oper));
        QVERIFY(riga > 0);
        // The nearest banner before the call's line must be a START, not the END of some earlier
        // call.
        QVERIFY(log.lastIndexOf(QStringLiteral("START APPLICATION"), riga) > log.lastIndexOf(QStringLiteral("END APPLICATION"), riga));
        QVERIFY(log.indexOf(QStringLiteral("END APPLICATION"), riga) > riga);
        // No "Oper : " line follows, so the refusal came before any download step was logged.
        QVERIFY(!log.mid(riga).contains(QStringLiteral("Oper : ")));
    }
    // Download refusals set no message list, so the object still has none.
    QVERIFY(o.ListaMessaggi().isEmpty());
    QCOMPARE(m_sim.richieste(), prima);
}

void TestGatewayObject::downloadMessageList()
{
    const auto oggetto = oggettoDemo(opzioni());
    DokWS &o = *oggetto;
    QByteArray out;
    QCOMPARE(o.Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("ERRORE0001")), out), 0);
    QCOMPARE(dataset::Table::fromPacket(o.ListaMessaggi()).recordCount(), 3);

    // A download that succeeds leaves the previous call's messages in place.
    QByteArrayList pacchetti;
    // A successful download returns 1, with one packet of three records in pacchetti.
    QCOMPARE(o.Download(101, QStringLiteral("RMIC81200X"), QStringLiteral("2021"), pacchetti), 1);
    QCOMPARE(pacchetti.size(), 1);
    QCOMPARE(dataset::Table::fromPacket(pacchetti[0]).recordCount(), 3);
    dataset::Table m = dataset::Table::fromPacket(o.ListaMessaggi());
    QCOMPARE(m.recordCount(), 3);
    // UTILITY is the area of the third message from the earlier ERRORE0001 call.
    QCOMPARE(m.recordAt(3).asString(1), QStringLiteral("UTILITY"));

    // One that fails on SIDI's side replaces them with its own.
    QCOMPARE(o.Download(100, QStringLiteral("ERRIC00000"), QStringLiteral("2021"), pacchetti), 0);
    // A failed download empties pacchetti, even though the previous call had filled it.
    QVERIFY(pacchetti.isEmpty());
    m = dataset::Table::fromPacket(o.ListaMessaggi());
    QCOMPARE(m.recordCount(), 3);
    QCOMPARE(m.recordAt(3).asString(1), QStringLiteral("ARCHIVI"));
    // The same school fails for download 101 with two messages of its own; the first message names
    // the school code.
    QCOMPARE(o.Download(101, QStringLiteral("ERRIC00000"), QStringLiteral("2021"), pacchetti), 0);
    m = dataset::Table::fromPacket(o.ListaMessaggi());
    QCOMPARE(m.recordCount(), 2);
    QVERIFY(m.recordAt(1).asString(QStringLiteral("descr")).contains(QStringLiteral("ERRIC00000")));

    const QString log = m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDownload.log"));
    // Each download step logs these exact lines, including the spacing and the trailing space
    // after the operation name.
    for (const char *riga : {"Oper : OP_ESTRAI_ARCHIVIO_SCUOLA \n", "  -- estraiSidiArchiviScuola -- OK\n",
                             "  --  DownloadArchivioScuola -- OK\n", "Oper : OP_ESTRAI_ANAGRAFE_ALUNNI \n",
                             "  --  DownloadAnagrafeAlunni --OK\n"})
        QVERIFY2(log.contains(QString::fromLatin1(riga)), riga);
    const QString principale = m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log"));
    // Both downloads also write their flow code into the main log.
    QVERIFY(principale.contains(QStringLiteral(" Flusso : 'A9'\n")));
    QVERIFY(principale.contains(QStringLiteral(" Flusso : 'SF'\n")));
}

void TestGatewayObject::doksrvCallDownloads()
{
    const QString dokpacket = binarioCostruito(QStringLiteral("dokpacket"));
    const QString pw = m_gw.file(QStringLiteral("password"));
    // One download case: the operation, the number of Output_*.cbor files it writes, which of them
    // is converted to JSON, and a text expected in that JSON.
    struct Caso
    {
        int oper;
        int pacchetti;
        int indice;      // the packet read back
        const char *atteso;  // a text of its JSON
    };
    // Operation 100 writes 8 packets, and packet 4 must hold the class name; operation 101 writes
    // one packet, holding a fiscal code.
    for (const Caso &c : {Caso{100, 8, 4, "\"Pluriclasse 2B-3B\""}, Caso{101, 1, 0, "\"BNCLCU14B02H501B\""}}) {
        // Each case gets its own output folder, so the file count is not mixed with the other
        // case's files.
        const QString cartella = m_gw.file(QStringLiteral("scarico%1").arg(c.oper));
        QByteArray out, err;
        QCOMPARE(eseguiCall({QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--password-file"), pw,
                             QStringLiteral("download"), QString::number(c.oper), QStringLiteral("RMIC81200X"),
                             QStringLiteral("2021"), QStringLiteral("--output-dir"), cartella},
                            &out, &err),
                 0);
        // On success the exit code is 0, and stdout holds the call's result, 1, followed by a
        // newline.
        QCOMPARE(out, QByteArray("1\n"));
        QCOMPARE(QDir(cartella).entryList({QStringLiteral("Output_*.cbor")}).size(), c.pacchetti);
        const QString json = cartella + QStringLiteral("/p.json");
        // dokpacket converts the chosen packet to JSON so its text can be searched.
        QCOMPARE(QProcess::execute(dokpacket, {QStringLiteral("to-json"),
                                               cartella + QStringLiteral("/Output_%1.cbor").arg(c.indice), json}),
                 0);
        const QString testo = m_gw.leggi(json);
        QVERIFY2(testo.contains(QString::fromLatin1(c.atteso)), qPrintable(testo));
    }
}

void TestGatewayObject::killedServerFailsTheCallQuickly()
{
    // A second simulator that delays every answer by 30000 ms, so the call is still pending when
    // the server dies.
    Simulatore lento;
    QTemporaryDir cartella;
    QVERIFY(lento.avvia(cartella.path(), {QStringLiteral("--inject"), QStringLiteral("slow"),
                                          QStringLiteral("--delay"), QStringLiteral("30000")}));
    DokWS::Opzioni o = opzioni();
    o.ambiente = m_gw.ambiente(lento.ini());
    const auto demo = oggettoDemo(o);
    DokWS &oggetto = *demo;
    // pidServer() gives the object's server process, which is killed while the call is in flight.
    const pid_t pid = pid_t(oggetto.pidServer());
    QElapsedTimer dalKill;
    std::thread uccisore([&] {
        // 700 ms lets the call reach the simulator and start waiting before the kill.
        QThread::msleep(700);
        dalKill.start();
        ::kill(pid, SIGKILL);
    });
    QByteArray out;
    bool fallita = false;
    try {
        oggetto.Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out);
    } catch (const DokWSErrore &e) {
        fallita = true;
        QVERIFY2(e.messaggio().contains(QStringLiteral("YbAppDokSrv")), e.what());
    }
    const qint64 ms = dalKill.elapsed();
    uccisore.join();
    QVERIFY(fallita);
    // The call must fail within 1000 ms of the kill, far below the simulator's 30000 ms delay.
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
}

// TimeoutRicezione of sidi.ini holds for the gateway as for every SIDI client:
// an operation and a download give up after it, not after their own 120 s.
void TestGatewayObject::sidiTimeoutHolds_data()
{
    QTest::addColumn<int>("oper");
    QTest::addColumn<QString>("metodo");
    QTest::newRow("operazione") << 1 << QStringLiteral("leggiModalitaOperativaScuola");
    QTest::newRow("download") << 101 << QStringLiteral("estraiSidiAnagrafeAlunni");
}

void TestGatewayObject::sidiTimeoutHolds()
{
    QFETCH(int, oper);
    QFETCH(QString, metodo);
    Simulatore lento;
    QTemporaryDir cartella;
    QVERIFY(lento.avvia(cartella.path(), {QStringLiteral("--inject"), QStringLiteral("slow"),
                                          QStringLiteral("--delay"), QStringLiteral("30000")}));
    {
        QSettings ini(lento.ini(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("SIDI/TimeoutRicezione"), 2);
    }
    DokWS::Opzioni o = opzioni();
    o.ambiente = m_gw.ambiente(lento.ini());
    const auto demo = oggettoDemo(o);
    QElapsedTimer tempo;
    tempo.start();
    bool fallita = false;
    try {
        // Codes below 100 go through Esegui and the others through Download, matching the two
        // rows.
        if (oper < 100) {
            QByteArray out;
            demo->Esegui(oper, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out);
        } else {
            QByteArrayList out;
            demo->Download(oper, QStringLiteral("RMIC81200X"), QStringLiteral("2021"), out);
        }
    } catch (const DokWSErrore &) {
        fallita = true;
    }
    QVERIFY(fallita);
    // 15 s is well above the 2 s timeout, yet below both the simulator's 30 s delay and the 120 s
    // the call would otherwise wait.
    QVERIFY2(tempo.elapsed() < 15000, qPrintable(QStringLiteral("%1 ms").arg(tempo.elapsed())));
    const QString log = m_gw.leggi(m_gw.cartellaLog()
                                   + (oper < 100 ? QStringLiteral("/YbAppDokSrv.log") : QStringLiteral("/YbAppDownload.log")));
    // The method logs the timeout in milliseconds: 2 seconds from the ini appears as 2000 msec.
    QVERIFY2(log.contains(QStringLiteral("%1: Timeout ricezione = 2000 msec").arg(metodo)), qPrintable(log.right(3000)));
}

void TestGatewayObject::debianProxyDemandsBasicAuth_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("errore");
    // PROXY_PASSWORD is stored as TNefProxyConfig::Cripta of the clear password, just as the ini
    // is expected to hold it.
    QTest::newRow("credenziali giuste")
        << QStringLiteral("[HTTP]\nPROXY_USER_NAME=proxyuser\nPROXY_PASSWORD=%1\n").arg(TNefProxyConfig::Cripta(QStringLiteral("proxypass")))
        << QString();
    // With no ini credentials the proxy answers 407; a wrong password only has to produce a 40x
    // status.
    QTest::newRow("nessuna credenziale") << QString() << "407";
    QTest::newRow("password rifiutata")
        << QStringLiteral("[HTTP]\nPROXY_USER_NAME=proxyuser\nPROXY_PASSWORD=%1\n").arg(TNefProxyConfig::Cripta(QStringLiteral("sbagliata")))
        << "HTTP 40";
}

void TestGatewayObject::debianProxyDemandsBasicAuth()
{
    QFETCH(QString, ini);
    QFETCH(QString, errore);
    // The test needs tinyproxy on the PATH and fails with a hint if it is missing.
    const QString tinyproxy = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    QVERIFY2(!tinyproxy.isEmpty(), "tinyproxy non installato: scripts/setup lo installa");
    QTemporaryDir cartella;
    Simulatore http;
    // This simulator is started with a third argument of false and is reached below through
    // http_proxy.
    QVERIFY(http.avvia(cartella.path(), {}, false));
    quint16 porta = 0;
    {
        // Binding port 0 gets a free port from the system; the server closes at the end of the
        // block so tinyproxy can bind that port.
        QTcpServer libero;
        QVERIFY(libero.listen(QHostAddress::LocalHost, 0));
        porta = libero.serverPort();
    }
    const QString conf = QDir(cartella.path()).filePath(QStringLiteral("tinyproxy.conf"));
    {
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                               "BasicAuth proxyuser proxypass\nLogLevel Connect\nLogFile \"%2\"\n")
                    .arg(porta)
                    .arg(QDir(cartella.path()).filePath(QStringLiteral("tinyproxy.log")))
                    .toUtf8());
    }
    QProcess proxy;
    proxy.setProcessChannelMode(QProcess::MergedChannels);
    // -d keeps tinyproxy in the foreground, where QProcess can kill it; -c selects the config
    // written above.
    proxy.start(tinyproxy, {QStringLiteral("-d"), QStringLiteral("-c"), conf});
    QVERIFY(proxy.waitForStarted(5000));
    QTcpSocket prova;
    // Polls up to 100 times, about 150 ms each, until the proxy accepts connections.
    for (int i = 0; i < 100; ++i) {
        prova.connectToHost(QHostAddress::LocalHost, porta);
        if (prova.waitForConnected(100))
            break;
        QThread::msleep(50);
    }
    QCOMPARE(prova.state(), QAbstractSocket::ConnectedState);
    prova.abort();

    m_gw.scriviIni(ini);
    DokWS::Opzioni o = opzioni();
    o.ambiente = m_gw.ambiente(http.ini());
    // The gateway's options carry the proxy address as http_proxy in the environment.
    o.ambiente.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(porta));
    QString ottenuto;
    int esito = -1;
    try {
        QByteArray out;
        // The temporary object is destroyed at the end of this statement, after Esegui has
        // returned.
        esito = oggettoDemo(o)->Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out);
    } catch (const DokWSErrore &e) {
        ottenuto = e.messaggio();
    }
    // The ini and the proxy are reset before any check below, so a failing QVERIFY cannot leave
    // the credentials or the process behind for later tests.
    m_gw.scriviIni(QString());
    proxy.kill();
    proxy.waitForFinished(3000);
    const QString log = m_gw.leggi(QDir(cartella.path()).filePath(QStringLiteral("tinyproxy.log")));
    // Every row's request reached the proxy, including the refused ones.
    QVERIFY2(log.contains(QStringLiteral("/SSANWSTRS/UtilitySidiWSTrsSoapHttpPort")), qPrintable(log));
    if (errore.isEmpty()) {
        QCOMPARE(esito, 1);
        QCOMPARE(http.richieste(), 1);
    } else {
        QVERIFY2(ottenuto.contains(errore), qPrintable(ottenuto));
        // When the proxy refuses, the simulator must have received nothing.
        QCOMPARE(http.richieste(), 0);
    }
}

void TestGatewayObject::schoolProxyOverHttps_data()
{
    QTest::addColumn<QString>("password");  // stored with the command; "" none
    QTest::addColumn<bool>("proxyAcceso");
    QTest::addColumn<QString>("errore");    // "" the call and the download succeed
    // The same user and password that TinyProxy expects: both the call and the download succeed
    // through the proxy.
    QTest::newRow("credenziali memorizzate") << QString::fromLatin1(TinyProxy::kPassword) << true << QString();
    QTest::newRow("nessuna credenziale")
        << QString() << true
        << QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy mancanti o rifiutate");
    QTest::newRow("password rifiutata")
        << QStringLiteral("Sbagliata-99") << true
        << QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy mancanti o rifiutate");
    // Started and then stopped, so the address points at a port that refuses connections.
    QTest::newRow("proxy spento") << QString::fromLatin1(TinyProxy::kPassword) << false
                                  << QStringLiteral("Connessione al proxy rifiutata");
}

// The school's proxy between the gateway and SIDI over HTTPS: the credentials
// stored once with the command, the CONNECT of the call and of the download
// in the proxy's log, and the reason of a failure in YbAppDokSrv.log.
void TestGatewayObject::schoolProxyOverHttps()
{
    QFETCH(QString, password);
    QFETCH(bool, proxyAcceso);
    QFETCH(QString, errore);
    QTemporaryDir cartella;
    TinyProxy proxy;
    QString perche;
    QVERIFY2(proxy.avvia(cartella.path(), &perche), qPrintable(perche));
    if (!proxyAcceso)
        proxy.ferma();
    // Starts from a reset ini, so only the command below stores credentials.
    m_gw.scriviIni(QString());
    if (!password.isEmpty()) {
        QProcess p;
        p.setProcessEnvironment(m_gw.ambiente(m_sim.ini()));
        // The gateway program is run with --proxy-user and --proxy-password-file -, and reads the
        // password from standard input.
        p.start(m_gw.programma(), {QStringLiteral("--proxy-user"), QString::fromLatin1(TinyProxy::kUtente),
                                   QStringLiteral("--proxy-password-file"), QStringLiteral("-")});
        p.write(password.toUtf8() + "\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
    const QString log = m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log");
    // Removing the log means the checks below see only this row's calls.
    QFile::remove(log);
    DokWS::Opzioni o = opzioni();
    o.ambiente.insert(QStringLiteral("https_proxy"), proxy.indirizzo());
    const auto oggetto = oggettoDemo(o);
    // Saved so the error rows can prove that nothing reached the simulator.
    const int giaRicevute = m_sim.richieste();
    QString ottenuto;
    QElapsedTimer tempo;
    tempo.start();
    try {
        QByteArray out;
        QCOMPARE(oggetto->Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out), 1);
        QByteArrayList pacchetti;
        QCOMPARE(oggetto->Download(101, QStringLiteral("RMIC81200X"), QStringLiteral("2021"), pacchetti), 1);
    } catch (const DokWSErrore &e) {
        ottenuto = e.messaggio();
    }
    // Every row must end within 20 s, refusals included.
    QVERIFY2(tempo.elapsed() < 20000, qPrintable(QString::number(tempo.elapsed())));
    const QString simulatore = QUrl(m_sim.url()).authority();
    const QString scritto = m_gw.leggi(log);
    if (errore.isEmpty()) {
        QVERIFY2(ottenuto.isEmpty(), qPrintable(ottenuto));
        // A CONNECT to the simulator's host and port appears in the proxy's log.
        QVERIFY2(proxy.connect(simulatore), qPrintable(proxy.log()));
    } else {
        QVERIFY2(ottenuto.startsWith(errore), qPrintable(ottenuto));
        // The failure reason is logged with the "Errore: " prefix, under the same text as the
        // exception.
        QVERIFY2(scritto.contains(QStringLiteral("Errore: ") + errore), qPrintable(scritto));
        QCOMPARE(m_sim.richieste(), giaRicevute);
    }
    if (!password.isEmpty())
        QVERIFY(!scritto.contains(password));
    m_gw.scriviIni(QString());
}

// The proxy gone while SIDI is still answering through it: the call ends at
// once, saying the proxy dropped it (not that it refused the connection).
void TestGatewayObject::proxyKilledMidCall()
{
    Simulatore lento;
    QTemporaryDir cartella;
    QVERIFY(lento.avvia(cartella.path(), {QStringLiteral("--inject"), QStringLiteral("slow"),
                                          QStringLiteral("--delay"), QStringLiteral("30000")}));
    TinyProxy proxy;
    QString perche;
    QVERIFY2(proxy.avvia(cartella.path(), &perche), qPrintable(perche));
    // Stores the credentials the proxy accepts, so the call gets through the proxy and then waits
    // on the slow simulator.
    m_gw.scriviIni(QStringLiteral("[HTTP]\nPROXY_USER_NAME=%1\nPROXY_PASSWORD=%2\n")
                       .arg(QString::fromLatin1(TinyProxy::kUtente),
                            TNefProxyConfig::Cripta(QString::fromLatin1(TinyProxy::kPassword))));
    DokWS::Opzioni o = opzioni();
    o.ambiente = m_gw.ambiente(lento.ini());
    o.ambiente.insert(QStringLiteral("https_proxy"), proxy.indirizzo());
    const auto demo = oggettoDemo(o);
    // The proxy's own process is killed, not the gateway's server.
    const pid_t pid = pid_t(proxy.pid());
    QElapsedTimer dalKill;
    // The CONNECT line for the slow simulator that the killer thread counts in the proxy log.
    const QString tunnel = QStringLiteral("CONNECT ") + QUrl(lento.url()).authority();
    std::thread uccisore([&] {
        // Once the proxy let the call through (its second CONNECT, with the
        // credentials) and SIDI is answering slowly.
        for (int i = 0; i < 400 && proxy.log().count(tunnel) < 2; ++i)
            QThread::msleep(50);
        // 500 ms more leaves the call waiting on the simulator through the open tunnel when the
        // kill lands.
        QThread::msleep(500);
        dalKill.start();
        ::kill(pid, SIGKILL);
    });
    QString ottenuto;
    try {
        QByteArray out;
        demo->Esegui(1, pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")), out);
    } catch (const DokWSErrore &e) {
        ottenuto = e.messaggio();
    }
    const qint64 ms = dalKill.elapsed();
    uccisore.join();
    // Reset before the checks, so a failed check cannot leave these credentials for later tests.
    m_gw.scriviIni(QString());
    QVERIFY2(ottenuto.startsWith(QStringLiteral("Connessione con il proxy interrotta durante la chiamata")),
             qPrintable(ottenuto));
    // 5000 ms from the kill is far below the simulator's 30000 ms delay, so the end of the call
    // came from the dropped proxy connection.
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QVERIFY2(proxy.connect(QUrl(lento.url()).authority()), qPrintable(proxy.log()));
}

void TestGatewayObject::proxyCredentialsCommand_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<QByteArray>("ingresso");
    QTest::addColumn<bool>("cartellaBloccata");  // a file where the configuration folder goes
    QTest::addColumn<bool>("danneggiata");       // the stored password is no hex text
    QTest::addColumn<int>("uscita");
    QTest::addColumn<QString>("stderr");
    // The same file is rewritten before every row, with "p:@% è" and a newline.
    const QString file = m_gw.file(QStringLiteral("password-proxy"));
    QTest::newRow("da file") << QStringList{"--proxy-user", "mario", "--proxy-password-file", file} << QByteArray()
                             << false << false << 0 << QString();
    QTest::newRow("da standard input") << QStringList{"--proxy-user", "mario", "--proxy-password-file", "-"}
                                       << QByteArray("p:@% è\nseconda riga\n") << false << false << 0 << QString();
    QTest::newRow("sopra una password danneggiata")
        << QStringList{"--proxy-user", "mario", "--proxy-password-file", file} << QByteArray() << false << true << 0
        << QString();
    QTest::newRow("cartella non scrivibile")
        << QStringList{"--proxy-user", "mario", "--proxy-password-file", file} << QByteArray() << true << false << 1
        << QStringLiteral("Impossibile salvare le impostazioni nel file ");
    QTest::newRow("file mancante") << QStringList{"--proxy-user", "mario", "--proxy-password-file", file + "-no"}
                                   << QByteArray() << false << false << 1 << QStringLiteral("password-proxy-no");
    // A user without a password file is a usage error, exit code 64.
    QTest::newRow("senza password") << QStringList{"--proxy-user", "mario"} << QByteArray() << false << false << 64
                                    << QStringLiteral("--proxy-user e --proxy-password-file vanno indicati insieme");
}

void TestGatewayObject::proxyCredentialsCommand()
{
    QFETCH(QStringList, argomenti);
    QFETCH(QByteArray, ingresso);
    QFETCH(bool, cartellaBloccata);
    QFETCH(bool, danneggiata);
    QFETCH(int, uscita);
    QFETCH(QString, stderr);
    {
        QFile f(m_gw.file(QStringLiteral("password-proxy")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("p:@% è\n");
    }
    const QString cartella = QFileInfo(m_gw.ini()).absolutePath();
    // Every row starts without the configuration folder, so the modes checked below are those the
    // command itself creates.
    QDir(cartella).removeRecursively();
    if (cartellaBloccata) {
        QFile f(cartella);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (danneggiata) {
        // The folder is recreated so that scriviIni can write an ini that holds another section
        // plus the damaged password.
        QDir().mkpath(cartella);
        m_gw.scriviIni(QStringLiteral("[AMBIENTE]\nTipoConnessione=http\n[HTTP]\nPROXY_USER_NAME=x\nPROXY_PASSWORD=zz\n"));
    }
    QProcess p;
    p.setProcessEnvironment(m_gw.ambiente(m_sim.ini()));
    p.start(m_gw.programma(), argomenti);
    p.write(ingresso);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The blocking file is removed and the folder recreated before any check, so later tests find
    // a usable folder whatever the outcome.
    if (cartellaBloccata)
        QFile::remove(cartella);
    QDir().mkpath(cartella);
    QVERIFY2(p.exitCode() == uscita, qPrintable(err));
    QVERIFY2(err.contains(stderr), qPrintable(err));
    // No row may echo any part of the password in stderr.
    QVERIFY(!err.contains(QStringLiteral("p:@%")));
    if (uscita != 0) {
        // A failed command leaves no ini behind.
        QVERIFY(!QFile::exists(m_gw.ini()));
        return;
    }
    // On success stdout holds just the path of the ini it wrote.
    QCOMPARE(out.trimmed(), m_gw.ini());
    QCOMPARE(modoFile(m_gw.ini()), 0600);
    QCOMPARE(modoFile(cartella), 0700);
    const QSettings ini(m_gw.ini(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_USER_NAME")).toString(), QStringLiteral("mario"));
    QCOMPARE(ini.value(QStringLiteral("HTTP/PROXY_PASSWORD")).toString(), TNefProxyConfig::Cripta(QStringLiteral("p:@% è")));
    // The rest of the file stays.
    QCOMPARE(ini.value(QStringLiteral("AMBIENTE/TipoConnessione")).toString(),
             danneggiata ? QStringLiteral("http") : QString());
    m_gw.scriviIni(QString());
}

int TestGatewayObject::eseguiCall(const QStringList &argomenti, QByteArray *out, QByteArray *err)
{
    QProcess p;
    p.setProcessEnvironment(m_gw.ambiente(m_sim.ini()));
    p.start(m_gw.doksrvCall(), argomenti);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    // A crash yields -1 rather than the meaningless exit code of an abnormal end.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestGatewayObject::doksrvCallReturnsThePacket()
{
    const QString json = m_gw.file(QStringLiteral("in.json"));
    {
        QFile f(json);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // JSON with the same two columns and one row as pacchetto("2021", "RMIC81200X"); dokpacket
        // turns it into the CBOR input.
        f.write(R"({"columns":[{"name":"annoScolastico","type":"string","size":4},
                   {"name":"codiceDeboleScuola","type":"string","size":10}],"rows":[["2021","RMIC81200X"]]})");
    }
    const QString dokpacket = binarioCostruito(QStringLiteral("dokpacket"));
    QCOMPARE(QProcess::execute(dokpacket, {QStringLiteral("to-cbor"), json, m_gw.file(QStringLiteral("in.cbor"))}), 0);
    QByteArray out, err;
    QCOMPARE(eseguiCall({QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--password-file"),
                         m_gw.file(QStringLiteral("password")), QStringLiteral("esegui"), QStringLiteral("1"),
                         QStringLiteral("--input"), m_gw.file(QStringLiteral("in.cbor")), QStringLiteral("--output"),
                         m_gw.file(QStringLiteral("out.cbor")), QStringLiteral("--messages"),
                         m_gw.file(QStringLiteral("msg.cbor"))},
                        &out, &err),
             0);
    // stdout holds the call's result, 1, followed by a newline, even though output and messages go
    // to files.
    QCOMPARE(out, QByteArray("1\n"));
    QCOMPARE(QProcess::execute(dokpacket, {QStringLiteral("to-json"), m_gw.file(QStringLiteral("out.cbor")),
                                           m_gw.file(QStringLiteral("out.json"))}),
             0);
    const QString testo = m_gw.leggi(m_gw.file(QStringLiteral("out.json")));
    QVERIFY2(testo.contains(QStringLiteral("\"2021-09-01\"")), qPrintable(testo));
    QVERIFY(testo.contains(QStringLiteral("\"codicePrenotazione\"")));
    // The --messages file is a packet with four columns, even after a successful call.
    QCOMPARE(dataset::Table::fromPacket(m_gw.leggiByte(m_gw.file(QStringLiteral("msg.cbor")))).fieldCount(), 4);
}

void TestGatewayObject::doksrvCallFailures_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("uscita");
    QTest::addColumn<QString>("messaggio");
    // "PW", "IN" and "DIR" are placeholders that doksrvCallFailures replaces with real paths.
    const QString pw = QStringLiteral("PW");
    // Argument errors exit with 64, while failures of the call itself exit with 1.
    QTest::newRow("senza argomenti") << QStringList{} << 64 << "manca --user";
    QTest::newRow("senza password") << QStringList{"--user", "demo", "esegui", "1", "--input", "x"} << 64 << "--password-file";
    QTest::newRow("comando ignoto") << QStringList{"--user", "demo", "--password-file", pw, "chiama", "1"} << 64 << "chiama";
    QTest::newRow("OPER non numerico") << QStringList{"--user", "demo", "--password-file", pw, "esegui", "uno", "--input", "x"} << 64 << "uno";
    QTest::newRow("download senza cartella") << QStringList{"--user", "demo", "--password-file", pw, "download", "100", "RMIC81200X", "2021"} << 64 << "--output-dir";
    QTest::newRow("opzione ignota") << QStringList{"--user", "demo", "--password-file", pw, "esegui", "1", "--input", "x", "--pwd", "demo"} << 64 << "--pwd";
    QTest::newRow("operazione sconosciuta") << QStringList{"--user", "demo", "--password-file", pw, "esegui", "14", "--input", "IN"} << 1 << "Operazione sconusciuta";
    // An unknown user gets the simulator's 401 in stderr.
    QTest::newRow("password errata") << QStringList{"--user", "nessuno", "--password-file", pw, "esegui", "1", "--input", "IN"} << 1 << "401";
    QTest::newRow("download sconosciuto") << QStringList{"--user", "demo", "--password-file", pw, "download", "102", "RMIC81200X", "2021", "--output-dir", "DIR"} << 1 << "Operazione sconusciuta";
    // A missing password file is a call failure (1), not a usage error (64).
    QTest::newRow("file password mancante") << QStringList{"--user", "demo", "--password-file", "/nessun/file", "esegui", "1", "--input", "IN"} << 1 << "password";
}

void TestGatewayObject::doksrvCallFailures()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, uscita);
    QFETCH(QString, messaggio);
    {
        // A valid input packet is written for each row, so only the argument under test can fail.
        QFile f(m_gw.file(QStringLiteral("in.cbor")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")));
    }
    for (QString &a : argomenti) {
        if (a == QLatin1String("PW"))
            a = m_gw.file(QStringLiteral("password"));
        else if (a == QLatin1String("IN"))
            a = m_gw.file(QStringLiteral("in.cbor"));
        else if (a == QLatin1String("DIR"))
            a = m_gw.file(QStringLiteral("scarico"));
    }
    QByteArray out, err;
    QCOMPARE(eseguiCall(argomenti, &out, &err), uscita);
    QVERIFY(out.isEmpty());
    QVERIFY2(QString::fromUtf8(err).contains(messaggio), err.constData());
    // A failed call leaves nothing behind.
    QVERIFY(!QFileInfo::exists(m_gw.file(QStringLiteral("scarico"))));
}

// A full disk (a filesystem of one page, taken by an older packet): the call's
// --output fails with the reason, the older packet stays, nothing is left.
void TestGatewayObject::doksrvCallDiscoPieno()
{
    // Mounting needs root; without it the test is skipped.
    if (::getuid() != 0)
        QSKIP("serve root per montare un file system piccolo");
    QTemporaryDir pieno;
    QVERIFY(pieno.isValid());
    const QByteArray punto = QFile::encodeName(pieno.path());
    // A 4 KiB tmpfs mounted over the temporary folder, with mode 0700.
    QVERIFY(::mount("tmpfs", punto.constData(), "tmpfs", 0, "size=4k,mode=0700") == 0);
    // Detaches the mount on exit. The guard is declared after pieno, so it runs first and unmounts
    // before QTemporaryDir removes the folder.
    const auto smonta = qScopeGuard([&punto] { ::umount2(punto.constData(), MNT_DETACH); });
    const QString vecchio = pieno.filePath(QStringLiteral("out.cbor"));
    {
        QFile f(vecchio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The 3000-byte old packet takes most of the 4 KiB, leaving no room for the new output.
        QVERIFY(f.write(QByteArray(3000, 'v')) == 3000);
        QFile in(m_gw.file(QStringLiteral("in.cbor")));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(pacchetto(QStringLiteral("2021"), QStringLiteral("RMIC81200X")));
    }
    QByteArray out, err;
    QCOMPARE(eseguiCall({QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--password-file"),
                         m_gw.file(QStringLiteral("password")), QStringLiteral("esegui"), QStringLiteral("1"),
                         QStringLiteral("--input"), m_gw.file(QStringLiteral("in.cbor")), QStringLiteral("--output"),
                         vecchio},
                        &out, &err),
             1);
    QVERIFY(out.isEmpty());
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("Impossibile scrivere il file %1: Spazio su disco esaurito")
                                                 .arg(vecchio)),
             err.constData());
    // The old packet keeps its 3000 'v' bytes, so the failed write did not truncate it.
    QCOMPARE(m_gw.leggiByte(vecchio), QByteArray(3000, 'v'));
    // Hidden and system entries are included, so no temporary file left by the write can escape
    // the check.
    QCOMPARE(QDir(pieno.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.cbor")});
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestGatewayObject)
#include "test_gateway_object.moc"
