// The private temporary folder of a real process: the usual per-user folder
// stays for the next run; a fresh one, made because the usual name was taken,
// goes when the process ends, unless something of the run is still in it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestCartellaPrivata : public QObject
{
    Q_OBJECT

private slots:
    void cartellaDiRiserva_data()
    {
        QTest::addColumn<QString>("occupata"); // what holds the usual name before the run
        QTest::addColumn<bool>("lascia");      // the run leaves a file in its folder
        QTest::addColumn<bool>("riserva");     // the run had to use a fresh folder
        QTest::addColumn<bool>("resta");       // its folder is there after the run
        QTest::newRow("nome libero") << QString() << false << false << true;
        QTest::newRow("link al posto del nome") << QStringLiteral("link") << false << true << false;
        QTest::newRow("file al posto del nome") << QStringLiteral("file") << false << true << false;
        QTest::newRow("cartella non privata d'altri") << QStringLiteral("altri") << false << true << false;
        QTest::newRow("link, la corsa lascia un file") << QStringLiteral("link") << true << true << true;
    }
    void cartellaDiRiserva()
    {
        QFETCH(QString, occupata);
        QFETCH(bool, lascia);
        QFETCH(bool, riserva);
        QFETCH(bool, resta);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString nome = QStringLiteral("sidilink-%1").arg(::getuid());
        const QString solita = tmp.filePath(nome);
        const QString esca = tmp.filePath(QStringLiteral("esca"));
        if (occupata == QLatin1String("link")) {
            QVERIFY(QDir().mkdir(esca));
            QVERIFY(QFile::link(esca, solita));
        } else if (occupata == QLatin1String("file")) {
            QFile f(solita);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (occupata == QLatin1String("altri")) {
            QVERIFY(QDir().mkdir(solita));
            if (::getuid() == 0) {
                // Root owns whatever it makes: the folder goes to nobody.
                QVERIFY(::chown(QFile::encodeName(solita).constData(), 65534, 65534) == 0);
            } else {
                QSKIP("serve root per dare la cartella a un altro utente");
            }
        }

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/cartella_privata_prova"),
                lascia ? QStringList{QStringLiteral("lascia")} : QStringList{});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString usata = QDir::cleanPath(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed());
        QCOMPARE(usata != solita, riserva);
        if (riserva)
            QVERIFY2(QFileInfo(usata).fileName().startsWith(nome + QLatin1Char('-')), qPrintable(usata));

        QCOMPARE(QFileInfo(usata).isDir(), resta);
        if (resta) // the group and the others cannot even look in
            QCOMPARE(int(QFileInfo(usata).permissions() & 0x0077), 0);
        if (lascia)
            QVERIFY(QFileInfo::exists(usata + QStringLiteral("/traccia.log")));
        // What held the usual name is left as it was, and nothing of the run is in it.
        if (occupata == QLatin1String("link")) {
            QVERIFY(QFileInfo(solita).isSymLink());
            QVERIFY(QDir(esca).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        } else if (occupata == QLatin1String("file")) {
            QVERIFY(QFileInfo(solita).isFile());
        } else if (occupata == QLatin1String("altri")) {
            QVERIFY(QFileInfo(solita).isDir());
            QCOMPARE(QFileInfo(solita).ownerId(), 65534u);
        }
        // Only the folders the test expects.
        const QStringList riserve = QDir(tmp.path()).entryList({nome + QStringLiteral("-*")}, QDir::AllEntries | QDir::System);
        QCOMPARE(riserve.size(), riserva && resta ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestCartellaPrivata)
#include "test_cartella_privata.moc"
