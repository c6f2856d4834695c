// The files doksrv-call and dokpacket write, as a script names them: a target
// that is not a plain file of the user is a bad command line, found before
// anything is read, started or called, and left as it was.
#include "../BersagliDiProva.h"
#include "GatewayProcessi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks that doksrv-call and dokpacket refuse an output target that a helper has planted in place
// of a plain file, and that they create dokpacket's outputs with mode 0600. The data function
// pairs each way an output path is named with each target kind in kBersagli. The test builds a
// valid input and a bait file in a fresh temporary directory, then records the target's
// fingerprint and the directory listing. It runs the program and expects exit code 64, the write
// error on stderr, no stdout, and both records unchanged.
class TestGatewayScrittura : public QObject
{
    Q_OBJECT

private slots:
    // Four ways of naming the file are used: dokpacket's own output argument, doksrv-call's
    // --output and --messages, and the file a download derives under --output-dir. Each is crossed
    // with every target in kBersagli, giving one row per pair.
    void bersaglioRifiutato_data()
    {
        QTest::addColumn<QString>("uso");
        QTest::addColumn<QString>("bersaglio");
        for (const char *uso : {"dokpacket", "output", "messages", "output-dir"})
            for (const QString &b : kBersagli)
                QTest::addRow("%s, %s", uso, qPrintable(b)) << QString::fromLatin1(uso) << b;
    }
    void bersaglioRifiutato()
    {
        QFETCH(QString, uso);
        QFETCH(QString, bersaglio);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An input that would convert: only the target can be refused.
        const QString json = dir.filePath(QStringLiteral("in.json"));
        QFile in(json);
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(R"({"columns":[{"name":"A","type":"string","size":5}],"rows":[["x"]]})");
        in.close();
        // Whatever the planted target leads to, this bait file must still be 12 bytes long after
        // the run.
        const QString esca = dir.filePath(QStringLiteral("bashrc"));
        QVERIFY(scriviEsca(esca));

        QString programma = binarioCostruito(QStringLiteral("doksrv-call"));
        QString file;
        // The password file does not exist, so exit 64 with the write message shows that the
        // target is judged before the password is read.
        QStringList argomenti{"--user", "demo", "--password-file", dir.filePath(QStringLiteral("manca.pw"))};
        if (uso == QLatin1String("dokpacket")) {
            programma = binarioCostruito(QStringLiteral("dokpacket"));
            file = dir.filePath(QStringLiteral("out.cbor"));
            argomenti = QStringList{"to-cbor", json, file};
        } else if (uso == QLatin1String("output-dir")) {
            QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("scarico"))));
            // In download mode the target is not an argument: it is the file the command itself
            // derives inside --output-dir.
            file = dir.filePath(QStringLiteral("scarico/Output_0.cbor"));
            argomenti += QStringList{"download", "1", "XXIC00000X", "2016", "--output-dir", dir.filePath("scarico")};
        } else {
            file = dir.filePath(QStringLiteral("out.cbor"));
            argomenti += QStringList{"esegui", "4", "--input", json, "--" + uso, file};
        }
        QString motivo;
        // A target kind that cannot be planted here must come with a reason, so that a silent
        // failure is not reported as a skip.
        if (!piantaBersaglio(file, bersaglio, esca, &motivo)) {
            QVERIFY2(!motivo.isEmpty(), qPrintable(file));
            QSKIP(qPrintable(motivo));
        }
        // The fingerprint and listing taken now must match the ones taken after the run, so
        // nothing may be created, replaced or left behind.
        const Impronta prima = impronta(file);
        const QStringList primaVoci = voci(dir.path());

        QProcess p;
        p.start(programma, argomenti);
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // 64 is the bad-command-line code; stderr is printed if the code differs.
        QVERIFY2(p.exitCode() == 64, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Impossibile scrivere il file ") + file + QStringLiteral(": ")),
                 qPrintable(err));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(impronta(file) == prima);
        QCOMPARE(QFile(esca).size(), qint64(12));
        QCOMPARE(voci(dir.path()), primaVoci);
    }

    // What dokpacket writes holds pupils' names: the user's alone, whatever the umask.
    void dokpacketPrivato()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString json = dir.filePath(QStringLiteral("in.json"));
        QFile in(json);
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(R"({"columns":[{"name":"COGNOME","type":"string","size":30}],"rows":[["ROSSI"]]})");
        in.close();
        const QString cbor = dir.filePath(QStringLiteral("out.cbor"));
        const QString ritorno = dir.filePath(QStringLiteral("out.json"));
        for (const QStringList &a : {QStringList{"to-cbor", json, cbor}, QStringList{"to-json", cbor, ritorno}}) {
            QProcess p;
            // The umask is cleared in the child only, so a resulting 0600 can come only from the
            // program itself.
            p.setChildProcessModifier([] { ::umask(0); });
            p.start(binarioCostruito(QStringLiteral("dokpacket")), a);
            QVERIFY(p.waitForFinished(30000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            QCOMPARE(int(impronta(a.last()).modo & 07777), 0600);
        }
        // No temporary or extra file may be left beside the two outputs.
        QCOMPARE(voci(dir.path()), (QStringList{"in.json", "out.cbor", "out.json"}));
    }
};

QTEST_GUILESS_MAIN(TestGatewayScrittura)
#include "test_gateway_scrittura.moc"
