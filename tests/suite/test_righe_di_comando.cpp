// Command lines of every program as a script types them, through real
// processes without a display: over-long database credentials, one-dash
// spellings, --help, output folders and arguments that are not text. None may
// open a window, hang or crash.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Esito
{
    int codice = -1; // -1: crashed, or still running after 60 s (a window waiting)
    QString out;
    QString err;
};

// SIDILINK_BIN_DIR and the name are joined with '/'. If the variable is unset, the result is "/"
// plus the name.
QString programma(const QString &nome)
{
    return qEnvironmentVariable("SIDILINK_BIN_DIR") + QLatin1Char('/') + nome;
}

} // namespace

class TestRigheDiComando : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Any earlier content is truncated. If the open fails, nothing is written and the path is
    // returned anyway, so the program under test meets the missing file itself.
    QString file(const QString &nome, const QByteArray &testo) const
    {
        const QString path = m_dir.filePath(nome);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(testo);
        return path;
    }

    // No display of any kind: a window would abort or wait for ever.
    Esito lancia(const QString &nome, const QStringList &argomenti) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With all three removed, no X11 or Wayland server can be found and no platform is forced,
        // so any attempt to open a window has to fail instead of showing one.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        // TMPDIR, SIDILINK_MAIN_DIR and HOME all point into m_dir. Whatever the programs place
        // there stays inside the test's temporary folder, and TMPDIR needs the tmp folder made in
        // initTestCase.
        env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), m_dir.filePath(QStringLiteral("main")));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        p.setProcessEnvironment(env);
        // Relative paths in the rows, such as "x.fdb", "x.so" or "r.ini", resolve inside m_dir.
        p.setWorkingDirectory(m_dir.path());
        // An absolute name, such as /bin/sh, is started as given. Any other name is looked up in
        // the program folder.
        p.start(nome.startsWith(QLatin1Char('/')) ? nome : programma(nome), argomenti);
        // A run still going after 60 s is killed and reaped, and an empty Esito with codice -1 is
        // returned. No row expects -1, so a window left waiting fails the row.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        // A crash also maps to -1. Both streams are read only after the process has ended, and
        // each is decoded with the local 8-bit codec.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // Builds a complete batch command line for Dok with the given user, followed by any extra
    // options. Its output folder "uscita" is the one nessunaFinestraNeBlocco checks is never
    // created.
    QStringList dok(const QString &utente, const QStringList &altre = {}) const
    {
        return QStringList{"--batch", "--database", m_dir.filePath(QStringLiteral("scuola.fdb")), "--user", utente,
                           "--year", "2016/2017", "--kind", "2", "--site", "XXPS00000X", "--output",
                           m_dir.filePath(QStringLiteral("uscita"))}
               + altre;
    }

