// Dok --batch --kind 1 as a script runs it: a real process on the demo and the
// fixture school, its exit codes, its stdout and stderr, and what it leaves on disk.
#include "../../CartellaPrivataDiProva.h"
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TZip.h"
#include "../BasiDiProva.h"
#include "DokInBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Esito = EsitoDok;

// Archive names are this prefix, then a 12-character stamp, then ".zip";
// archiveHoldsTheExpectedRecordFiles checks that shape and continueWritesTheArchiveAndTheLog
// checks the prefix under the output folder.
const QString kPrefissoArchivio = QStringLiteral("AVVIOSCUOLAINFANZIA_XXAA00000X_");

} // namespace

class TestDokBatchInfanzia : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    // Passed to dokInBatch as the program's temporary folder; fileDiLavoro looks under
    // cartellaPrivataDiProva of it.
    QString m_tmp; // the program's temporary folder, so its working files can be checked

    Esito dok(const QStringList &opzioni)
    {
        return dokInBatch(opzioni, m_tmp, m_dir.filePath(QStringLiteral("main")));
    }

    // Options shared by every run here; an empty db selects the demo database m_db. Callers append
    // the options that decide how rejected pupils, logs and sites are handled.
    QStringList base(const QString &uscita, const QString &db = QString())
    {
        return {"--batch", "--database", db.isEmpty() ? m_db : db, "--user", "SYSDBA", "--year", "2016/2017",
                "--kind", "1", "--site", "XXAA00000X", "--output", uscita};
    }

    // Each test expects this list to be empty after the run, whether the run succeeded, was
    // cancelled or failed. A Flussi folder that does not exist also gives an empty list.
    QStringList fileDiLavoro() const { return QDir(cartellaPrivataDiProva(m_tmp) + QStringLiteral("/Flussi")).entryList(QDir::Files); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        m_tmp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        // The first three tests share this one demo database; builderErrorLeavesNothing edits a
        // copy, so the shared file keeps its data for the other tests.
        schooldb::createDemoDatabase(m_db, {80, 3});
    }

    void continueWritesTheArchiveAndTheLog()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("continua"));
        const QString log = m_dir.filePath(QStringLiteral("log"));
        // "continue" lets the run go past the rejected pupils, and the log is written into its own
        // folder.
        const Esito e = dok(base(uscita) + QStringList{"--on-rejected", "continue", "--log-dir", log});
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString archivio = e.out.trimmed();
        // stdout holds exactly one line, the archive path, so a script can read it as the result.
        QCOMPARE(e.out.count(QLatin1Char('\n')), 1);
        QVERIFY2(archivio.startsWith(QDir(uscita).filePath(kPrefissoArchivio)), qPrintable(archivio));
        const QStringList voci = TZip::Entries(archivio);
        // One "##" header entry followed by six record files.
        QCOMPARE(voci.size(), 7);
        QVERIFY(voci.at(0).startsWith(QStringLiteral("##XXAA00000XFGHIJ1006201600FINORV20160401")));
        const char *const tipi[] = {"001TB_USR_AS", "004TB_USR_USER", "005TB_USR_SEDI", "006TB_ALU_SEZ_ANAG",
                                    "007TB_ALU_ALUNNI", "008TB_ALU_SIT"};
        // Entries 1 to 6 must end with the types in this order, so the archive order is checked as
        // well as its contents.
        for (int i = 0; i < 6; ++i)
            QVERIFY2(voci.at(i + 1).endsWith(QLatin1String(tipi[i]) + QStringLiteral(".TXT")), qPrintable(voci.at(i + 1)));
        QVERIFY(fileDiLavoro().isEmpty());

        // The demo's section cases and its pupil with a withdrawal date are in the log.
        const QByteArray testo = leggi(QDir(log).filePath(QStringLiteral("TevoExport.Log")));
        // SIDILINK_VERSION is joined to the literals at compile time; the log opens with the
        // version line and then the 006 record block.
        QVERIFY(testo.startsWith("Versione: " SIDILINK_VERSION "\r\n\r\nFLUSSO: 006TB_ALU_SEZ_ANAG\r\n"));
        QVERIFY(testo.contains("\r\nFLUSSO: 008TB_ALU_SIT\r\n"));
        // stderr carries the progress lines as well as both the warning and the information
        // messages, even though the exit code is 0.
        for (const char *riga : {"CONTROLLO SEZIONI\n", "RICHIESTA CODICE PRENOTAZIONE\n", "001TB_USR_AS\n",
                                 "005TB_USR_SEDI\n", "008TB_ALU_SIT\n", "CREAZIONE FILE IN CORSO\n",
                                 "ESPORTAZIONE CONCLUSA\n", "Avviso: Esportazione non conclusa correttamente: ",
                                 "Informazione: Esportazione conclusa correttamente. "})
            QVERIFY2(e.err.contains(QString::fromUtf8(riga)), riga);
        // This export prints no "Riepilogo" summary.
        QVERIFY(!e.err.contains(QStringLiteral("Riepilogo")));
    }

    void cancelAtTheLogLeavesNothing()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("annulla"));
        // Without --on-rejected the run stops at the log step, which is treated as a cancel: exit
        // code 2, empty stdout, and nothing in the output folder.
        const Esito e = dok(base(uscita));
        QCOMPARE(e.codice, 2);
        QVERIFY(e.out.isEmpty());
        QVERIFY(e.err.contains(QStringLiteral("Informazione: Esportazione annullata.")));
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
    }

    void builderErrorLeavesNothing()
    {
        const QString copia = m_dir.filePath(QStringLiteral("senzadata.fdb"));
        QVERIFY(QFile::copy(m_db, copia));
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("copia"), copia);
            QSqlQuery q(db);
            // Clearing DSTART for site 6 makes the record builder fail on missing site data.
            QVERIFY(q.exec(QStringLiteral("UPDATE TSEDINF_SEDEINFO SET DSTART = NULL WHERE ISEDID = 6")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copia"));
        const QString uscita = m_dir.filePath(QStringLiteral("errore"));
        const Esito e = dok(base(uscita, copia) + QStringList{"--on-rejected", "continue"});
        // Exit code 1 is a build error, as distinct from 2 for a cancel and 0 for success.
        QCOMPARE(e.codice, 1);
        QVERIFY(e.out.isEmpty());
        QVERIFY2(e.err.contains(QStringLiteral("Errore: Nelle informazioni sulla sede mancano dei dati obbligatori.")),
                 qPrintable(e.err));
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // The hand-written record files of the fixture school through the whole
    // program; the code has two sites, so the chooser is answered.
    void archiveHoldsTheExpectedRecordFiles()
    {
        const QString casi = cartellaCasi() + QStringLiteral("infanzia/");
        const QString db = m_dir.filePath(QStringLiteral("infanzia.fdb"));
        creaDatabaseDiProva(db, QStringLiteral("infanzia"));
        const QString uscita = m_dir.filePath(QStringLiteral("infanzia"));
        // The fixture code has two sites, so --site-id and --school-type answer the choice that
        // would otherwise be asked.
        const Esito e =
            dok(base(uscita, db) + QStringList{"--on-rejected", "continue", "--site-id", "5", "--school-type", "MATERNA"});
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString archivio = e.out.trimmed();
        const QString nome = QFileInfo(archivio).fileName();
        // The stamp is the 12 characters after the prefix; the next line then requires that
        // nothing other than ".zip" follows it.
        const QString timbro = nome.mid(kPrefissoArchivio.size(), 12);
        QCOMPARE(nome, kPrefissoArchivio + timbro + QStringLiteral(".zip"));
        const QStringList attesi = QDir(casi + QStringLiteral("expected")).entryList(QDir::Files, QDir::Name);
        const QStringList voci = TZip::Entries(archivio);
        QCOMPARE(voci.size(), attesi.size());
        for (const QString &voce : voci) {
            QString atteso = voce;
            // The expected files carry a fixed stamp; for example, an entry stamped 201703151045
            // is looked up under the same name with 201609301230 in its place.
            atteso.replace(timbro, QStringLiteral("201609301230"));
            QVERIFY2(attesi.contains(atteso), qPrintable(voce));
            const QByteArray fatto = TZip::Read(archivio, voce);
            const QByteArray voluto = leggi(casi + QStringLiteral("expected/") + atteso);
            // Both the byte count and righe() of each written entry must match the expected file.
            QCOMPARE(fatto.size(), voluto.size());
            QCOMPARE(righe(fatto), righe(voluto));
        }
        QVERIFY(fileDiLavoro().isEmpty());
    }
};

// Q_OBJECT in a .cpp file needs the .moc include below; the slots run in declaration order after
// initTestCase.
QTEST_GUILESS_MAIN(TestDokBatchInfanzia)
#include "test_dok_batch_infanzia.moc"
