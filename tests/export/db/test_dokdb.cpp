/*
 * Runs the export client's database helpers against a demo database generated in a temporary
 * folder and checks their results with QtTest. initTestCase builds and opens the database once,
 * and every test slot shares that one connection. Tests that insert or change booking rows in
 * TSCOD_CODICETEVO therefore undo their changes before they return. The site lookup goes through a
 * scripted interaction, so a test can both supply the operator's answer and inspect which
 * questions were asked. Data-driven slots take their cases from the matching _data slot.
 */
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TDokDomande.h"
#include "TDokSedi.h"
#include "TDokTipoScuola.h"
#include "TDokUtil.h"
#include "TQxScriptedInteraction.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// The database operations of the export client on the demo institute: site
// XXIC00000X has one site (5), XXIS00000X two (7 Roma, 8 Tivoli).
class TestDokDb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Single connection opened in initTestCase and closed in cleanupTestCase; every helper and
    // test slot queries through it.
    QSqlDatabase m_db;

    // Runs a statement that must succeed; on failure QtTest reports the statement text itself as
    // the message.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

    // The stored type code of every booking row of a site, by row id.
    QStringList tipiRegistrati(const QString &codMecc)
    {
        // The site code is bound rather than spliced into the SQL, and ordering by ISCODID keeps
        // the list order stable, so tests can compare it with a fixed list.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO WHERE SSCODMECC = :M ORDER BY ISCODID"));
        q.bindValue(QStringLiteral(":M"), codMecc);
        q.exec();
        QStringList tipi;
        // A NULL type is shown as "<null>" so it cannot be mistaken for an empty stored code when
        // lists are compared.
        while (q.next())
            tipi << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return tipi;
    }

