// The history of what Dok sent and the comparison with it, as a script runs
// them: real Dok processes on a demo database.
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TZip.h"
#include "DokInBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Both tests share one demo database and one history, and slots run in declaration order: the
// "tipo" row of refusedArchives takes its kind-0 archive from the history row that
// sendsAreRecordedAndCompared leaves behind.
class TestDokStorico : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

    EsitoDok dok(const QStringList &opzioni)
    {
        return dokInBatch(opzioni, m_dir.filePath(QStringLiteral("tmp")), m_dir.filePath(QStringLiteral("main")));
    }

    // Builds the arguments for a kind-0 export of site XXIC00000X into uscita. Callers append
    // options or edit this list by position, as refusedArchives does for --kind and the check does
    // for --output.
    QStringList base(const QString &uscita)
    {
        return {"--batch", "--database", m_db, "--user", "SYSDBA", "--year", "2016/2017", "--kind", "0",
                "--site", "XXIC00000X", "--output", uscita, "--on-rejected", "continue"};
    }

    // Lists the history one row per line. A failed run becomes a single "exit N: stderr" line, so
    // a caller that expects an empty list or a row count fails and shows the reason.
    QStringList storico(const QStringList &altre = {})
    {
        const EsitoDok e = dok(QStringList{"--history", "--site", "XXIC00000X"} + altre);
        if (e.codice != 0)
            return {QStringLiteral("exit %1: %2").arg(e.codice).arg(e.err)};
        return e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Changes SANANOME of one registry row and demands that exactly one row changed. An id that
    // toInt cannot read becomes 0, matches nothing, and is reported with "(righe: 0)".
    void rinomina(const QString &IdAnagrafe, const QString &Nuovo)
    {
        QString errore;
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("rinomina"), m_db);
            QSqlQuery q(db);
            // After a failed prepare, the exec is skipped because errore is already set, so only
            // the first error is kept.
            if (!q.prepare(QStringLiteral("UPDATE TANA_ANAGRAFICHE SET SANANOME = :N WHERE IANAID = :ID")))
                errore = q.lastError().text();
            q.bindValue(QStringLiteral(":N"), Nuovo);
            q.bindValue(QStringLiteral(":ID"), IdAnagrafe.toInt());
            if (errore.isEmpty() && (!q.exec() || q.numRowsAffected() != 1))
                errore = q.lastError().text() + QStringLiteral(" (righe: %1)").arg(q.numRowsAffected());
            q.finish();
            db.close(); // the program opens the file next: the engine must let it go
        }
        // Called after the block has closed, so no QSqlDatabase handle still refers to the
        // connection when it is removed. The QVERIFY2 comes last because it returns early and
        // would otherwise skip this cleanup.
        QSqlDatabase::removeDatabase(QStringLiteral("rinomina"));
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
        // The later test writes config/SidiLink/Dok.ini and expects Dok to read it, so the config
        // folder is set before any run.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        schooldb::createDemoDatabase(m_db, {80, 3});
    }

    void sendsAreRecordedAndCompared()
    {
        QVERIFY(storico().isEmpty());
        // Nothing sent yet: nothing to compare with, and the run does not start.
        const QString uscita = m_dir.filePath(QStringLiteral("uscita"));
        // Asks to compare with the last send when none has been recorded: exit 1, nothing on
        // stdout, and the output folder is never created.
        EsitoDok e = dok(base(uscita) + QStringList{"--compare-with", "last"});
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.contains(QStringLiteral("Nessun invio precedente nello storico per la sede XXIC00000X, "
                                               "tipo 0, anno 2016/2017")),
                 qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(!QFileInfo::exists(uscita));

        e = dok(base(uscita));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString primo = e.out.trimmed();
        QStringList righe = storico();
        QCOMPARE(righe.size(), 1);
        // Each history row has eleven tab-separated fields: 1 is the kind, 2 the year, 5 the
        // archive name, 7 the per-file counts, and 10 the path of the kept copy.
        QStringList campi = righe.first().split(QLatin1Char('\t'));
        QCOMPARE(campi.size(), 11);
        QCOMPARE(campi[1], QStringLiteral("0"));
        QCOMPARE(campi[2], QStringLiteral("2016/2017"));
        QCOMPARE(campi[5], QFileInfo(primo).fileName());
        // The counts use the form name=built/accepted/rejected. "1/1/0" is the same triple that
        // the check prints for 001TB_USR_USER.
        QVERIFY2(campi[7].startsWith(QStringLiteral("001TB_USR_USER=1/1/0;002TB_ALU_ALUNNI=")), qPrintable(campi[7]));
        const QString copia = campi[10];
        QCOMPARE(TZip::Entries(copia), TZip::Entries(primo));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(copia).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // A name corrected in the registry: the check and the next export say so.
        // The pupil is the first one sent: its id is the booking code (5
        // characters) and the registry's id.
        QString pupilli;
        for (const QString &voce : TZip::Entries(primo))
            if (voce.endsWith(QStringLiteral("002TB_ALU_ALUNNI.TXT")))
                pupilli = QString::fromLatin1(TZip::Read(primo, voce));
        // Splits the first record of the pupils' file on '|'. Field 29 holds the first name. Field
        // 23 holds the 5-character booking code followed by the registry id, so mid(5) leaves only
        // the id.
        const QStringList valori = pupilli.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char('|'));
        QVERIFY(valori.size() > 29);
        const QString nome = valori[29];
        rinomina(valori[23].mid(5), nome + QStringLiteral("INO"));

        const QString report = m_dir.filePath(QStringLiteral("verifica.json"));
        QStringList verifica = base(QString());
        // Removes the value before the flag: indexOf("--output") + 1 only points at the value
        // while the flag is still in the list.
        verifica.removeAt(verifica.indexOf(QStringLiteral("--output")) + 1);
        verifica.removeOne(QStringLiteral("--output"));
        e = dok(verifica + QStringList{"--check-only", "--compare-with", "last", "--report", report});
        // Either 0 or 3 is accepted, since the check may also find things to report.
        QVERIFY2(e.codice == 0 || e.codice == 3, qPrintable(e.err));
        QStringList out = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first three lines are the check summary; the last three are the comparison. Only
        // 002TB_ALU_ALUNNI has 1 in its last column, which is the single renamed pupil.
        QCOMPARE(out.size(), 6); // the check's three lines, then the comparison's
        QVERIFY(out[0].startsWith(QStringLiteral("001TB_USR_USER\t1\t1\t0")));
        QCOMPARE(out.mid(3), (QStringList{"001TB_USR_USER\t0\t0\t0", "002TB_ALU_ALUNNI\t0\t0\t1",
                                          "003TB_ALU_SIT\t0\t0\t0"}));
        QFile f(report);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject confronto = QJsonDocument::fromJson(f.readAll()).object().value("comparison").toObject();
        // The report names the copy kept in the history, not the archive in uscita, as the target
        // of the comparison.
        QCOMPARE(confronto.value("with").toString(), copia);
        const QJsonArray cambi = confronto.value("changes").toArray();
        QCOMPARE(cambi.size(), 1);
        const QJsonObject cambio = cambi.first().toObject();
        QCOMPARE(cambio.value("change").toString(), QStringLiteral("modificato"));
        QVERIFY(cambio.value("pupil").toString().endsWith(nome + QStringLiteral("INO")));
        QVERIFY(!cambio.value("class").toString().isEmpty());
        const QJsonObject campo = cambio.value("fields").toArray().first().toObject();
        QCOMPARE(campo.value("field").toString(), QStringLiteral("Nome"));
        QCOMPARE(campo.value("before").toString(), nome);
        QCOMPARE(campo.value("after").toString(), nome + QStringLiteral("INO"));
        QCOMPARE(storico().size(), 1); // a check sends nothing

        // The export, kept to one copy: the one compared with goes from the
        // history, the comparison still stands.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config/SidiLink"))));
        QFile ini(m_dir.filePath(QStringLiteral("config/SidiLink/Dok.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Keeps only one copy in the history. The next export still compares with the first copy
        // and only then drops it.
        ini.write("[Storico]\nConserva=1\n");
        ini.close();
        e = dok(base(m_dir.filePath(QStringLiteral("uscita2"))) + QStringList{"--compare-with", "last"});
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        out = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An export prints the new archive path first, then the comparison. The comparison is
        // still against the first send, so the rename shows up again.
        QCOMPARE(out.size(), 4);
        QVERIFY(out[0] != primo);
        QCOMPARE(out.mid(1), (QStringList{"001TB_USR_USER\t0\t0\t0", "002TB_ALU_ALUNNI\t0\t0\t1",
                                          "003TB_ALU_SIT\t0\t0\t0"}));
        // Rows are newest first. The older row's copy field turns into "-" and its file is
        // deleted, while the new row ends with the new archive name.
        righe = storico();
        QCOMPARE(righe.size(), 2);
        QVERIFY(righe[0].endsWith(QFileInfo(out[0]).fileName()));
        QVERIFY(righe[1].endsWith(QStringLiteral("\t-")));
        QVERIFY(!QFileInfo::exists(copia));
        QCOMPARE(storico({"--kind", "1"}).size(), 0);
        QCOMPARE(storico({"--year", "2015/2016"}).size(), 0);
        // Whatever the comparison unpacked into the working folder is gone after the run.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("tmp"))).entryList({"*confronto*"}, QDir::Files).size(), 0);
    }

    void refusedArchives_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("missing") << "mancante" << "non esiste.";
        QTest::newRow("damaged") << "danneggiato" << "è danneggiato e non può essere confrontato";
        QTest::newRow("foreign") << "estraneo" << "non è un archivio esportato da Dok";
        QTest::newRow("another kind") << "tipo" << "non è dello stesso tipo di esportazione (1)";
    }
    void refusedArchives()
    {
        QFETCH(QString, caso);
        QFETCH(QString, messaggio);
        // The "mancante" case writes nothing here, so this path does not exist when Dok is run.
        const QString archivio = m_dir.filePath(QStringLiteral("confronto-") + caso + QStringLiteral(".zip"));
        QStringList opzioni = base(m_dir.filePath(QStringLiteral("rifiutato")));
        if (caso == QLatin1String("danneggiato") || caso == QLatin1String("estraneo")) {
            QFile f(archivio);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The damaged file starts with the four-byte zip local header and then stops. The
            // foreign file is plain text.
            f.write(caso == QLatin1String("danneggiato") ? QByteArray("PK\x03\x04 troncato") : QByteArray("testo"));
        } else if (caso == QLatin1String("tipo")) {
            // An archive of kind 0 offered to a kind-1 export.
            const QStringList righe = storico();
            QVERIFY(!righe.isEmpty());
            QVERIFY(QFile::copy(righe.first().section(QLatin1Char('\t'), 10), archivio));
            // Gives a kind-0 archive to a kind-1 export by replacing the value that follows
            // --kind.
            opzioni[opzioni.indexOf(QStringLiteral("--kind")) + 1] = QStringLiteral("1");
        }
        const EsitoDok e = dok(opzioni + QStringList{"--compare-with", archivio});
        // Every refusal happens before the export: exit 1, stderr names the archive, stdout is
        // empty, and no output folder is created.
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.contains(messaggio) && e.err.contains(archivio), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("rifiutato"))));
    }
};

QTEST_GUILESS_MAIN(TestDokStorico)
#include "test_dok_storico.moc"