private slots:
    void initTestCase()
    {
        // Every path below is built from m_dir, and TMPDIR for the programs points to its tmp
        // folder, which must exist before the first run.
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    }

    void nessunaFinestraNeBlocco_data()
    {
        // Each row gives the program, its arguments, the exit code and text expected in stdout and
        // in stderr. A row passes QString() where it asks nothing of that stream.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("stdoutContiene");
        QTest::addColumn<QString>("stderrContiene");

        // One byte can count up to 255, so 300 is just past the limit and 40000 is far past it.
        const QString lungo = QString(40000, QLatin1Char('u'));
        const QString lungo300 = QString(300, QLatin1Char('u'));
        // The password file holds 300 'p' bytes followed by a newline.
        const QString pw300 = file(QStringLiteral("pw300"), QByteArray(300, 'p') + '\n');
        const QString server = QStringLiteral("127.0.0.1/1:/dati/scuola.fdb");
        const QString troppoLungo = QStringLiteral("nome utente del database è troppo lungo");
        const QString passwordLunga = QStringLiteral("password del database è troppo lunga");

        // The engine's connection block holds each item's length in one byte.
        QTest::newRow("Dok utente di 40000") << "Dok" << dok(lungo) << 64 << QString() << troppoLungo;
        // A user name that is too long is expected to exit 64, a command-line error. A password
        // that is too long, in the next row, is expected to exit 1.
        QTest::newRow("Dok utente di 300") << "Dok" << dok(lungo300) << 64 << QString() << troppoLungo;
        QTest::newRow("Dok password di 300")
            << "Dok"
            << QStringList{"--batch", "--database", server, "--user", "SYSDBA", "--password-file", pw300,
                           "--year", "2016/2017", "--kind", "2", "--site", "XXPS00000X", "--output",
                           m_dir.filePath(QStringLiteral("uscita"))}
            << 1 << QString() << passwordLunga;
        // Zup takes the same over-long user through its own set of options.
        QTest::newRow("Zup utente di 40000")
            << "Zup"
            << QStringList{"--batch", "--database", server, "--user", lungo, "--year", "2016/2017", "--site",
                           "XXPS00000X", "--sidi-user", "demo", "--sidi-password-file", pw300}
            << 64 << QString() << troppoLungo;
        QTest::newRow("schooldb utente di 40000")
            << "schooldb" << QStringList{"create", m_dir.filePath(QStringLiteral("a.fdb")), "--user", lungo} << 64
            << QString() << troppoLungo;
        // For schooldb too, a password that is too long is expected to exit 1, while a user that
        // is too long exits 64.
        QTest::newRow("schooldb password di 300")
            << "schooldb"
            << QStringList{"create", m_dir.filePath(QStringLiteral("b.fdb")), "--password-file", pw300} << 1
            << QString() << passwordLunga;

        // One dash works as two, in every spelling of the batch option.
        QTest::newRow("Dok -batch") << "Dok" << QStringList{"-batch"} << 64 << QString()
                                    << QStringLiteral("Manca l'opzione --database");
        // This row fixes only the exit code and allows any message.
        QTest::newRow("Dok --batch=1") << "Dok" << QStringList{"--batch=1", "--database", "x"} << 64 << QString()
                                       << QString();
        QTest::newRow("Zup -batch") << "Zup" << QStringList{"-batch"} << 64 << QString()
                                    << QStringLiteral("Manca l'opzione --database");
        // -help and --help must both exit 0 and print usage text naming the program on stdout.
        QTest::newRow("Zup -help") << "Zup" << QStringList{"-help"} << 0 << QStringLiteral("Zup --batch")
                                   << QString();
        QTest::newRow("Zup --help") << "Zup" << QStringList{"--help"} << 0 << QStringLiteral("Zup --batch")
                                    << QString();
        QTest::newRow("Dok -help") << "Dok" << QStringList{"-help"} << 0 << QStringLiteral("Dok --batch")
                                   << QString();
        QTest::newRow("dokestrai --help") << "dokestrai" << QStringList{"--help"} << 0
                                          << QStringLiteral("dokestrai --code") << QString();
        QTest::newRow("objreg --help") << "objreg" << QStringList{"--help"} << 0
                                       << QStringLiteral("objreg register") << QString();
        // The complaint is expected to be about --sidi-user, not about -code, -year or -output, so
        // those one-dash spellings are expected to be accepted.
        QTest::newRow("dokestrai -code") << "dokestrai"
                                         << QStringList{"-code", "RMIC81200X", "-year", "2016", "-output", "x"}
                                         << 64 << QString() << QStringLiteral("--sidi-user");
        // The test tools too: a wrong command line is 64, said in Italian first.
        QTest::newRow("sidisim opzione ignota") << "sidisim" << QStringList{"--colore"} << 64 << QString()
                                                << QStringLiteral("sidisim: riga di comando non valida");
        QTest::newRow("schooldb opzione ignota")
            << "schooldb" << QStringList{"demo", "x.fdb", "--colore"} << 64 << QString()
            << QStringLiteral("Riga di comando non valida");
        // -registry is expected to be refused with exit 64 and the usage text on stderr.
        QTest::newRow("objreg -registry") << "objreg" << QStringList{"register", "x.so", "-registry", "r.ini"} << 64
                                          << QString() << QStringLiteral("Uso: objreg");

        // Windows without a screen: the program says so and ends.
        const QString schermo = QStringLiteral("nessuno schermo disponibile");
        // With no arguments, Dok and Zup try to open their window. Without a display they must say
        // so and exit 1 rather than time out.
        QTest::newRow("Dok senza schermo") << "Dok" << QStringList{} << 1 << QString() << schermo;
        QTest::newRow("Zup senza schermo") << "Zup" << QStringList{} << 1 << QString() << schermo;

        // Output folders are all checked before any is made.
        const QString unFile = file(QStringLiteral("unfile"), "x");
        QTest::newRow("Dok --log-dir sotto un file")
            << "Dok" << dok(QStringLiteral("SYSDBA"), {"--log-dir", unFile + QStringLiteral("/log")}) << 64
            << QString() << QStringLiteral("non è una cartella");
    }

    void nessunaFinestraNeBlocco()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, argomenti);
        QFETCH(int, codice);
        QFETCH(QString, stdoutContiene);
        QFETCH(QString, stderrContiene);
        const Esito e = lancia(nome, argomenti);
        // Failure messages show the exit code and at most 2000 characters of stderr.
        QVERIFY2(e.codice == codice, qPrintable(QStringLiteral("uscita %1\n%2").arg(e.codice).arg(e.err.left(2000))));
        QVERIFY2(e.out.contains(stdoutContiene), qPrintable(e.out));
        QVERIFY2(e.err.contains(stderrContiene), qPrintable(e.err.left(2000)));
        // A refused command line makes no output folder.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("uscita"))));
    }

    // The help asked with one dash, as a script written for another system
    // would ask it: the same text as --help, exit 0, and no window, no wait,
    // whatever else the program would do with an unknown option.
    void aiutoConUnTrattino_data()
    {
        QTest::addColumn<QString>("nome");
        // These are the nine programs, tools included, whose help is compared under both
        // spellings.
        for (const char *nome : {"Dok", "Zup", "dokestrai", "YbAppDokSrv", "doksrv-call", "dokpacket", "objreg",
                                 "schooldb", "sidisim"})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void aiutoConUnTrattino()
    {
        QFETCH(QString, nome);
        const Esito dueTrattini = lancia(nome, {QStringLiteral("--help")});
        QCOMPARE(dueTrattini.codice, 0);
        // The two-dash help must start with "Uso: ", the program's name and a space. The one-dash
        // help is then compared to it character by character.
        QVERIFY2(dueTrattini.out.startsWith(QStringLiteral("Uso: ") + nome + QLatin1Char(' ')), qPrintable(dueTrattini.out));
        const Esito unTrattino = lancia(nome, {QStringLiteral("-help")});
        QVERIFY2(unTrattino.codice == 0, qPrintable(QStringLiteral("uscita %1\n%2").arg(unTrattino.codice).arg(unTrattino.err)));
        QCOMPARE(unTrattino.out, dueTrattini.out);
        // The one-dash help must also write nothing on stderr.
        QCOMPARE(unTrattino.err, QString());
    }

    // What a script's operator reads when a file is wrong: an Italian sentence
    // saying what failed and what to check; the system's English words, if
    // any, only after it.
    void messaggiItaliani_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("italiano");
        // The password file holds "demo" plus a newline, and the input is an empty file that does
        // exist. In the first two rows, only the password file can be what fails.
        const QString pw = file(QStringLiteral("pw"), "demo\n");
        const QString cartella = m_dir.filePath(QStringLiteral("una-cartella"));
        QDir().mkpath(cartella);
        const QString input = file(QStringLiteral("in.cbor"), QByteArray());
        QTest::newRow("password che non esiste")
            << QStringList{"--user", "demo", "--password-file", m_dir.filePath(QStringLiteral("nessuna")), "esegui",
                           "1", "--input", input}
            << QStringLiteral("il file non esiste: controllare il percorso");
        QTest::newRow("password che è una cartella")
            << QStringList{"--user", "demo", "--password-file", cartella, "esegui", "1", "--input", input}
            << QStringLiteral("è una cartella, non un file");
        QTest::newRow("input che è una cartella")
            << QStringList{"--user", "demo", "--password-file", pw, "esegui", "1", "--input", cartella}
            << QStringLiteral("è una cartella, non un file");
        QTest::newRow("input in una cartella che non esiste")
            << QStringList{"--user", "demo", "--password-file", pw, "esegui", "1", "--input",
                           m_dir.filePath(QStringLiteral("manca/in.cbor"))}
            << QStringLiteral("non esiste: controllare il percorso");
    }
    // Every row runs "doksrv-call esegui 1" and must exit 1 with the fixed prefix, followed later
    // by the expected Italian sentence.
    void messaggiItaliani()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, italiano);
        const Esito e = lancia(QStringLiteral("doksrv-call"), argomenti);
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.startsWith(QStringLiteral("doksrv-call: errore: Impossibile leggere ")), qPrintable(e.err));
        const qsizetype frase = e.err.indexOf(italiano);
        // The sentence must come after position 0, because the prefix comes first.
        QVERIFY2(frase > 0, qPrintable(e.err));
        // Each English system phrase, searched without regard to case, may be missing or may
        // appear after the Italian sentence, never before it.
        for (const char *inglese : {"No such file", "is a directory", "Permission denied"})
            QVERIFY2(e.err.indexOf(QLatin1String(inglese), 0, Qt::CaseInsensitive) < 0
                         || e.err.indexOf(QLatin1String(inglese), 0, Qt::CaseInsensitive) > frase,
                     qPrintable(e.err));
    }

    // A byte that is not UTF-8 would make a folder under another name.
    void argomentoNonTesto_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("Dok") << "Dok";
        QTest::newRow("Zup") << "Zup";
        QTest::newRow("dokestrai") << "dokestrai";
    }
    void argomentoNonTesto()
    {
        QFETCH(QString, nome);
        const QString uscita = m_dir.filePath(QStringLiteral("nontesto"));
        // The shell appends one byte with printf to the output path, which a QString argument
        // could not carry. "$0" is the program and "$1" is uscita, and exec hands the exit code
        // straight back.
        const Esito e = lancia(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"),
                                QStringLiteral("exec \"$0\" --batch --output \"$1$(printf '\\377')\" --year 2016/2017"),
                                programma(nome), uscita});
        QCOMPARE(e.codice, 64);
        QVERIFY2(e.err.contains(QStringLiteral("non sono testo valido")), qPrintable(e.err));
        // No folder whose name starts with "nontesto" may appear, whatever name the byte would
        // have turned into.
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("nontesto*")}, QDir::Dirs).isEmpty());
    }
};

// The test itself builds no widget, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRigheDiComando)
#include "test_righe_di_comando.moc"
