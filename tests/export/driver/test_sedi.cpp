// The site list of the main window: the query that looks the sites up gives the
// same rows as the one that reads every situation of the year, on the demo
// institute and on every fixture, for every kind and for years with and
// without situations.
#include "../BasiDiProva.h"
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TDokDriver.h"
#include "TDokSql.h"
#include "TQxScriptedInteraction.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A site group whose only class of 2016/2017 is an evening class, and a class
// of 2015/2016 holding a situation of 2016/2017: the site shows up only through
// a situation whose year is not its class's.
const char kSituazioneFuoriAnno[] =
    "UPDATE TCLS_CLASSI SET LCLSSERALE = 1 WHERE ICLSID = 5;\n"
    "INSERT INTO TCLS_CLASSI (ICLSID, SCLSSDESC, IDWGSEDID, IACSID, ISEZID, IINDID, DSTART, LCLSSERALE) "
    "VALUES (6, '1E', 2, 1, 4, 1, '2015-09-01', 0);\n"
    "INSERT INTO TCLSPST (ICLSPSTID, ICLSID, IPSTID) VALUES (6, 6, 2);\n"
    "INSERT INTO TSIT_SITUAZIONI (ISITID, IANAID, ICLSPSTID, DSTART, ISITORDINE, IPOSATTID) "
    "VALUES (900, 11, 6, '2016-09-01', 1, 1);\n";

QStringList righe(const QSqlDatabase &db, const QString &sql, int anno)
{
    QSqlQuery q = TDokSql::Esegui(db, sql, {{QStringLiteral(":DSTART"), QDate(anno, 9, 1)}});
    QStringList r;
    while (q.next())
        r << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    std::sort(r.begin(), r.end());
    return r;
}

} // namespace

class TestSedi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    BasiDiProva m_basi{m_dir.path()};
    QString m_demo;

    QSqlDatabase database(const QString &caso)
    {
        if (caso == QLatin1String("demo"))
            return QSqlDatabase::database(QStringLiteral("demo"));
        if (caso == QLatin1String("fuori anno"))
            return m_basi.Nuova(QStringLiteral("avvio"), QString::fromLatin1(kSituazioneFuoriAnno));
        return m_basi.Condivisa(caso);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_demo = m_dir.filePath(QStringLiteral("demo.fdb"));
        schooldb::createDemoDatabase(m_demo, {300, 11});
        QVERIFY(schooldb::openSchoolDatabase(QStringLiteral("demo"), m_demo).isOpen());
    }

    void cleanupTestCase()
    {
        QSqlDatabase::database(QStringLiteral("demo")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    }

    void sameRowsAsFromEverySituation_data()
    {
        QTest::addColumn<QString>("caso");
        // Sites listed for 2016/2017 with no kind chosen: none of the checks below is empty.
        QTest::addColumn<int>("sedi2016");
        QTest::newRow("demo") << "demo" << 4;
        QTest::newRow("avvio") << "avvio" << 2;
        QTest::newRow("infanzia") << "infanzia" << 2;
        QTest::newRow("scrutini") << "scrutini" << 3;
        QTest::newRow("senzacomune") << "senzacomune" << 1;
        QTest::newRow("situazione fuori anno") << "fuori anno" << 2;
    }
    void sameRowsAsFromEverySituation()
    {
        QFETCH(QString, caso);
        QFETCH(int, sedi2016);
        const QSqlDatabase db = database(caso);
        QVERIFY(db.isOpen());
        QCOMPARE(righe(db, TDokDriver::SqlSedi(-1), 2016).size(), sedi2016);
        for (int tipo = -1; tipo <= 3; ++tipo)
            for (int anno : {2015, 2016, 2021, 2026}) {
                const QStringList attese = righe(db, TDokDriver::SqlSediDalleSituazioni(tipo), anno);
                const QStringList trovate = righe(db, TDokDriver::SqlSedi(tipo), anno);
                if (trovate != attese)
                    QFAIL(qPrintable(QStringLiteral("kind %1, year %2:\n  %3\ninstead of\n  %4")
                                         .arg(tipo)
                                         .arg(anno)
                                         .arg(trovate.join(QStringLiteral("\n  ")), attese.join(QStringLiteral("\n  ")))));
            }
    }

    void caricaSediListsCodeAndNameWithTheSiteId()
    {
        TQxScriptedInteraction io;
        TDokDriver d(database(QStringLiteral("fuori anno")), io);
        QStringList voci;
        for (const TDokVoceSede &s : d.CaricaSedi(QStringLiteral("2016"), 0))
            voci << QStringLiteral("%1 (%2)").arg(s.Testo).arg(s.IdSede);
        voci.sort();
        QCOMPARE(voci, (QStringList{"XXIC00000X - ISTITUTO COMPRENSIVO DI PROVA (5)",
                                    "XXIC00000X - PLESSO SENZA CODICE (6)"}));
        QVERIFY(d.CaricaSedi(QStringLiteral("2016"), 1).isEmpty());
        QVERIFY(d.CaricaSedi(QString(), 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSedi)
#include "test_sedi.moc"