private slots:
    void initTestCase()
    {
        // The database file lives in the temporary folder, so it is removed with m_dir when the
        // test object is destroyed.
        const QString path = m_dir.filePath(QStringLiteral("scuola.fdb"));
        schooldb::createDemoDatabase(path, schooldb::DemoOptions{schooldb::kDemoMinimumPupils, 1});
        m_db = schooldb::openSchoolDatabase(QStringLiteral("dokdb"), path);
    }

    void cleanupTestCase() { m_db.close(); }

    void getIdSedeOneSite()
    {
        TQxScriptedInteraction interazione;
        // With a single site GetIdSede returns its id directly and must not ask the operator
        // anything.
        QCOMPARE(TDokUtil::GetIdSede(m_db, interazione, QStringLiteral("XXIC00000X")), 5);
        QVERIFY(interazione.AskedQuestions().isEmpty());
    }

    void getIdSedeAsksTheOperator_data()
    {
        QTest::addColumn<QString>("codMecc");
        QTest::addColumn<QVariant>("risposta");
        QTest::addColumn<int>("atteso");
        // Any code without exactly one site asks once. A missing answer (an invalid QVariant)
        // means cancellation and yields -1, even when the code has no site at all.
        QTest::newRow("two sites, the detached one chosen") << "XXIS00000X" << QVariant(8) << 8;
        QTest::newRow("two sites, cancelled") << "XXIS00000X" << QVariant() << -1;
        QTest::newRow("no site, cancelled") << "XXZZ99999X" << QVariant() << -1;
    }

    void getIdSedeAsksTheOperator()
    {
        QFETCH(QString, codMecc);
        QFETCH(QVariant, risposta);
        QFETCH(int, atteso);
        TQxScriptedInteraction interazione;
        // The scripted answer is keyed by the question name, so the operator's reply is in place
        // before GetIdSede runs.
        interazione.Answer(QString::fromLatin1(TDokDomande::kSceltaSede), risposta);
        QCOMPARE(TDokUtil::GetIdSede(m_db, interazione, codMecc), atteso);
        QCOMPARE(interazione.AskedQuestions().size(), 1);
        // The question carries the site code under "CodMecc" in its details, so a handler can list
        // that code's sites.
        QCOMPARE(interazione.AskedQuestions().first().Details.value(QStringLiteral("CodMecc")).toString(), codMecc);
    }

    void elencoSedi()
    {
        const QList<TDokSede> sedi = TDokSedi::ElencoSedi(m_db, QStringLiteral("XXIS00000X"));
        QCOMPARE(sedi.size(), 2);
        // The test does not rely on the list order, so the two sites are told apart by id: 8 is
        // Tivoli, and the other must then be 7.
        const TDokSede &tivoli = sedi.at(0).IdSede == 8 ? sedi.at(0) : sedi.at(1);
        const TDokSede &roma = sedi.at(0).IdSede == 8 ? sedi.at(1) : sedi.at(0);
        QCOMPARE(roma.IdSede, 7);
        QCOMPARE(roma.Denominazione, QStringLiteral("ISTITUTO DI ISTRUZIONE SUPERIORE GALILEO GALILEI"));
        QCOMPARE(roma.Comune, QStringLiteral("ROMA"));
        QCOMPARE(roma.Indirizzo, QStringLiteral("VIALE REGINA MARGHERITA 10"));
        QCOMPARE(roma.Telefono1, QStringLiteral("06 4450021"));
        QCOMPARE(roma.Telefono2, QStringLiteral("06 4450022"));
        QCOMPARE(roma.Fax, QStringLiteral("06 4450023"));
        QCOMPARE(tivoli.Comune, QStringLiteral("TIVOLI"));
        // A site with no fax gives an empty string, not an error.
        QVERIFY(tivoli.Fax.isEmpty());
        // An unknown code gives an empty list.
        QVERIFY(TDokSedi::ElencoSedi(m_db, QStringLiteral("XXZZ99999X")).isEmpty());
    }

    void formattaIdScuola_data()
    {
        QTest::addColumn<int>("idSede");
        QTest::addColumn<QString>("atteso");
        // Worked expectations: ids below 1000 get 1000 added (0 gives 1000, 999 gives 1999). Ids
        // above 1000000 lose 1000000 and are padded to four digits (1000001 gives 0001), but
        // longer results are kept whole (1012345 gives 12345). -1 gives an empty string.
        QTest::newRow("-1 gives nothing") << -1 << "";
        QTest::newRow("0") << 0 << "1000";
        QTest::newRow("999") << 999 << "1999";
        QTest::newRow("1000001") << 1000001 << "0001";
        QTest::newRow("1012345 is not cut") << 1012345 << "12345";
    }

    void formattaIdScuola()
    {
        QFETCH(int, idSede);
        QFETCH(QString, atteso);
        QCOMPARE(TDokUtil::FormattaIdScuola(idSede), atteso);
    }

    void formattaIdScuolaRejectsTheMiddleRange_data()
    {
        QTest::addColumn<int>("idSede");
        // Both ends of the range from 1000 to 1000000 throw, so neither offset rule applies there.
        QTest::newRow("1000") << 1000;
        QTest::newRow("1000000") << 1000000;
    }

    void formattaIdScuolaRejectsTheMiddleRange()
    {
        QFETCH(int, idSede);
        try {
            TDokUtil::FormattaIdScuola(idSede);
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            // The exception text is compared exactly, so changing the message in FormattaIdScuola
            // breaks this test.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ID Scuola non valido"));
        }
    }

    void preparaQuery_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("classi");
        QTest::addColumn<QString>("atteso");
        const QString base = QStringLiteral("SELECT cls.ICLSID FROM TCLS_CLASSI cls WHERE cls.ICLSID > 0/*FLT_CLS*/");
        QTest::newRow("kind 2 filters the classes")
            << 2 << "12,15" << "SELECT cls.ICLSID FROM TCLS_CLASSI cls WHERE cls.ICLSID > 0 AND cls.ICLSID IN(12,15) ";
        QTest::newRow("kind 0 keeps the marker") << 0 << "12,15" << base;
        QTest::newRow("kind 3 ignores the list") << 3 << "1;drop" << base;
    }

    void preparaQuery()
    {
        QFETCH(int, tipo);
        QFETCH(QString, classi);
        QFETCH(QString, atteso);
        QSqlQuery q;
        TDokUtil::PreparaQuery(q, m_db,
                               QStringLiteral("SELECT cls.ICLSID FROM TCLS_CLASSI cls WHERE cls.ICLSID > 0/*FLT_CLS*/"),
                               classi, tipo);
        // lastQuery shows the text PreparaQuery prepared, and executing it proves the rewritten
        // SQL is valid against the demo schema.
        QCOMPARE(q.lastQuery(), atteso);
        QVERIFY(q.exec());
    }

    void preparaQueryRejectsAClassListThatIsNotIntegers()
    {
        QSqlQuery q;
        // For kind 2, a class list holding anything but integers must throw instead of reaching
        // the SQL text.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TDokUtil::PreparaQuery(q, m_db, QStringLiteral("SELECT 1 FROM RDB$DATABASE /*FLT_CLS*/"),
                                                        QStringLiteral("1;drop"), 2));
    }

    void descrizioneRegistrata_data()
    {
        QTest::addColumn<QString>("codMecc");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("lower secondary") << "XXIC00000X" << "MEDIA";
        QTest::newRow("pre-primary") << "XXAA00000X" << "MATERNA";
        // A code with no booking row gives an empty description.
        QTest::newRow("no booking row") << "XXZZ99999X" << "";
    }

    void descrizioneRegistrata()
    {
        QFETCH(QString, codMecc);
        QFETCH(QString, atteso);
        QCOMPARE(TDokTipoScuola::DescrizioneRegistrata(m_db, codMecc), atteso);
    }

    void descrizioneRegistrataOfAnUnknownCode()
    {
        // Row 90 stores a type code that maps to no description, so the result must be a null
        // string. The row is deleted again so later tests see the original data.
        exec(QStringLiteral("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, IANSID, SSCODTIPOSCUOLA) "
                            "VALUES (90, 'XXYY00000X', 1, 'XX')"));
        QCOMPARE(TDokTipoScuola::DescrizioneRegistrata(m_db, QStringLiteral("XXYY00000X")), QString());
        exec(QStringLiteral("DELETE FROM TSCOD_CODICETEVO WHERE ISCODID = 90"));
    }

    void salva_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QStringList>("codici"); // the site's rows afterwards
        // Each accepted text is trimmed and matched regardless of case, then written to every row
        // of the site, so both rows end with the same code.
        QTest::newRow("upper secondary") << "SUPERIORE" << QStringList{"SS", "SS"};
        QTest::newRow("blanks around") << "  ELEMENTARE " << QStringList{"EE", "EE"};
        QTest::newRow("lower case is that type") << "materna" << QStringList{"AA", "AA"};
        // A text that is no known type is refused and stores nothing.
        QTest::newRow("typed over") << "PRIMARIA" << QStringList{"SS", "MM"};
    }

    void salva()
    {
        QFETCH(QString, testo);
        QFETCH(QStringList, codici);
        // Booking rows of two years for the site; the other sites keep theirs.
        exec(QStringLiteral("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, IANSID, SSCODTIPOSCUOLA) "
                            "VALUES (91, 'XXIS00000X', 1, 'MM')"));
        QString errore;
        try {
            TDokTipoScuola::Salva(m_db, QStringLiteral("XXIS00000X"), testo);
        } catch (const std::runtime_error &e) {
            errore = QString::fromUtf8(e.what());
        }
        // Only a refused text leaves the inserted 'MM' row unchanged, so the expected list itself
        // tells which case this is.
        const bool rifiutato = codici.contains(QStringLiteral("MM"));
        QCOMPARE(errore, rifiutato ? TDokTipoScuola::MessaggioTipoNonValido(testo) : QString());
        // The site's rows are compared in id order: row 3, then row 91, which were both reset
        // before this data row ran.
        QCOMPARE(tipiRegistrati(QStringLiteral("XXIS00000X")), codici);
        // Another site's row keeps its 'MM', so Salva touches only the given code.
        QCOMPARE(tipiRegistrati(QStringLiteral("XXIC00000X")), QStringList{QStringLiteral("MM")});
        // Each data row must start from the same two rows, so row 91 is dropped and row 3 gets its
        // 'SS' back.
        exec(QStringLiteral("DELETE FROM TSCOD_CODICETEVO WHERE ISCODID = 91"));
        exec(QStringLiteral("UPDATE TSCOD_CODICETEVO SET SSCODTIPOSCUOLA = 'SS' WHERE ISCODID = 3"));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDokDb)
#include "test_dokdb.moc"
