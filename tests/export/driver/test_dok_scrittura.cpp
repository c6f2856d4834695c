// What Dok --batch writes, as a script runs it: a target that is not a plain
// file of the user is refused before the database is opened, a full disk ends
// the run with an error and leaves the older file as it was, and every file
// holding pupils' data is the user's alone wherever the working folder is.
#include "../../BersagliDiProva.h"
#include "../../CartellaPrivataDiProva.h"
#include "../BasiDiProva.h"
#include "DemoData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

struct Esito
{
    int codice = -1;
    QString out;
    QString err;
};

const QString kNomeScrutini = QStringLiteral("XXPS00000X201617VANORV20170604.TXT");

} // namespace

class TestDokScrittura : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;        // the demo institute: kinds 0 and the check
    QString m_scrutini;  // the year-end fixture: kind 2
    QString m_mappa;
    QString m_tmp;

    Esito dok(const QStringList &opzioni, const QString &tmp = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.isEmpty() ? m_tmp : tmp);
        env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), m_dir.filePath(QStringLiteral("main")));
        p.setProcessEnvironment(env);
        // The usual umask of a desktop session: the program itself must make its files private.
        p.setChildProcessModifier([] { ::umask(022); });
        p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/Dok"), opzioni);
        if (!p.waitForFinished(240000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QStringList base(const QString &db, const QString &tipo, const QString &sede)
    {
        return {"--batch", "--database", db, "--user", "SYSDBA", "--year", "2016/2017", "--kind", tipo, "--site", sede};
    }
    QStringList verifica(const QString &report)
    {
        return base(m_db, QStringLiteral("0"), QStringLiteral("XXIC00000X"))
               + QStringList{"--check-only", "--report", report, "--force-booking"};
    }
    QStringList esporta(const QString &uscita)
    {
        return base(m_db, QStringLiteral("0"), QStringLiteral("XXIC00000X"))
               + QStringList{"--output", uscita, "--on-rejected", "continue"};
    }
    QStringList scrutini(const QString &uscita)
    {
        return base(m_scrutini, QStringLiteral("2"), QStringLiteral("XXPS00000X"))
               + QStringList{"--output", uscita, "--religion-map", m_mappa, "--on-rejected", "continue",
                             "--school-type", "SUPERIORE"};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        m_scrutini = m_dir.filePath(QStringLiteral("scrutini.fdb"));
        m_tmp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        schooldb::createDemoDatabase(m_db, {80, 3});
        creaDatabaseDiProva(m_scrutini, QStringLiteral("scrutini"));
        m_mappa = m_dir.filePath(QStringLiteral("religione.txt"));
        QFile f(m_mappa);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("B - BUONO=Buono\nNA - NON SI AVVALE=Non si avvale\n");
    }

    // A target that is not a plain file of the user is a bad command line:
    // found before the database is opened, it leaves everything as it was.
    void bersaglioRifiutato_data()
    {
        QTest::addColumn<QString>("uso");       // report, log, scrutini
        QTest::addColumn<QString>("bersaglio"); // what sits where the file would go
        for (const char *uso : {"report", "log", "scrutini"})
            for (const QString &b : kBersagli + QStringList{QStringLiteral("database")})
                QTest::addRow("%s, %s", uso, qPrintable(b)) << QString::fromLatin1(uso) << b;
    }
    void bersaglioRifiutato()
    {
        QFETCH(QString, uso);
        QFETCH(QString, bersaglio);
        QTemporaryDir dir(m_dir.filePath(QStringLiteral("rifiuto-XXXXXX")));
        QVERIFY(dir.isValid());
        const QString uscita = dir.filePath(QStringLiteral("uscita"));
        const QString db = uso == QLatin1String("scrutini") ? m_scrutini : m_db;
        QString file;
        QStringList opzioni;
        if (uso == QLatin1String("report")) {
            file = dir.filePath(QStringLiteral("report.json"));
            opzioni = verifica(file);
        } else if (uso == QLatin1String("log")) {
            const QString log = dir.filePath(QStringLiteral("log"));
            QVERIFY(QDir().mkpath(log));
            file = log + QStringLiteral("/TevoExport.Log");
            opzioni = esporta(uscita) + QStringList{"--log-dir", log};
        } else {
            QVERIFY(QDir().mkpath(uscita));
            file = uscita + QLatin1Char('/') + kNomeScrutini;
            opzioni = scrutini(uscita);
        }
        const QString esca = dir.filePath(QStringLiteral("bashrc"));
        QVERIFY(scriviEsca(esca));
        if (bersaglio == QLatin1String("database")) {
            if (uso == QLatin1String("report"))
                file = db; // the database itself, by its own name
            else // by another name
                QVERIFY(::link(QFile::encodeName(db).constData(), QFile::encodeName(file).constData()) == 0);
        } else if (QString motivo; !piantaBersaglio(file, bersaglio, esca, &motivo)) {
            QVERIFY2(!motivo.isEmpty(), qPrintable(file));
            QSKIP(qPrintable(motivo));
        }
        if (uso == QLatin1String("report"))
            opzioni = verifica(file);
        const Impronta prima = impronta(file);
        const Impronta database = impronta(db);
        const QStringList primaVoci = voci(dir.path());

        const Esito r = dok(opzioni);
        QCOMPARE(r.codice, 64);
        QVERIFY2(r.err.contains(QStringLiteral("Impossibile scrivere il file ") + file + QStringLiteral(": ")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(impronta(file) == prima);
        QVERIFY(impronta(db) == database);
        QCOMPARE(QFile(esca).size(), qint64(12));
        QCOMPARE(voci(dir.path()), primaVoci);
        if (uso != QLatin1String("scrutini"))
            QVERIFY(!QFileInfo::exists(uscita));
        else
            QCOMPARE(voci(uscita), QStringList{kNomeScrutini});
    }

    // A full disk (a filesystem of one page, taken by an older file): every
    // kind of output fails with the reason, the older file stays byte for
    // byte and no temporary file is left.
    void discoPieno_data()
    {
        QTest::addColumn<QString>("uso");
        QTest::newRow("report della verifica") << "report";
        QTest::newRow("log di validazione") << "log";
        QTest::newRow("file dello scrutinio") << "scrutini";
        QTest::newRow("archivio") << "archivio";
    }
    void discoPieno()
    {
        QFETCH(QString, uso);
        if (::getuid() != 0)
            QSKIP("serve root per montare un file system piccolo");
        const QString pieno = m_dir.filePath(QStringLiteral("pieno"));
        QVERIFY(QDir().mkpath(pieno));
        QVERIFY2(::mount("tmpfs", QFile::encodeName(pieno).constData(), "tmpfs", 0, "size=4k,mode=0700") == 0,
                 std::strerror(errno));
        const auto smonta = qScopeGuard([&pieno] { ::umount2(QFile::encodeName(pieno).constData(), MNT_DETACH); });

        QStringList opzioni;
        QString vecchio;
        if (uso == QLatin1String("report")) {
            vecchio = pieno + QStringLiteral("/report.json");
            opzioni = verifica(vecchio);
        } else if (uso == QLatin1String("log")) {
            vecchio = pieno + QStringLiteral("/TevoExport.Log");
            opzioni = esporta(m_dir.filePath(QStringLiteral("archivi-log"))) + QStringList{"--log-dir", pieno};
        } else if (uso == QLatin1String("scrutini")) {
            vecchio = pieno + QLatin1Char('/') + kNomeScrutini;
            opzioni = scrutini(pieno);
        } else {
            vecchio = pieno + QStringLiteral("/NUOVOAVVIOSCUOLA_precedente.zip");
            opzioni = esporta(pieno);
        }
        QFile f(vecchio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(3000, 'v')) == 3000 && f.flush());
        f.close();

        const Esito r = dok(opzioni);
        QVERIFY2(r.codice == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Spazio su disco esaurito")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("ESPORTAZIONE CONCLUSA")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("salvato")), qPrintable(r.err));
        // The check prints its summary before it writes the report; nothing else names a file.
        QVERIFY2(uso == QLatin1String("report") || r.out.isEmpty(), qPrintable(r.out));
        QCOMPARE(voci(pieno), QStringList{QFileInfo(vecchio).fileName()});
        QCOMPARE(QFile(vecchio).size(), qint64(3000));
        QVERIFY(QDir(cartellaPrivataDiProva(m_tmp) + QStringLiteral("/Flussi")).entryList(QDir::Files).isEmpty());
    }

    // The working folder on another filesystem than --output: the scrutini file
    // is written anew in --output, the user's alone, not moved with the mode
    // its copy would get.
    void scrutiniDaAltroFileSystem()
    {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
            QSKIP("manca /dev/shm");
        QTemporaryDir tmp(QStringLiteral("/dev/shm/sidilink-prova-XXXXXX"));
        QVERIFY(tmp.isValid());
        QTemporaryDir uscita(m_dir.filePath(QStringLiteral("uscita-XXXXXX")));
        QVERIFY(uscita.isValid());
        const Esito r = dok(scrutini(uscita.path()), tmp.path());
        QVERIFY2(r.codice == 0, qPrintable(r.err));
        const QString file = uscita.filePath(kNomeScrutini);
        QCOMPARE(r.out.trimmed(), file);
        QCOMPARE(int(impronta(file).modo & 07777), 0600);
        QCOMPARE(voci(uscita.path()), QStringList{kNomeScrutini});
        QVERIFY(QDir(cartellaPrivataDiProva(tmp.path()) + QStringLiteral("/Flussi")).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDokScrittura)
#include "test_dok_scrittura.moc"
