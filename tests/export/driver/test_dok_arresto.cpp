// Stopping Dok: real processes on a demo database, stopped by a signal in the
// middle of a batch export, as windows idle or after an export, and as a window
// whose display goes away. Each must end within seconds with its exit code,
// leave nothing half-written and let the next program open the database.
#include "../../CartellaPrivataDiProva.h"
#include "DemoData.h"
#include "FirebirdDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Longer than the engine's bounded shutdown, far shorter than a hang.
constexpr int kFineEntroMs = 10000;

} // namespace

class TestDokArresto : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    QString m_tmp;

    static QString bin(const char *nome)
    {
        return qEnvironmentVariable("SIDILINK_BIN_DIR") + QLatin1Char('/') + QString::fromLatin1(nome);
    }

    void prepara(QProcess &p, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_tmp);
        env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), m_dir.filePath(QStringLiteral("main")));
        env.insert(extra);
        p.setProcessEnvironment(env);
    }

    QStringList esportazione(const QString &uscita) const
    {
        return {"--batch", "--database", m_db, "--user", "SYSDBA", "--year", "2016/2017", "--kind", "0",
                "--site", "XXIC00000X", "--output", uscita, "--on-rejected", "continue"};
    }

    // Reads the channel until Testo appears; false when the process ended first.
    static bool attendi(QProcess &p, QByteArray &letto, const QByteArray &testo,
                        QProcess::ProcessChannel canale)
    {
        p.setReadChannel(canale);
        QElapsedTimer t;
        t.start();
        while (!letto.contains(testo) && t.elapsed() < 240000) {
            if (p.state() == QProcess::NotRunning)
                break;
            p.waitForReadyRead(200);
            letto += canale == QProcess::StandardError ? p.readAllStandardError() : p.readAllStandardOutput();
        }
        return letto.contains(testo);
    }

    // What an export may write into the database, row by row.
    QStringList contenuto() const
    {
        QStringList righe;
        {
            QSqlDatabase db = schooldb::addConnection(QStringLiteral("controllo"), m_db);
            schooldb::openOrThrow(db);
            for (const char *tabella : {"TSCOD_CODICETEVO", "TPRM_PARAM"}) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(tabella))))
                    righe << QStringLiteral("errore ") + QString::fromLatin1(tabella);
                while (q.next()) {
                    QStringList valori{QString::fromLatin1(tabella)};
                    for (int i = 0; i < q.record().count(); ++i)
                        valori << q.value(i).toString();
                    righe << valori.join(QLatin1Char('|'));
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("controllo"));
        righe.sort();
        return righe;
    }

    QStringList fileDiLavoro() const
    {
        return QDir(cartellaPrivataDiProva(m_tmp) + QStringLiteral("/Flussi")).entryList(QDir::Files);
    }

    // The next program opens the database and exports from it.
    void unAltroProgrammaApreIlDatabase()
    {
        QProcess p;
        prepara(p);
        p.start(bin("Dok"), esportazione(m_dir.filePath(QStringLiteral("dopo"))));
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("grande.fdb"));
        m_tmp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        // Enough pupils that the run is still reading them when the signal comes.
        schooldb::createDemoDatabase(m_db, {6000, 7});
    }

    void batchStopsAtTheNextRow_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::addColumn<int>("uscita");
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    }
    void batchStopsAtTheNextRow()
    {
        QFETCH(int, segnale);
        QFETCH(int, uscita);
        const QStringList prima = contenuto();
        const QString cartella = m_dir.filePath(QStringLiteral("interrotta"));

        QProcess p;
        prepara(p);
        p.start(bin("Dok"), esportazione(cartella));
        QByteArray err;
        // As the pupils' step starts: the whole of it and the next one still to come.
        QVERIFY2(attendi(p, err, "002TB_ALU_ALUNNI\n", QProcess::StandardError), err.constData());
        ::kill(pid_t(p.processId()), segnale);
        QVERIFY(p.waitForFinished(kFineEntroMs));
        err += p.readAllStandardError();

        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), uscita);
        QVERIFY2(err.endsWith("Operazione interrotta dall'utente.\n"), err.right(300).constData());
        QVERIFY(!err.contains("003TB_ALU_SIT")); // stopped among the pupils
        QVERIFY(!err.contains("connection shutdown"));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(QDir(cartella).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
        QCOMPARE(contenuto(), prima);
    }

    // Ctrl+C at the password prompt of the terminal: read() would just restart.
    void batchStopsAtThePasswordPrompt()
    {
        const QByteArray programma = bin("Dok").toLocal8Bit();
        int terminale = -1;
        const pid_t pid = forkpty(&terminale, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // A server database: the password is asked on the terminal.
            ::execl(programma.constData(), "Dok", "--batch", "--database", "localhost:/nessuno.fdb", "--user",
                    "SYSDBA", "--year", "2016/2017", "--kind", "0", "--site", "XXIC00000X", "--output", "/nessuna",
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        QByteArray letto;
        QElapsedTimer t;
        t.start();
        char buf[256];
        while (!letto.contains("Password") && t.elapsed() < 30000) {
            const ssize_t n = ::read(terminale, buf, sizeof buf);
            if (n <= 0)
                break;
            letto.append(buf, n);
        }
        QVERIFY2(letto.contains("Password di SYSDBA"), letto.constData());
        ::kill(pid, SIGINT);
        int stato = 0;
        bool finito = false;
        for (int i = 0; i < kFineEntroMs / 50 && !(finito = ::waitpid(pid, &stato, WNOHANG) == pid); ++i)
            QTest::qWait(50);
        if (!finito) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ssize_t n;
        while ((n = ::read(terminale, buf, sizeof buf)) > 0)
            letto.append(buf, n);
        ::close(terminale);
        QVERIFY2(finito && WIFEXITED(stato), "still running, or killed by the signal");
        QCOMPARE(WEXITSTATUS(stato), 130);
        QVERIFY2(letto.contains("Operazione interrotta dall'utente."), letto.constData());
    }

    // A signal at any moment of the first second, the database's attach among
    // them: the engine must not take it for its own shutdown. The moments count
    // from the reading of the password file, a pipe: the program runs its own
    // code by then (before it, a signal ends any program, as it ends this one).
    void batchStopsInTheFirstSecond_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::addColumn<int>("dopoMs");
        for (int ms : {0, 20, 50, 100, 150, 200, 300, 500, 800}) {
            QTest::addRow("SIGINT a %d ms", ms) << int(SIGINT) << ms;
            QTest::addRow("SIGTERM a %d ms", ms) << int(SIGTERM) << ms;
        }
    }
    void batchStopsInTheFirstSecond()
    {
        QFETCH(int, segnale);
        QFETCH(int, dopoMs);
        const QString tubo = m_dir.filePath(QStringLiteral("password-%1-%2").arg(segnale).arg(dopoMs));
        QVERIFY(::mkfifo(QFile::encodeName(tubo).constData(), 0600) == 0);
        QProcess p;
        prepara(p);
        p.start(bin("Dok"), {"--batch", "--database", m_db, "--user", "SYSDBA", "--year", "2016/2017", "--kind", "2",
                             "--site", "XXIS00000X", "--output", m_dir.filePath(QStringLiteral("primo")),
                             "--on-rejected", "continue", "--password-file", tubo});
        QVERIFY(p.waitForStarted());
        {
            QFile password(tubo); // opens when the program opens it to read
            QVERIFY(password.open(QIODevice::WriteOnly));
            password.write("masterkey\n");
        }
        QTest::qSleep(dopoMs);
        QVERIFY2(p.state() == QProcess::Running, "ended before the signal");
        ::kill(pid_t(p.processId()), segnale);
        QVERIFY(p.waitForFinished(kFineEntroMs));
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 128 + segnale, err.constData());
        QVERIFY2(err.endsWith("Operazione interrotta dall'utente.\n"), err.constData());
        QVERIFY2(!err.contains("connection shutdown") && !err.contains("Accesso al database"), err.constData());
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

    // A signal at the terminal's prompt of the SIDI password, with the database
    // open: the run ends (it must not spin on the terminal).
    void batchStopsAtTheSidiPasswordPrompt_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void batchStopsAtTheSidiPasswordPrompt()
    {
        QFETCH(int, segnale);
        const QByteArray programma = bin("Dok").toLocal8Bit();
        const QByteArray database = m_db.toLocal8Bit();
        const QByteArray uscita = m_dir.filePath(QStringLiteral("sidi")).toLocal8Bit();
        const QByteArray tmp = m_tmp.toLocal8Bit();
        int terminale = -1;
        const pid_t pid = forkpty(&terminale, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::setenv("TMPDIR", tmp.constData(), 1);
            // No password file: the SIDI password is asked on the terminal.
            ::execl(programma.constData(), "Dok", "--batch", "--database", database.constData(), "--user", "SYSDBA",
                    "--year", "2016/2017", "--kind", "0", "--site", "XXIC00000X", "--output", uscita.constData(),
                    "--force-booking", "--sidi-user", "segreteria", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        QByteArray letto;
        QElapsedTimer t;
        t.start();
        char buf[256];
        while (!letto.contains("Password SIDI") && t.elapsed() < 60000) {
            const ssize_t n = ::read(terminale, buf, sizeof buf);
            if (n <= 0)
                break;
            letto.append(buf, n);
        }
        QVERIFY2(letto.contains("Password SIDI di segreteria"), letto.constData());
        ::kill(pid, segnale);
        int stato = 0;
        bool finito = false;
        for (int i = 0; i < kFineEntroMs / 50 && !(finito = ::waitpid(pid, &stato, WNOHANG) == pid); ++i)
            QTest::qWait(50);
        if (!finito) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ssize_t n;
        while ((n = ::read(terminale, buf, sizeof buf)) > 0)
            letto.append(buf, n);
        ::close(terminale);
        QVERIFY2(finito && WIFEXITED(stato), "still running, or killed by the signal");
        QCOMPARE(WEXITSTATUS(stato), 128 + segnale);
        QVERIFY2(letto.contains("Operazione interrotta dall'utente."), letto.constData());
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // "Dok" at its login, and a logged-in window idle before and after an export.
    void windowClosesOnSignal_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<bool>("esporta");
        QTest::addColumn<int>("segnale");
        QTest::addColumn<QByteArray>("quando");
        QTest::newRow("Dok al login, SIGTERM") << "Dok" << false << int(SIGTERM) << QByteArray();
        QTest::newRow("dopo il login, SIGTERM") << "dok_finestra_prova" << false << int(SIGTERM) << QByteArray("PRONTO");
        QTest::newRow("durante un'esportazione, SIGTERM")
            << "dok_finestra_prova" << true << int(SIGTERM) << QByteArray("ESPORTA");
        QTest::newRow("dopo un'esportazione, SIGTERM")
            << "dok_finestra_prova" << true << int(SIGTERM) << QByteArray("PRONTO");
        QTest::newRow("dopo un'esportazione, SIGHUP")
            << "dok_finestra_prova" << true << int(SIGHUP) << QByteArray("PRONTO");
    }
    void windowClosesOnSignal()
    {
        QFETCH(QString, programma);
        QFETCH(bool, esporta);
        QFETCH(int, segnale);
        QFETCH(QByteArray, quando);
        const QString uscita = m_dir.filePath(QLatin1String(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(uscita));

        QProcess p;
        prepara(p);
        QStringList argomenti;
        if (programma != QLatin1String("Dok")) {
            argomenti << m_db;
            if (esporta)
                argomenti << uscita;
        }
        p.start(bin(programma.toLatin1().constData()), argomenti);
        QVERIFY(p.waitForStarted());
        if (programma == QLatin1String("Dok")) {
            QTest::qWait(1000); // the login dialog is up
        } else {
            QByteArray out;
            QVERIFY2(attendi(p, out, quando, QProcess::StandardOutput), p.readAllStandardError().constData());
        }
        ::kill(pid_t(p.processId()), segnale);
        QVERIFY(p.waitForFinished(kFineEntroMs));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + segnale);
        QVERIFY(fileDiLavoro().isEmpty());
        // A run that the signal stopped leaves no archive; one that had ended keeps its own.
        const qsizetype archivi = QDir(uscita).entryList({QStringLiteral("*.zip")}).size();
        QCOMPARE(archivi, quando == "PRONTO" && esporta ? 1 : 0);
        unAltroProgrammaApreIlDatabase();
    }

    // The display goes away under a window that has exported: the window system
    // ends the program from inside its event loop; the program must still detach
    // and end, not hang in the engine's exit handlers holding its files. With a
    // SIGTERM just before, the engine's own handler used to shut the engine down
    // first, and the exit that followed spun in its exit handlers.
    // During an export the exit skips the run's unwinding: its cleanup still runs.
    void displayLost_data()
    {
        QTest::addColumn<bool>("sigterm");
        QTest::addColumn<QByteArray>("quando");
        QTest::newRow("schermo perso dopo un'esportazione") << false << QByteArray("PRONTO");
        QTest::newRow("SIGTERM, poi schermo perso") << true << QByteArray("PRONTO");
        QTest::newRow("schermo perso durante un'esportazione") << false << QByteArray("ESPORTA");
    }
    void displayLost()
    {
        QFETCH(bool, sigterm);
        QFETCH(QByteArray, quando);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed (scripts/setup installs it)");
        QProcess server;
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        QByteArray numero;
        QVERIFY(attendi(server, numero, "\n", QProcess::StandardOutput));
        const QString display = QLatin1Char(':') + QString::fromLatin1(numero.trimmed());

        const QString uscita = m_dir.filePath(QLatin1String(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(uscita));
        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        prepara(p, env);
        p.start(bin("dok_finestra_prova"), {m_db, uscita});
        QByteArray out;
        const bool pronto = attendi(p, out, quando, QProcess::StandardOutput);
        if (pronto && sigterm)
            ::kill(pid_t(p.processId()), SIGTERM);
        server.kill();
        server.waitForFinished();
        QVERIFY2(pronto, p.readAllStandardError().constData());

        QVERIFY(p.waitForFinished(kFineEntroMs));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // 1 is the window system's own exit code; 143 when the SIGTERM closed the
        // window before the window system noticed that its display was gone.
        const int codice = p.exitCode();
        QVERIFY2(codice == 1 || (sigterm && codice == 143), qPrintable(QString::number(codice)));
        QVERIFY(fileDiLavoro().isEmpty());
        QCOMPARE(QDir(uscita).entryList({QStringLiteral("*.zip*")}, QDir::Files | QDir::Hidden).size(),
                 quando == "PRONTO" ? 1 : 0);
        unAltroProgrammaApreIlDatabase();
    }
};

QTEST_MAIN(TestDokArresto)
#include "test_dok_arresto.moc"
