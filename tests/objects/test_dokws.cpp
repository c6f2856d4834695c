// The client side of the gateway object: one server process per object on a
// private socket, its creation failures, and its end when the client is gone.
#include "GatewayProcessi.h"
#include "ModoFile.h"

#include <DokSrvBus.h>
#include <DokWS.h>
#include <DokWSErrore.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>


namespace {

// Reads /proc/<pid>/stat and returns false when that file cannot be opened, which covers a process
// that has ended and been reaped.
bool vivo(qint64 pid)
{
    // A zombie counts as gone: it has ended, only its parent has not looked.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray testo = stat.readAll();
    // The command name sits in parentheses and may itself contain ')' or spaces, so the last ')'
    // is taken; a missing ')' gives -1 and the process counts as gone.
    const qsizetype fine = testo.lastIndexOf(')');
    // The state letter sits after ')' and one space: for "1234 (sh) S 1 ..." the last ')' is at 8
    // and mid(10, 1) is "S".
    return fine > 0 && testo.mid(fine + 2, 1) != "Z";
}

// Polls vivo every 20 ms and returns true as soon as the process is gone, or false once more than
// ms have passed, so it can overrun ms by up to one sleep.
bool attendiFine(qint64 pid, int ms)
{
    QElapsedTimer t;
    t.start();
    while (vivo(pid)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

class TestDokWS : public QObject
{
    Q_OBJECT

private slots:
    void creationFailures_data();
    void creationFailures();
    void privateSocketFolder();
    void socketFolderWithoutRuntime_data();
    void socketFolderWithoutRuntime();
    void serverEndsWithItsObject();
    void serverEndsWhenTheClientIsKilled();
    void handStartedServerStopsOnSignal();

private:
    // Gives every test the server program, its environment and a writable place for extra files.
    GatewayInstallato m_gw;
};

// Each row pairs a program with a substring the creation error must contain.
void TestDokWS::creationFailures_data()
{
    QTest::addColumn<QString>("programma");
    QTest::addColumn<QString>("errore");
    QTest::newRow("programma mancante") << "/nessuna/cartella/YbAppDokSrv" << "Programma del server non trovato";
    QTest::newRow("termina all'avvio") << "/bin/false" << "è terminato all'avvio (codice 1)";
    // "LENTO" is a marker that creationFailures replaces with a script; the 300 in the expected
    // text matches the attesaMs set there.
    QTest::newRow("mai pronto") << "LENTO" << "non è pronto dopo 300 ms";
}

void TestDokWS::creationFailures()
{
    QFETCH(QString, programma);
    QFETCH(QString, errore);
    if (programma == QLatin1String("LENTO")) {
        programma = m_gw.file(QStringLiteral("lento.sh"));
        QFile f(programma);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // exec makes sleep take over the script's own pid, so the child lives 30 s and never
        // prints anything.
        f.write("#!/bin/sh\nexec sleep 30\n");
        f.close();
        // Owner execute permission is needed for the script to be started at all.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    DokWS::Opzioni o;
    o.programma = programma;
    // The ready-wait is bounded at 300 ms so the slow row fails quickly and its message can quote
    // this value.
    o.attesaMs = 300;
    QElapsedTimer t;
    t.start();
    try {
        DokWS oggetto(o);
        QFAIL("creato");
    } catch (const DokWSErrore &e) {
        // Compared with contains so only the distinguishing part of the message is fixed; what()
        // is printed on failure.
        QVERIFY2(e.messaggio().contains(errore), e.what());
    }
    // Creation must give up within 3 s, well before the 30 s sleeper would exit on its own.
    QVERIFY(t.elapsed() < 3000);
}

void TestDokWS::privateSocketFolder()
{
    // The folder is loosened to 0755 first, so the 0700 checked below proves that construction
    // tightens it.
    const QString cartella = DokSrvBus::CartellaSocket();
    QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadOther | QFileDevice::ExeOther);
    DokWS::Opzioni o;
    o.programma = m_gw.programma();
    o.ambiente = m_gw.ambiente(QString());
    o.ambiente.remove(QStringLiteral("DOK_SIDI_INI"));
    DokWS oggetto(o);
    QCOMPARE(modoFile(cartella), 0700);
    // The address has the form "unix:path=<folder>/<name>", placing the socket inside the private
    // folder.
    QVERIFY(oggetto.indirizzo().startsWith(QStringLiteral("unix:path=") + cartella + QLatin1Char('/')));
    oggetto.setUtente(QStringLiteral("mario"));
    // The set/get round trip is a real call through the server, so the client has connected before
    // the socket file is checked.
    QCOMPARE(oggetto.Utente(), QStringLiteral("mario"));
    // Once it has answered its client nobody else can reach the object.
    QVERIFY(!QFileInfo::exists(oggetto.indirizzo().mid(10).section(QLatin1Char(','), 0, 0)));
}

// Without a session's runtime folder the sockets go where no other user can
// make the folder first: the shared temporary folder is not used for them.
void TestDokWS::socketFolderWithoutRuntime_data()
{
    // cartella is relative to the test's folder and takes the uid through %1.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("serveRoot");
    QTest::addColumn<QString>("cartella"); // under the test's folder; "*" a fresh one in the temporary folder
    QTest::newRow("doksrv-<uid> fatta prima da un altro utente") << "altrui" << true << "cache/sidilink/doksrv-%1";
    QTest::newRow("XDG_RUNTIME_DIR relativo") << "relativo" << false << "cache/sidilink/doksrv-%1";
    QTest::newRow("cache attraverso un link a una cartella d'altri") << "link" << true << "*";
    QTest::newRow("cache troppo profonda per un socket") << "lunga" << false << "*";
}

void TestDokWS::socketFolderWithoutRuntime()
{
    QFETCH(QString, caso);
    QFETCH(bool, serveRoot);
    QFETCH(QString, cartella);
    if (serveRoot && ::getuid() != 0)
        QSKIP("serve root per dare una cartella a un altro utente");
    QTemporaryDir t;
    QVERIFY(t.isValid());
    const QString tmp = t.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    // Qt's permission flags cannot express the sticky bit, so chmod then sets 01777, making tmp
    // behave like a shared temporary folder.
    QVERIFY(QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777)));
    QVERIFY(::chmod(QFile::encodeName(tmp).constData(), 01777) == 0);
    // occupata is created in advance at the name doksrv-<uid> inside TMPDIR; none of the
    // expectations below accepts occupata itself.
    const QString occupata = QDir(tmp).filePath(QStringLiteral("doksrv-%1").arg(::getuid()));
    QVERIFY(QDir().mkdir(occupata));
    // As root it is handed to uid and gid 65534, another user; without root it stays the user's
    // own.
    if (::getuid() == 0)
        QVERIFY(::chown(QFile::encodeName(occupata).constData(), 65534, 65534) == 0);
    QString cache = t.filePath(QStringLiteral("cache"));
    if (caso == QLatin1String("link")) {
        const QString altrui = t.filePath(QStringLiteral("altrui"));
        QVERIFY(QDir().mkdir(altrui));
        QVERIFY(::chown(QFile::encodeName(altrui).constData(), 65534, 65534) == 0);
        // The cache path becomes a link to a folder owned by another user.
        QVERIFY(QFile::link(altrui, cache));
    } else if (caso == QLatin1String("lunga")) {
        // An 80-character folder name makes any socket path under it too long for a Unix socket
        // address.
        cache = t.filePath(QString(80, QLatin1Char('c')));
    }
    // The client picks the address, in this process; the server is told it.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // A relative runtime folder must be treated like no runtime folder at all.
    if (caso == QLatin1String("relativo"))
        qputenv("XDG_RUNTIME_DIR", "run");
    else
        qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    // qputenv with the saved value comes first; a variable that was absent (null) is then unset,
    // because setting it to an empty value would not be the same state.
    const auto ripristina = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("XDG_CACHE_HOME", cacheHome);
        qputenv("TMPDIR", tmpdir);
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        if (cacheHome.isNull())
            qunsetenv("XDG_CACHE_HOME");
        if (tmpdir.isNull())
            qunsetenv("TMPDIR");
    });

    DokWS::Opzioni o;
    o.programma = m_gw.programma();
    o.ambiente = m_gw.ambiente(QString());
    o.ambiente.remove(QStringLiteral("DOK_SIDI_INI"));
    DokWS oggetto(o);
    oggetto.setUtente(QStringLiteral("mario"));
    QCOMPARE(oggetto.Utente(), QStringLiteral("mario"));
    // mid(10) drops "unix:path=", which is 10 characters, and the section up to ',' drops any
    // further key=value pairs.
    const QString socket = oggetto.indirizzo().mid(10).section(QLatin1Char(','), 0, 0);
    const QString usata = QFileInfo(socket).absolutePath();
    // "*" expects a fresh folder whose name is occupata followed by '-' and some suffix.
    if (cartella == QLatin1String("*"))
        QVERIFY2(usata.startsWith(occupata + QLatin1Char('-')), qPrintable(usata));
    else
        QCOMPARE(usata, t.filePath(cartella.arg(::getuid())));
    // Whichever folder is chosen, it must be private to the user and owned by the user.
    QCOMPARE(modoFile(usata), 0700);
    QCOMPARE(QFileInfo(usata).ownerId(), ::getuid());
}

