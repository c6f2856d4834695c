// Dok --batch --check-only as a script runs it, on the fixtures of every export
// kind: the database is left as it was, SIDI hears nothing, no file is written
// but the log and the report, and the summary, the log and the warnings are
// those the fixtures give.
#include "SchoolDatabase.h"
#include "../BasiDiProva.h"
#include "DokInBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Every row of every table of the database, as text: what a run may not change.
QStringList righeDatabase(const QString &path)
{
    QStringList righe;
    {
        QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("righe"), path);
        QStringList tabelle;
        {
            // Every statement ends before the detach, or the file stays open in this process.
            QSqlQuery t(db);
            t.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
            while (t.next())
                tabelle << t.value(0).toString();
        }
        for (const QString &tabella : std::as_const(tabelle)) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM ") + tabella);
            while (q.next()) {
                QStringList valori;
                for (int i = 0; i < q.record().count(); ++i)
                    valori << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                righe << tabella + QStringLiteral(": ") + valori.join(QLatin1Char('|'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("righe"));
    std::sort(righe.begin(), righe.end());
    return righe;
}

QString attesi(const QString &caso)
{
    return cartellaCasi() + caso + QStringLiteral("/expected/");
}

// Tax codes and birth dates that give each warning; every other pupil of the
// start-of-year and infanzia fixtures gets a made-up code, which no rule reads.
const char kAvvio[] =
    "INSERT INTO TPRM_PARAM (IPRMID, SPRMPROG, SPRMCOD, IPRMVAL) VALUES (4100, 'kbd', 'bUseIdSidiInd', 1);\n"
    "UPDATE TSCOD_CODICETEVO SET SSCODPRENOTAZIONE = '';\n"
    "UPDATE TANA_ANAGRAFICHE SET LANACODFISFITT = 1;\n"
    "UPDATE TANA_ANAGRAFICHE SET LANACODFISFITT = 0 WHERE IANAID = 1;\n"
    "UPDATE TANA_ANAGRAFICHE SET LANACODFISFITT = 0, SANACODFISCALE = 'RSSMRA85T10A562S' WHERE IANAID = 6;\n"
    "UPDATE TANA_ANAGRAFICHE SET LANACODFISFITT = 0, SANACODFISCALE = 'NRIPLA0XM08H501G' WHERE IANAID = 7;\n"
    "UPDATE TANA_ANAGRAFICHE SET SANACODFISCALE = 'BLUMRA05R10H501I' WHERE IANAID = 10;\n";
const char kInfanzia[] =
    "UPDATE TANA_ANAGRAFICHE SET LANACODFISFITT = 1;\n"
    "UPDATE TANA_ANAGRAFICHE SET LANACODFISFITT = 0, SANACODFISCALE = 'RSSMRA85T10A562T' WHERE IANAID = 3;\n";
const char kFineAnno[] =
    "UPDATE TSCOD_CODICETEVO SET SSCODPRENOTAZIONE = '';\n"
    "UPDATE TANA_ANAGRAFICHE SET SANACODFISCALE = 'RSSMRA85T10A562S', DANANASCITA = '2001-12-10' WHERE IANAID = 1;\n"
    "UPDATE TANA_ANAGRAFICHE SET SANACODFISCALE = 'RSSMRA85T10A562S' WHERE IANAID = 9;\n"
    "UPDATE TANA_ANAGRAFICHE SET DANANASCITA = '1996-01-01' WHERE IANAID = 8;\n"
    "UPDATE TANA_ANAGRAFICHE SET DANANASCITA = '1998-05-05' WHERE IANAID = 11;\n"
    "UPDATE TANA_ANAGRAFICHE SET SANACODFISCALE = 'RSSMRA85T10A562T' WHERE IANAID = 12;\n";

} // namespace

class TestDokVerifica : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tmp;
    QString m_mappa;
    QString m_pw;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tmp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        m_mappa = m_dir.filePath(QStringLiteral("religione.txt"));
        QFile f(m_mappa);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("B - BUONO=Buono\nNA - NON SI AVVALE=Non si avvale\n");
        f.close();
        m_pw = m_dir.filePath(QStringLiteral("sidi.pw"));
        QFile pw(m_pw);
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("demo\n");
    }

    void checkOnly_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("altro");
        QTest::addColumn<QString>("sede");
        QTest::addColumn<QStringList>("opzioni");
        // FILE, BUILT, ACCEPTED, REJECTED; "*" where the records were not counted by hand.
        QTest::addColumn<QStringList>("riepilogo");
        QTest::addColumn<QString>("logAtteso"); // the export's own log of the case, when the fixture has one
        QTest::addColumn<QStringList>("avvisi"); // pupil|class|code

        // Accepted records: the lines of the export's files of the same fixture.
        QTest::newRow("avvio") << 0 << "avvio" << QString::fromLatin1(kAvvio) << "XXIC00000X"
                               << QStringList{"--site-id", "5"}
                               << QStringList{"001TB_USR_USER\t1\t1\t0", "002TB_ALU_ALUNNI\t11\t7\t4",
                                              "003TB_ALU_SIT\t11\t3\t8"}
                               << QString()
                               << QStringList{"BIANCHI GIULIA|1A|CF_CONTROLLO", "BLU MARIO|1A|CF_DOPPIO",
                                              "MARRONE ANNA|3A|ETA", "MARRONE ANNA|3A|CF_DOPPIO",
                                              "NERI PAOLO|1A|CF_FORMA", "VERDI LUCA|1A|CF_DATI"};
        // A primary school type given for a pre-primary site: still no age to expect.
        QTest::newRow("infanzia") << 1 << "infanzia" << QString::fromLatin1(kInfanzia) << "XXAA00000X"
                                  << QStringList{"--site-id", "5", "--school-type", "ELEMENTARE"}
                                  << QStringList{"001TB_USR_AS\t1\t1\t0", "004TB_USR_USER\t1\t1\t0",
                                                 "005TB_USR_SEDI\t2\t2\t0", "006TB_ALU_SEZ_ANAG\t5\t2\t3",
                                                 "007TB_ALU_ALUNNI\t11\t7\t4", "008TB_ALU_SIT\t11\t5\t6"}
                                  << QString() << QStringList{"VERDI LUCA|1A|CF_CONTROLLO"};
        // Only the chosen classes: the IeFP pupils are not this export's.
        QTest::newRow("scrutini") << 2 << "scrutini" << QString::fromLatin1(kFineAnno) << "XXPS00000X"
                                  << QStringList{"--religion-map", m_mappa}
                                  << QStringList{"XXPS00000X201617VANORV20170604.TXT\t*\t23\t*"}
                                  << attesi(QStringLiteral("scrutini")) + QStringLiteral("finale/TevoExport.Log")
                                  << QStringList{"ROSSI MARIO|3A|CF_DATI", "ROSSI MARIO|3A|CF_DOPPIO",
                                                 "VIOLA MARTA|3A|ETA", "AZZURRO GIULIA|4B|CF_DOPPIO"};
        QTest::newRow("esiti") << 3 << "scrutini" << QString::fromLatin1(kFineAnno) << "XXPS00000X"
                               << QStringList{"--school-type", "MEDIA"}
                               << QStringList{"001TB_ALU_ESI_FIN\t5\t4\t1"}
                               << attesi(QStringLiteral("scrutini")) + QStringLiteral("esiti/TevoExport.Log")
                               << QStringList{"ROSSI MARIO|3A|CF_DATI", "ROSSI MARIO|3A|CF_DOPPIO",
                                              "VIOLA MARTA|3A|ETA", "AZZURRO GIULIA|4B|CF_DOPPIO",
                                              "GRIGIO LUIGI|1Q|CF_CONTROLLO", "MARRONE SARA|1Q|ETA"};
    }
    void checkOnly()
    {
        QFETCH(int, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, altro);
        QFETCH(QString, sede);
        QFETCH(QStringList, opzioni);
        QFETCH(QStringList, riepilogo);
        QFETCH(QString, logAtteso);
        QFETCH(QStringList, avvisi);

        QTemporaryDir cartella;
        const QString db = cartella.filePath(QStringLiteral("scuola.fdb"));
        creaDatabaseDiProva(db, caso, altro);
        const QStringList prima = righeDatabase(db);
        QVERIFY(prima.size() > 100);

        // A SIDI that records whatever reaches it; the booking code it would be asked for is not stored.
        QProcess sim;
        const QString richieste = cartella.filePath(QStringLiteral("richieste.log"));
        sim.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/sidisim"),
                  {"--write-config", cartella.filePath(QStringLiteral("sidi.ini")), "--log", richieste});
        QVERIFY(sim.waitForReadyRead(30000));

        const QString uscita = cartella.filePath(QStringLiteral("uscita"));
        const QString log = cartella.filePath(QStringLiteral("log"));
        const QString report = cartella.filePath(QStringLiteral("report.json"));
        const QString lavoro = cartella.filePath(QStringLiteral("lavoro/bin"));
        QVERIFY(QDir().mkpath(lavoro));
        const EsitoDok e = dokInBatch(
            QStringList{"--batch", "--check-only", "--database", db, "--user", "SYSDBA", "--year", "2016/2017",
                        "--kind", QString::number(tipo), "--site", sede, "--output", uscita, "--log-dir", log,
                        "--report", report, "--sidi-config", cartella.filePath(QStringLiteral("sidi.ini")),
                        "--sidi-user", "demo", "--sidi-password-file", m_pw, "--on-rejected", "continue"}
                + opzioni,
            m_tmp, cartella.filePath(QStringLiteral("main")), lavoro);
        sim.kill();
        sim.waitForFinished();
        QVERIFY2(e.codice == 3, qPrintable(e.err));

        // Nothing written, stored or sent.
        QCOMPARE(righeDatabase(db), prima);
        QVERIFY2(QFileInfo(richieste).size() == 0, qPrintable(QString::fromUtf8(leggi(richieste))));
        QVERIFY(!QFileInfo::exists(uscita));
        QVERIFY(!QFileInfo::exists(cartella.filePath(QStringLiteral("lavoro/usr"))));
        QVERIFY(QDir(m_tmp + QStringLiteral("/Flussi")).entryList(QDir::Files).isEmpty());
        QCOMPARE(QDir(log).entryList(QDir::Files), QStringList{"TevoExport.Log"});
        QCOMPARE(QFileInfo(report).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // The summary on stdout.
        const QStringList righe = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(righe.size(), riepilogo.size());
        for (int i = 0; i < righe.size(); ++i) {
            const QStringList avuto = righe.at(i).split(QLatin1Char('\t'));
            const QStringList atteso = riepilogo.at(i).split(QLatin1Char('\t'));
            QCOMPARE(avuto.size(), 4);
            for (int c = 0; c < 4; ++c)
                if (atteso.at(c) != QLatin1String("*"))
                    QCOMPARE(avuto.at(c), atteso.at(c));
            QCOMPARE(avuto.at(1).toInt(), avuto.at(2).toInt() + avuto.at(3).toInt());
        }

        // The log is the export's: byte for byte where the fixture keeps it, and never the warnings.
        const QByteArray testoLog = leggi(QDir(log).filePath(QStringLiteral("TevoExport.Log")));
        if (!logAtteso.isEmpty())
            QCOMPARE(testoLog, leggi(logAtteso));
        else
            QVERIFY(testoLog.startsWith("Versione: " SIDILINK_VERSION "\r\n"));
        QVERIFY(!testoLog.contains("Codice fiscale"));

        // The report: the same summary, the rejected records and every warning.
        const QJsonObject r = QJsonDocument::fromJson(leggi(report)).object();
        QCOMPARE(r.value(QStringLiteral("kind")).toInt(), tipo);
        QCOMPARE(r.value(QStringLiteral("site")).toString(), sede);
        const QJsonArray record = r.value(QStringLiteral("records")).toArray();
        QCOMPARE(record.size(), righe.size());
        int scartati = 0;
        for (int i = 0; i < record.size(); ++i) {
            const QJsonObject o = record.at(i).toObject();
            QCOMPARE(QStringLiteral("%1\t%2\t%3\t%4")
                         .arg(o.value(QStringLiteral("file")).toString())
                         .arg(o.value(QStringLiteral("built")).toInt())
                         .arg(o.value(QStringLiteral("accepted")).toInt())
                         .arg(o.value(QStringLiteral("rejected")).toInt()),
                     righe.at(i));
            scartati += o.value(QStringLiteral("rejected")).toInt();
        }
        const QJsonArray rifiutati = r.value(QStringLiteral("rejected")).toArray();
        if (tipo < 2) {
            QCOMPARE(rifiutati.size(), scartati); // one entry per record
        } else {
            // One entry per pupil, the pupils the log names.
            QStringList nominati;
            for (const QJsonValue &v : rifiutati)
                nominati << QStringLiteral("alunno: %1 della classe")
                                .arg(v.toObject().value(QStringLiteral("pupil")).toString());
            QCOMPARE(nominati.size(), int(testoLog.count("- Campi obbligatori mancanti per l'alunno:")));
            for (const QString &n : std::as_const(nominati))
                QVERIFY2(testoLog.contains(n.toUtf8()), qPrintable(n));
        }
        for (const QJsonValue &v : rifiutati)
            QVERIFY(!v.toObject().value(QStringLiteral("messages")).toArray().isEmpty());
        QStringList trovati, righeAvvisi;
        for (const QJsonValue &v : r.value(QStringLiteral("warnings")).toArray()) {
            const QJsonObject a = v.toObject();
            trovati << QStringLiteral("%1|%2|%3").arg(a.value(QStringLiteral("pupil")).toString(),
                                                      a.value(QStringLiteral("class")).toString(),
                                                      a.value(QStringLiteral("code")).toString());
            QVERIFY(!a.value(QStringLiteral("message")).toString().isEmpty());
            righeAvvisi << a.value(QStringLiteral("pupil")).toString() + QStringLiteral(": ")
                               + a.value(QStringLiteral("message")).toString();
        }
        QCOMPARE(trovati, avvisi);
        // The given school type, not the stored one, sets the usual ages of the run.
        if (opzioni.contains(QStringLiteral("MEDIA")))
            QVERIFY2(righeAvvisi.contains(QStringLiteral("VIOLA MARTA: Anno di nascita 1996 lontano dall'anno di "
                                                         "corso 3: 20 anni, età usuale 13")),
                     qPrintable(righeAvvisi.join('\n')));
        // The warnings also reach stderr, after the log.
        QVERIFY(e.err.contains(QStringLiteral("Avvisi\n")));
    }

    // Values the record writer would write as nothing but blanks are missing in
    // the check as in the export: the pupils are named among the rejected ones.
    void blankValuesAreMissing()
    {
        QTemporaryDir cartella;
        const QString db = cartella.filePath(QStringLiteral("scuola.fdb"));
        creaDatabaseDiProva(db, QStringLiteral("avvio"),
                            QString::fromLatin1(kAvvio)
                                + QStringLiteral("UPDATE TANA_ANAGRAFICHE SET SANACODFISCALE = '   ' WHERE IANAID = 1;\n"
                                                 "UPDATE TANA_ANAGRAFICHE SET SANANOME = '|||' WHERE IANAID = 2;\n"));
        const QString report = cartella.filePath(QStringLiteral("report.json"));
        const EsitoDok e = dokInBatch({"--batch", "--check-only", "--database", db, "--user", "SYSDBA", "--year",
                                       "2016/2017", "--kind", "0", "--site", "XXIC00000X", "--site-id", "5",
                                       "--report", report, "--on-rejected", "continue"},
                                      m_tmp, cartella.filePath(QStringLiteral("main")));
        QVERIFY2(e.codice == 3, qPrintable(e.err));
        const QJsonObject r = QJsonDocument::fromJson(leggi(report)).object();
        QStringList mancanti;
        for (const QJsonValue &v : r.value(QStringLiteral("rejected")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString messaggi = o.value(QStringLiteral("messages")).toVariant().toStringList().join(QLatin1Char(' '));
            if (o.value(QStringLiteral("file")).toString().contains(QLatin1String("002TB_ALU_ALUNNI")))
                for (const char *campo : {"CodFiscAlunno", "Nome"})
                    if (messaggi.contains(QStringLiteral("Campo obbligatorio mancante: ") + QLatin1String(campo)))
                        mancanti << o.value(QStringLiteral("pupil")).toString().section(QLatin1Char(' '), 0, 0)
                                        + QLatin1Char(' ') + QLatin1String(campo);
        }
        mancanti.sort();
        QCOMPARE(mancanti, (QStringList{"BIANCHI CodFiscAlunno", "POPESCU Nome"}));
        // A code of blanks is the export's own check, not a warning on its shape.
        QVERIFY2(!e.err.contains(QStringLiteral("BIANCHI GIULIA (classe 1A): Codice fiscale")), qPrintable(e.err));
    }

    // The scrutini export first stores an empty code for every subject without
    // one; the check stores nothing but reads them so: VERDI's only negative vote,
    // in a subject without code, counts as the export would count it.
    void subjectCodesNormalisedInMemory()
    {
        QTemporaryDir cartella;
        const QString db = cartella.filePath(QStringLiteral("scuola.fdb"));
        creaDatabaseDiProva(db, QStringLiteral("scrutini"),
                            QStringLiteral("INSERT INTO TVOT_VOTI (IVOTID, ISITID, ICLSMATCMPID, ISCALIVID) "
                                           "VALUES (399, 3, 10171, 4);\n"));
        const QString log = cartella.filePath(QStringLiteral("log"));
        const EsitoDok e = dokInBatch({"--batch", "--check-only", "--database", db, "--user", "SYSDBA", "--year",
                                       "2016/2017", "--kind", "2", "--site", "XXPS00000X", "--religion-map", m_mappa,
                                       "--log-dir", log},
                                      m_tmp, cartella.filePath(QStringLiteral("main")));
        QVERIFY2(e.codice == 3, qPrintable(e.err));
        QByteArray atteso = leggi(attesi(QStringLiteral("scrutini")) + QStringLiteral("finale/TevoExport.Log"));
        const QByteArray riga = "  - ESITO FINALE: esito non congruente con voti di valutazione, l'alunno deve avere "
                                "almeno un voto negativo\r\n";
        QVERIFY(atteso.contains(riga));
        atteso.replace(riga, "");
        QCOMPARE(leggi(QDir(log).filePath(QStringLiteral("TevoExport.Log"))), atteso);
        QVERIFY(righeDatabase(db).contains(QStringLiteral("TMAT_MATERIE: 7|EDUCAZIONE FISICA|<null>")));
    }

    // The same run without anything to report ends with 0 and stdout alone.
    void nothingToReport()
    {
        QTemporaryDir cartella;
        const QString db = cartella.filePath(QStringLiteral("scuola.fdb"));
        // Only the pupils that the scrutini export accepts, without tax codes.
        creaDatabaseDiProva(db, QStringLiteral("scrutini"),
                            QStringLiteral("UPDATE TANA_ANAGRAFICHE SET SANACODALUSIDI = '1012' WHERE IANAID = 12;\n"
                                           "UPDATE TSIT_SITUAZIONI SET IPOSFINID = 1 WHERE ISITID = 12;\n"));
        const EsitoDok e = dokInBatch({"--batch", "--check-only", "--database", db, "--user", "SYSDBA", "--year",
                                       "2016/2017", "--kind", "3", "--site", "XXPS00000X"},
                                      m_tmp, cartella.filePath(QStringLiteral("main")));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QCOMPARE(e.out, QStringLiteral("001TB_ALU_ESI_FIN\t5\t5\t0\n"));
    }

    // The export's rules end a check the same way: the "Fase A" gate of a site
    // without confirmation, no summary and no report.
    void endedByARule()
    {
        QTemporaryDir cartella;
        const QString db = cartella.filePath(QStringLiteral("scuola.fdb"));
        creaDatabaseDiProva(db, QStringLiteral("avvio"), QStringLiteral("DELETE FROM TCODIND_CODMECC;\n"));
        const QString report = cartella.filePath(QStringLiteral("report.json"));
        const EsitoDok e = dokInBatch({"--batch", "--check-only", "--database", db, "--user", "SYSDBA", "--year",
                                       "2016/2017", "--kind", "0", "--site", "XXIC00000X", "--report", report},
                                      m_tmp, cartella.filePath(QStringLiteral("main")));
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains(QStringLiteral("Avviso: Per effettuare l' invio del Flusso")), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QVERIFY(!QFileInfo::exists(report));
    }

    void badCommandLine()
    {
        const EsitoDok e = dokInBatch({"--batch", "--database", "x.fdb", "--user", "SYSDBA", "--year", "2016/2017",
                                       "--kind", "0", "--site", "XXIC00000X", "--output", "out", "--report", "r.json"},
                                      m_tmp, m_dir.filePath(QStringLiteral("main")));
        QCOMPARE(e.codice, 64);
        QVERIFY(e.err.contains(QStringLiteral("--report vale solo con --check-only")));
    }
};

QTEST_GUILESS_MAIN(TestDokVerifica)
#include "test_dok_verifica.moc"
