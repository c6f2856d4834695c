// Faults in the middle of a Dok batch run: the database server stopped while the
// pupils are read, an output folder that cannot be written, a working folder that
// fills up. Each ends with its message and exit 1, leaves no archive and no
// working file, loses nothing stored, and the next run works.
#include "../CartellaPrivataDiProva.h"
#include "DemoData.h"
#include "FirebirdServer.h"
#include "Programma.h"
#include "TZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <linux/capability.h>

namespace {

// A loopback relay in front of the server that hands its answers on slowly, so
// that reading the pupils takes long enough to stop the server in the middle of
// it. When the server goes, its clients' connections go at once.
class Relay : public QObject
{
public:
    explicit Relay(int serverPort) : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection())
                pair(client);
        });
    }
    int Port() const { return m_listener.serverPort(); }

private:
    void pair(QTcpSocket *client)
    {
        auto *server = new QTcpSocket(client);
        const auto buffer = std::make_shared<QByteArray>();
        auto *timer = new QTimer(client);
        server->connectToHost(QHostAddress::LocalHost, quint16(m_serverPort));
        connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
        connect(server, &QTcpSocket::readyRead, client, [server, buffer] { buffer->append(server->readAll()); });
        connect(timer, &QTimer::timeout, client, [client, buffer] {
            client->write(buffer->left(2048));
            buffer->remove(0, 2048);
        });
        connect(server, &QTcpSocket::disconnected, client, [client] { client->abort(); });
        connect(client, &QTcpSocket::disconnected, client, [client, timer] {
            timer->stop();
            client->deleteLater();
        });
        timer->start(2);
    }

    QTcpServer m_listener;
    int m_serverPort;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FirebirdServer> m_server;
    QString m_db;

    QStringList esporta(const QString &uscita) const
    {
        return {"--batch", "--database", m_db, "--user", "SYSDBA", "--password-file", m_server->PasswordFile(),
                "--year", "2016/2017", "--kind", "0", "--site", "XXIC00000X", "--output", uscita,
                "--on-rejected", "continue"};
    }

    QStringList fileDiLavoro() const
    {
        return QDir(cartellaPrivataDiProva(m_dir.filePath(QStringLiteral("tmp"))) + QStringLiteral("/Flussi")).entryList(QDir::Files);
    }

    // After a fault: a whole run works and finds the stored booking code.
    void ancoraUtilizzabile()
    {
        const Esito e = esegui(QStringLiteral("Dok"), esporta(m_dir.filePath(QStringLiteral("dopo"))), m_dir.path());
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY(QFileInfo(e.out.trimmed()).fileName().startsWith(QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_")));
        QVERIFY(fileDiLavoro().isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
        m_server = std::make_unique<FirebirdServer>(m_dir.filePath(QStringLiteral("fb")));
        QVERIFY2(m_server->Start(), qPrintable(m_server->Error()));
        // Enough pupils that reading them takes many round trips; made in a local
        // file and handed to the server, which is quicker than inserting them there.
        const QString locale = m_dir.filePath(QStringLiteral("scuola.fdb"));
        schooldb::createDemoDatabase(locale, {2000, 5});
        QVERIFY(QFile::copy(locale, m_server->DataFolder() + QStringLiteral("/scuola.fdb")));
        m_db = m_server->Database(QStringLiteral("scuola.fdb"));
    }

    void serverStoppedWhilePupilsAreRead()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("fermo"));
        Relay relay(m_server->Port());
        QStringList opzioni = esporta(uscita);
        opzioni[opzioni.indexOf(QStringLiteral("--database")) + 1] =
            QStringLiteral("127.0.0.1/%1:%2/scuola.fdb").arg(relay.Port()).arg(m_server->DataFolder());
        QProcess p;
        QByteArray err;
        connect(&p, &QProcess::readyReadStandardError, this, [&] { err += p.readAllStandardError(); });
        avvia(p, QStringLiteral("Dok"), opzioni, m_dir.path());
        // The pupils flow's first progress line: its query is open and being read.
        QVERIFY2(QTest::qWaitFor([&] { return err.contains("TB_ALU_ALUNNI "); }, 60000), err.constData());
        m_server->Stop();
        QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000));
        err += p.readAllStandardError();
        QCOMPARE(p.exitCode(), 1);
        const QString testo = QString::fromLocal8Bit(err);
        QVERIFY2(testo.contains(QStringLiteral("Errore: Il collegamento al database si è interrotto (server fermo o "
                                               "rete assente).")),
                 qPrintable(testo));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
        qInfo().noquote() << "server stopped:" << testo.mid(testo.indexOf(QStringLiteral("Errore")));

        QVERIFY2(m_server->Start(), qPrintable(m_server->Error()));
        ancoraUtilizzabile();
    }

    void outputFolderNotWritable()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("solalettura"));
        QVERIFY(QDir().mkpath(uscita));
        QVERIFY(QFile::setPermissions(uscita, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        // Run as root, the program would write anyway: it runs without that privilege.
        const Esito e = esegui(QStringLiteral("Dok"), esporta(uscita), m_dir.path(), [] {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
        QFile::setPermissions(uscita, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.contains(QStringLiteral("Errore: Impossibile scrivere l'archivio ") + uscita), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
        qInfo().noquote() << "output not writable:" << e.err.mid(e.err.indexOf(QStringLiteral("Errore: ")));
        ancoraUtilizzabile();
    }

    void workingFolderFillsUp()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("pieno"));
        // No file of the process may grow past 20 KB, as on a full disk: a write
        // fails instead of the signal ending the process.
        const Esito e = esegui(QStringLiteral("Dok"), esporta(uscita), m_dir.path(), [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{20000, 20000};
            ::setrlimit(RLIMIT_FSIZE, &limite);
        });
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.contains(QStringLiteral(": Spazio su disco esaurito")), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
        qInfo().noquote() << "working folder full:" << e.err.mid(e.err.indexOf(QStringLiteral("Errore: ")));
        ancoraUtilizzabile();
    }

    // SIDI answering past the receive time-out, or closing the connection halfway
    // through its answer, while a new booking code is asked: the stored code stays.
    void sidiFaultsWhileTheBookingCodeIsAsked_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("risposta lenta") << "slow" << "Tempo di attesa scaduto: ";
        QTest::newRow("connessione chiusa a metà") << "cut" << "Errore di comunicazione con ";
    }
    void sidiFaultsWhileTheBookingCodeIsAsked()
    {
        QFETCH(QString, guasto);
        QFETCH(QString, messaggio);
        QTemporaryDir sim;
        const QString pw = sim.filePath(QStringLiteral("sidi.pw"));
        QVERIFY(scriviFile(pw, "demo\n"));
        QProcess simulatore;
        simulatore.start(programma(QStringLiteral("sidisim")),
                         {"--inject", guasto, "--delay", "4000", "--write-config", sim.filePath(QStringLiteral("sidi.ini"))});
        QVERIFY(simulatore.waitForReadyRead(30000));
        // A school may shorten the wait for SIDI in the configuration.
        QFile ini(sim.filePath(QStringLiteral("sidi.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray testo = ini.readAll();
        ini.close();
        testo.replace("[SIDI]\n", "[SIDI]\nTimeoutRicezione=1\n");
        QVERIFY(scriviFile(ini.fileName(), testo));

        const QString uscita = m_dir.filePath(QStringLiteral("sidi-") + guasto);
        const Esito e = esegui(QStringLiteral("Dok"),
                               esporta(uscita) + QStringList{"--force-booking", "--sidi-user", "demo",
                                                             "--sidi-password-file", pw, "--sidi-config",
                                                             ini.fileName()},
                               m_dir.path());
        simulatore.kill();
        simulatore.waitForFinished();
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.contains(QStringLiteral("Errore: ") + messaggio), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
        qInfo().noquote() << "SIDI" << guasto << ":" << e.err.mid(e.err.indexOf(QStringLiteral("Errore: ")));
        // The code stored before the fault is the one the next run uses.
        const Esito dopo = esegui(QStringLiteral("Dok"), esporta(m_dir.filePath(QStringLiteral("dopo-sidi"))), m_dir.path());
        QVERIFY2(dopo.codice == 0, qPrintable(dopo.err));
        QVERIFY(TZip::Entries(dopo.out.trimmed()).first().startsWith(QStringLiteral("##XXIC00000XABCDE")));
    }

    void cleanupTestCase()
    {
        m_server->Stop();
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