void TestDokWS::serverEndsWithItsObject()
{
    DokWS::Opzioni o;
    o.programma = m_gw.programma();
    o.ambiente = m_gw.ambiente(QString());
    o.ambiente.remove(QStringLiteral("DOK_SIDI_INI"));
    // Both objects come from the same options, so differing pids mean each object starts its own
    // server.
    auto oggetto = std::make_unique<DokWS>(o);
    auto altro = std::make_unique<DokWS>(o);
    const qint64 pid = oggetto->pidServer();
    const qint64 pidAltro = altro->pidServer();
    QVERIFY(pid != pidAltro);  // one process per object
    QVERIFY(vivo(pid));
    for (auto *o : {&oggetto, &altro}) {
        // Ended by itself, before the destructor would kill it (3 s).
        QElapsedTimer t;
        t.start();
        o->reset();
        // The elapsed time is printed when the check fails.
        QVERIFY2(t.elapsed() < 2900, qPrintable(QString::number(t.elapsed())));
    }
    // Zombies count as gone in vivo, so no reaping wait is needed here.
    QVERIFY(!vivo(pid));
    QVERIFY(!vivo(pidAltro));
}

void TestDokWS::serverEndsWhenTheClientIsKilled()
{
    // A client of our own: this program in client mode, killed outright.
    QProcess cliente;
    QProcessEnvironment env = m_gw.ambiente(QString());
    env.remove(QStringLiteral("DOK_SIDI_INI"));
    // DOKWS_TEST_SERVER tells the child, run in --cliente mode, which server program to start.
    env.insert(QStringLiteral("DOKWS_TEST_SERVER"), m_gw.programma());
    cliente.setProcessEnvironment(env);
    cliente.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cliente")});
    QVERIFY(cliente.waitForReadyRead(10000));
    // The child's first line is the server pid printed by main.
    const qint64 server = cliente.readLine().trimmed().toLongLong();
    QVERIFY(server > 0);
    QVERIFY(vivo(server));
    ::kill(pid_t(cliente.processId()), SIGKILL);
    // The return value is not checked: only the server's end matters.
    cliente.waitForFinished(3000);
    // Nothing tells the server that its client died; it has 3 s to notice by itself.
    QVERIFY(attendiFine(server, 3000));
}

