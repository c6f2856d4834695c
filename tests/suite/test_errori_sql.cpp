// What the operator reads when the school database refuses a statement:
// real failures of the engine on a copy of the demo database, each through the
// path every program's statements take. The Italian sentence comes first and
// says what failed and what to do; the engine's English follows as detail.
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "SqlScript.h"
#include "TDokSql.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

// Each test copies a demo database built once in initTestCase and may damage the copy first. It
// then runs one statement through TDokSql::Esegui or runSqlScript and checks the text of the
// std::runtime_error that is thrown: the Italian sentence, then ".\r\nDettaglio: ", then the
// engine's own words.
class TestErroriSql : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the demo database built once. Every copy starts from this file, so a table dropped
    // for one row never reaches the next row.
    QString m_modello;
    // Gives each copy its own name: copia1.fdb, copia2.fdb and so on. QFile::copy does not
    // overwrite, so a name used twice would make the copy fail.
    int m_copie = 0;

    // A copy of the demo database with Guasto run on it.
    QString copia(const QString &Guasto)
    {
        const QString file = m_dir.filePath(QStringLiteral("copia%1.fdb").arg(++m_copie));
        // An empty return tells the caller the copy failed; messaggi checks for it before opening
        // anything.
        if (!QFile::copy(m_modello, file))
            return QString();
        // Rows with no damage skip opening the database entirely.
        if (!Guasto.isEmpty()) {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("guasto"), file);
            schooldb::runSqlScript(db, Guasto);
            db.close();
        }
        // Called after the block where db lived has closed, so no QSqlDatabase handle still refers
        // to the "guasto" connection when Qt removes it.
        QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_modello = m_dir.filePath(QStringLiteral("demo.fdb"));
        // Made once for the whole test case. Some rows rely on its data, for example SELECT FIRST
        // 1 ISEXID needs at least one row in TSEX_SESSO.
        schooldb::createDemoDatabase(m_modello, {schooldb::kDemoMinimumPupils, 1});
    }

    void messaggi_data()
    {
        QTest::addColumn<QString>("guasto");     // run on the copy before
        QTest::addColumn<QString>("istruzione"); // the statement that fails
        QTest::addColumn<QString>("frase");      // the start of the operator's text
        QTest::addColumn<QString>("motore");     // a word of the engine, in the detail

        // Shared by the two rows where the copy lost part of its structure. A missing table and a
        // missing column get the same advice.
        const QString struttura = QStringLiteral("Nel database della scuola manca una tabella o una colonna che il "
                                                 "programma usa: aggiornare il database");
        QTest::newRow("tabella tolta")
            << "DROP TABLE TSCOD_CODICETEVO;"
            << "SELECT SSCODPRENOTAZIONE FROM TSCOD_CODICETEVO WHERE SSCODMECC = 'XXIC00000X'" << struttura
            << "Table unknown";
        QTest::newRow("colonna tolta")
            << "ALTER TABLE TANA_ANAGRAFICHE DROP DANAAGGSIDIIS;"
            << "UPDATE TANA_ANAGRAFICHE ana SET ana.DANAAGGSIDIIS = CURRENT_DATE WHERE ana.IANAID = 1" << struttura
            << "Column unknown";
        // Copies an ISEXID that already exists back into TSEX_SESSO, so the primary key is hit
        // without the test knowing any value.
        QTest::newRow("chiave già presente")
            << "" << "INSERT INTO TSEX_SESSO (ISEXID, SSEXSDESC) SELECT FIRST 1 ISEXID, 'X' FROM TSEX_SESSO"
            << "Nel database c'è già una riga con la stessa chiave: i dati non sono stati scritti" << "PRIMARY";
        // Points every pupil at an ISEXID that no TSEX_SESSO row holds, so the foreign key refuses
        // the update.
        QTest::newRow("riga collegata mancante")
            << "" << "UPDATE TANA_ANAGRAFICHE SET ISEXID = -7"
            << "I dati si riferiscono a righe che nel database mancano" << "FOREIGN KEY";
        QTest::newRow("valore troppo lungo")
            << "" << "UPDATE TSEX_SESSO SET SSEXSDESC = 'XX'"
            << "Un valore è troppo lungo o troppo grande per la sua colonna del database" << "truncation";
        QTest::newRow("valore obbligatorio mancante")
            << "" << "INSERT INTO TSEX_SESSO (ISEXID) VALUES (NULL)"
            << "Un valore manca o non è tra quelli che il database ammette" << "validation error";
        // The letters are ones the engine cannot transliterate into the column's character set.
        QTest::newRow("lettera che il database non tiene")
            << "" << QStringLiteral("UPDATE TANA_ANAGRAFICHE SET SANACOGNOME = 'ȘTEFĂNESCU'")
            << "Un testo contiene caratteri che il database non può memorizzare" << "transliterate";
        QTest::newRow("numero non valido")
            << "" << "SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE IANAID = CAST('12A' AS INTEGER)"
            << "Un valore non è nel formato che il database attende" << "conversion error";
        // Not SQL at all. No specific sentence matches, so the general message asks to retry and
        // then to contact support.
        QTest::newRow("istruzione che il motore non capisce")
            << "" << "SELEZIONA * DA TANA_ANAGRAFICHE"
            << "Un'operazione sul database della scuola non è riuscita: ripetere l'operazione e, se l'errore resta, "
               "rivolgersi all'assistenza"
            << "Token unknown";
    }
    void messaggi()
    {
        QFETCH(QString, guasto);
        QFETCH(QString, istruzione);
        QFETCH(QString, frase);
        QFETCH(QString, motore);
        const QString file = copia(guasto);
        QVERIFY(!file.isEmpty());
        QString testo;
        {
            // Opens its own connection, scoped in a block so db is destroyed before removeDatabase
            // runs.
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("prova"), file);
            try {
                // Expected to throw. If it does not, testo stays empty and the check below fails.
                TDokSql::Esegui(db, istruzione);
            } catch (const std::runtime_error &e) {
                testo = QString::fromUtf8(e.what());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prova"));
        QVERIFY2(testo.startsWith(frase), qPrintable(testo));
        // One sentence, what to do included, then the engine's own words.
        const qsizetype dettaglio = testo.indexOf(QStringLiteral(".\r\nDettaglio: "));
        // The sentence must be whole before the detail marker. For example, with "Un valore manca
        // …" the marker must start after its last character. If the marker is absent, indexOf
        // gives -1 and the check fails.
        QVERIFY2(dettaglio > frase.size(), qPrintable(testo));
        // The engine word must be found after the marker, so it sits in the detail and not in the
        // Italian sentence.
        QVERIFY2(testo.indexOf(motore, 0, Qt::CaseInsensitive) > dettaglio, qPrintable(testo));
    }

    // The school database tool says it the same way, after what it was doing.
    void scriptDelloStrumento()
    {
        // The same damage as the "tabella tolta" row, but the statement goes through the script
        // runner instead.
        const QString file = copia(QStringLiteral("DROP TABLE TSCOD_CODICETEVO;"));
        QString testo;
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("prova"), file);
            try {
                schooldb::runSqlScript(db, QStringLiteral("DELETE FROM TSCOD_CODICETEVO;"));
            } catch (const std::runtime_error &e) {
                testo = QString::fromUtf8(e.what());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prova"));
        // The script runner first names the failing statement, quoted without its ';', and then
        // gives the same Italian sentence.
        QVERIFY2(testo.startsWith(QStringLiteral("Errore nello script SQL, nell'istruzione \"DELETE FROM "
                                                 "TSCOD_CODICETEVO\". Nel database della scuola manca una tabella")),
                 qPrintable(testo));
        QVERIFY2(testo.indexOf(QStringLiteral("Table unknown")) > testo.indexOf(QStringLiteral("\r\nDettaglio: ")),
                 qPrintable(testo));
    }
};

// A guiless main: no widgets are needed, only a core application for the SQL driver.
QTEST_GUILESS_MAIN(TestErroriSql)
#include "test_errori_sql.moc"