void TestDokWS::handStartedServerStopsOnSignal()
{
    QProcess server;
    QProcessEnvironment env = m_gw.ambiente(QString());
    env.remove(QStringLiteral("DOK_SIDI_INI"));
    server.setProcessEnvironment(env);
    server.start(m_gw.programma(), {});
    QVERIFY(server.waitForReadyRead(10000));
    const QString riga = QString::fromUtf8(server.readLine()).trimmed();
    // A server started by hand announces itself with kPronto followed by its address on its first
    // stdout line.
    QVERIFY2(riga.startsWith(QString::fromLatin1(DokSrvBus::kPronto) + QStringLiteral(" unix:path=")), qPrintable(riga));
    const QString socket = riga.section(QStringLiteral("unix:path="), 1).section(QLatin1Char(','), 0, 0);
    QVERIFY(QFileInfo::exists(socket));
    // No tray offscreen: it says so (checked below) and serves.
    server.terminate();
    QVERIFY(server.waitForFinished(5000));
    // Exit code 143 (128 + 15) with a normal exit means the server caught SIGTERM and left on its
    // own terms rather than being killed by the signal.
    QCOMPARE(server.exitCode(), 128 + SIGTERM);
    // Stopping on the signal must also remove the socket file.
    QVERIFY(!QFileInfo::exists(socket));
    QVERIFY(QString::fromUtf8(server.readAllStandardError()).contains(QStringLiteral("senza icona")));
}

// The same executable is either the test runner or, with the single argument --cliente, a child
// that holds one object.
int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--cliente") == 0) {
        // Holds an object until it is killed.
        QCoreApplication app(argc, argv);
        DokWS::Opzioni o;
        o.programma = qEnvironmentVariable("DOKWS_TEST_SERVER");
        DokWS oggetto(o);
        // stdout to a pipe is buffered, so the flush is what lets the parent's waitForReadyRead
        // see the pid.
        std::printf("%lld\n", oggetto.pidServer());
        std::fflush(stdout);
        // The sleep keeps the object and its server alive; the parent kills this process long
        // before 60 s.
        QThread::sleep(60);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDokWS test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dokws.moc"
