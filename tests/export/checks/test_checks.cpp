/*
 * Tests the pre-export checks of TDokControlli and the type storage of TDokTipoScuola on a
 * database built once: two sites, two school years, years of course, sections, one SIDI study
 * address, and four local addresses with their plans. init empties the class, pupil, phase-A and
 * booking tables, so each test adds only the rows it needs through classe, faseA and prenotazione,
 * with ids taken from one shared counter. Each check gets its context from contesto. Failures are
 * read as exception text through errore, and the questions asked are recorded by the scripted
 * interaction.
 */
#include "SchoolDatabase.h"
#include "TDokContesto.h"
#include "TDokControlli.h"
#include "TDokDomande.h"
#include "TDokTipoScuola.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

const QString kSede = QStringLiteral("XXIS00000X");
const QString kAltraSede = QStringLiteral("XXIS00001X");
// The list entry for the site; ConfermaTipoScuola quotes it in the message of its question.
const QString kVoce = QStringLiteral("XXIS00000X - LICEO GALILEI");
// Expected when two classes at the site share a year of course and a section; the CR LF is part of
// the text.
const QString kErroreSezioni = QStringLiteral(
    "Ci sono classi con sezioni non univoche nella stessa sede: \r\nControllare eventuali anomalie in Alunni - Classi "
    "e materie - Classi");
// Expected whenever the study-address check runs into a conflict.
const QString kErroreIndirizzi = QStringLiteral("Correggere i piani di studio elencati in precedenza per proseguire!");

// Years of course: 1 "1", 2 "I" (the same first year written in Roman), 3 "2".
// Sections: 1 "A", 2 "B".
enum { kPrimo = 1, kPrimoRomano = 2, kSecondo = 3 };
enum { kSezA = 1, kSezB = 2 };

// SIDI study address 10 "LI01 - LICEO CLASSICO"; local addresses 20 "Classico"
// and 21 "Classico europeo" both on it, 22 "Scientifico" on none, 23
// "Scientifico sportivo" on none; plan 30+n on address 20+n.
enum { kPianoClassico = 30, kPianoEuropeo = 31, kPianoScientifico = 32, kPianoSportivo = 33 };

// Runs f and returns its exception message, or an empty string when f returns normally, so one
// QCOMPARE checks both success and the exact message; only std::exception is caught.
QString errore(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// The pre-export checks on a small institute built for each case: sites 1
// (XXIS00000X) and 2 (XXIS00001X), school years 1 = 2016/2017 and 2 = 2017/2018.
class TestChecks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    // Passed into every context built by contesto.
    TdmDokDataSetsAnagrafe m_anagrafe;
    TdmDokDataSetsRilevazioni m_rilevazioni;
    // Counter for every id that the tests insert; starting at 1000 keeps those ids clear of the
    // fixed ids 1 to 33 set in initTestCase.
    int m_id = 1000;

    // Prepares sql with positional placeholders bound in order from valori; a failed prepare or
    // exec fails the test with the SQL and the driver's error.
    void exec(const QString &sql, const QVariantList &valori = {})
    {
        QSqlQuery q(m_db);
        QVERIFY2(q.prepare(sql), qPrintable(sql));
        for (int i = 0; i < valori.size(); ++i)
            q.bindValue(i, valori.at(i));
        QVERIFY2(q.exec(), qPrintable(sql + QLatin1Char(' ') + q.lastError().text()));
    }

    // A class of site dwgsed (1 or 2) in year anno (1 or 2), teaching one plan,
    // with the given number of pupils.
    void classe(int dwgsed, int anno, int acs, int sez, int piano, int alunni)
    {
        // The class takes one fresh id and its class-plan link another.
        const int cls = ++m_id;
        // The class starts on 1 September of the year's first calendar year: year 1 gives
        // 2016-09-01 and year 2 gives 2017-09-01, matching the start dates in TANS_ANNISCOLAST.
        const QDate inizio(anno == 1 ? 2016 : 2017, 9, 1);
        exec(QStringLiteral("INSERT INTO TCLS_CLASSI (ICLSID, SCLSSDESC, IDWGSEDID, IACSID, ISEZID, DSTART) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {cls, QStringLiteral("C%1").arg(cls), dwgsed, acs, sez, inizio});
        const int clspst = ++m_id;
        exec(QStringLiteral("INSERT INTO TCLSPST (ICLSPSTID, ICLSID, IPSTID) VALUES (?, ?, ?)"), {clspst, cls, piano});
        // Each pupil gets a registry row plus a situation in the class plan from the class start;
        // zero pupils leaves an empty class, which the section and address cases expect to be
        // ignored.
        for (int a = 0; a < alunni; ++a) {
            const int ana = ++m_id;
            exec(QStringLiteral("INSERT INTO TANA_ANAGRAFICHE (IANAID, SANACOGNOME) VALUES (?, ?)"),
                 {ana, QStringLiteral("ALUNNO %1").arg(ana)});
            exec(QStringLiteral("INSERT INTO TSIT_SITUAZIONI (ISITID, IANAID, ICLSPSTID, DSTART, ISITORDINE) "
                                "VALUES (?, ?, ?, ?, 1)"),
                 {++m_id, ana, clspst, inizio});
        }
    }

    // One phase-A row for a site and a calendar year, 2016 for 2016/2017; flag goes into
    // ISCODCONFRAVVIOAS and may be 1, 0 or a null.
    void faseA(const QString &codMecc, int anno, const QVariant &flag)
    {
        exec(QStringLiteral("INSERT INTO TCODIND_CODMECC (ICODINDID, CODSCUOLADEBOLE, ICODANSVALORE, "
                            "ISCODCONFRAVVIOAS) VALUES (?, ?, ?, ?)"),
             {++m_id, codMecc, anno, flag});
    }

    // One booking row of kSede for year id anno, with a fixed code and the given school-type code.
    void prenotazione(int anno, const QString &tipo)
    {
        exec(QStringLiteral("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, SSCODPRENOTAZIONE, IANSID, "
                            "SSCODTIPOSCUOLA) VALUES (?, ?, 'KLMNO', ?, ?)"),
             {++m_id, kSede, anno, tipo});
    }

    // School-type codes of all booking rows in insertion order, with a null shown as "<null>".
    QStringList tipiRegistrati()
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO ORDER BY ISCODID"));
        QStringList tipi;
        while (q.next())
            tipi << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return tipi;
    }

    // Two local addresses on one SIDI address, both taught to pupils at the site.
    void indirizziInConflitto()
    {
        // Plans 30 and 31 belong to addresses 20 and 21, both linked to SIDI address 10, and each
        // has pupils at site 1 in year 1.
        classe(1, 1, kPrimo, kSezA, kPianoClassico, 2);
        classe(1, 1, kSecondo, kSezA, kPianoEuropeo, 1);
    }

    // A context for 2016/2017 with year id 1 and export type 0 unless another is given; it is
    // returned by value, so a test can change its fields before the call.
    TDokContesto contesto(TQxInteraction &interazione, int tipoExport = 0)
    {
        TDokContesto ctx(m_db, interazione, m_anagrafe, m_rilevazioni);
        ctx.TipoExport = tipoExport;
        ctx.AnnoScolastico = QStringLiteral("2016/2017");
        ctx.IdAnno = 1;
        return ctx;
    }

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("scuola.fdb"));
        schooldb::createSchoolDatabase(path);
        m_db = schooldb::openSchoolDatabase(QStringLiteral("checks"), path);
        exec(QStringLiteral("INSERT INTO TANS_ANNISCOLAST (IANSID, SANSANNODESC, IANSVALORE, DANSVELTAINIZIO) "
                            "VALUES (1, '2016/2017', 2016, '2016-09-01')"));
        exec(QStringLiteral("INSERT INTO TANS_ANNISCOLAST (IANSID, SANSANNODESC, IANSVALORE, DANSVELTAINIZIO) "
                            "VALUES (2, '2017/2018', 2017, '2017-09-01')"));
        // Site s, its data-owner group and the dwgsed link all take id s, so the dwgsed 1 or 2
        // given to classe means site 1 or 2.
        for (int s = 1; s <= 2; ++s) {
            exec(QStringLiteral("INSERT INTO TSED_SEDI (ISEDID) VALUES (?)"), {s});
            exec(QStringLiteral("INSERT INTO TSEDINF_SEDEINFO (ISEDID, SSEDINFCODMECC, SSEDINFLDESC) VALUES (?, ?, ?)"),
                 {s, s == 1 ? kSede : kAltraSede, QStringLiteral("LICEO GALILEI")});
            exec(QStringLiteral("INSERT INTO TDWG_DATAOWNERGRP (IDWGID, IDOWID) VALUES (?, ?)"), {s, s});
            exec(QStringLiteral("INSERT INTO TDWGSED (IDWGSEDID, IDWGID, ISEDID) VALUES (?, ?, ?)"), {s, s, s});
        }
        exec(QStringLiteral("INSERT INTO TACS_ANNICORSO (IACSID, IACSANNOCORSO, SACSSDESC) VALUES (1, 1, '1')"));
        exec(QStringLiteral("INSERT INTO TACS_ANNICORSO (IACSID, IACSANNOCORSO, SACSSDESC) VALUES (2, 1, 'I')"));
        exec(QStringLiteral("INSERT INTO TACS_ANNICORSO (IACSID, IACSANNOCORSO, SACSSDESC) VALUES (3, 2, '2')"));
        exec(QStringLiteral("INSERT INTO TSEZ_SEZIONI (ISEZID, SSEZSDESC) VALUES (1, 'A')"));
        exec(QStringLiteral("INSERT INTO TSEZ_SEZIONI (ISEZID, SSEZSDESC) VALUES (2, 'B')"));
        exec(QStringLiteral("INSERT INTO TDOKIND_INDIRIZZI (IDOKINDID, SDOKINDCODMIN, SDOKINDDESC, SDOKINDCLASS) "
                            "VALUES (10, 'LI01', 'LICEO CLASSICO', 'LI')"));
        const char *const indirizzi[] = {"Classico", "Classico europeo", "Scientifico", "Scientifico sportivo"};
        const char *const piani[] = {"Piano classico", "Piano europeo", "Piano scientifico", "Piano sportivo"};
        for (int i = 0; i < 4; ++i) {
            exec(QStringLiteral("INSERT INTO TIND_INDIRIZZO (IINDID, SINDLDESC, IINDID_P) VALUES (?, ?, ?)"),
                 {20 + i, QString::fromLatin1(indirizzi[i]), i < 2 ? QVariant(10) : QVariant(QMetaType(QMetaType::Int))});
            exec(QStringLiteral("INSERT INTO TPST_PIANISTUDIO (IPSTID, SPSTLDESC, IINDID) VALUES (?, ?, ?)"),
                 {30 + i, QString::fromLatin1(piani[i]), 20 + i});
        }
    }

    void init()
    {
        // Children are deleted before their parents: situations and registry rows first, then
        // class-plan links and classes. Fixed tables from initTestCase stay.
        for (const char *tabella : {"TSIT_SITUAZIONI", "TANA_ANAGRAFICHE", "TCLSPST", "TCLS_CLASSI",
                                    "TCODIND_CODMECC", "TSCOD_CODICETEVO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabella)));
    }

    void cleanupTestCase() { m_db.close(); }

    // ------------------------------------------------------------ Fase A
    void controllaFaseA_data()
    {
        QTest::addColumn<QVariantList>("flags");
        QTest::addColumn<bool>("atteso");
        const QVariant nullo{QMetaType(QMetaType::Int)};
        // No row gives false and every row at 1 gives true; a null or a 0 in any row gives false.
        QTest::newRow("no row") << QVariantList{} << false;
        QTest::newRow("every row set") << QVariantList{1, 1} << true;
        QTest::newRow("one row null") << QVariantList{1, nullo, 1} << false;
        QTest::newRow("one row zero") << QVariantList{0, 1} << false;
    }

    void controllaFaseA()
    {
        QFETCH(QVariantList, flags);
        QFETCH(bool, atteso);
        // These rows are for kSede in 2016, the start year of 2016/2017.
        for (const QVariant &f : flags)
            faseA(kSede, 2016, f);
        // Rows of another year and another site do not count.
        faseA(kSede, 2017, 1);
        faseA(kAltraSede, 2016, 1);
        TQxScriptedInteraction interazione;
        TDokContesto ctx = contesto(interazione);
        QCOMPARE(TDokControlli::ControllaFaseA(ctx, kSede), atteso);
    }

    void controllaFaseAReadsTheStartYearOfTheLabel()
    {
        faseA(kSede, 2017, 1);
        TQxScriptedInteraction interazione;
        TDokContesto ctx = contesto(interazione);
        // A 2017 row alone fails for 2016/2017 but passes once the label is 2017/2018, so the year
        // compared is the first year of the label.
        QVERIFY(!TDokControlli::ControllaFaseA(ctx, kSede));
        ctx.AnnoScolastico = QStringLiteral("2017/2018");
        QVERIFY(TDokControlli::ControllaFaseA(ctx, kSede));
    }

    // ------------------------------------------------------------ sections
    void controllaSezioni_data()
    {
        // Each class: dwgsed (site), year id, year of course, section, pupils.
        QTest::addColumn<QList<QList<int>>>("classi");
        QTest::addColumn<bool>("fallisce");
        QTest::newRow("two 1A with pupils") << QList<QList<int>>{{1, 1, kPrimo, kSezA, 2}, {1, 1, kPrimo, kSezA, 1}}
                                             << true;
        QTest::newRow("second 1A without pupils")
            << QList<QList<int>>{{1, 1, kPrimo, kSezA, 2}, {1, 1, kPrimo, kSezA, 0}} << false;
        QTest::newRow("1A and IA: same year of course by number")
            << QList<QList<int>>{{1, 1, kPrimo, kSezA, 1}, {1, 1, kPrimoRomano, kSezA, 1}} << true;
        QTest::newRow("1A and 1B") << QList<QList<int>>{{1, 1, kPrimo, kSezA, 1}, {1, 1, kPrimo, kSezB, 1}} << false;
        QTest::newRow("1A and 2A") << QList<QList<int>>{{1, 1, kPrimo, kSezA, 1}, {1, 1, kSecondo, kSezA, 1}}
                                   << false;
        QTest::newRow("1A at the other site") << QList<QList<int>>{{1, 1, kPrimo, kSezA, 1}, {2, 1, kPrimo, kSezA, 1}}
                                              << false;
        QTest::newRow("1A of the next year") << QList<QList<int>>{{1, 1, kPrimo, kSezA, 1}, {1, 2, kPrimo, kSezA, 1}}
                                             << false;
    }

    void controllaSezioni()
    {
        QFETCH(QList<QList<int>>, classi);
        QFETCH(bool, fallisce);
        // Every class is on plan 32, whose address has no SIDI link, so only sections matter here.
        for (const QList<int> &c : classi)
            classe(c[0], c[1], c[2], c[3], kPianoScientifico, c[4]);
        TQxScriptedInteraction interazione;
        TDokContesto ctx = contesto(interazione);
        QStringList stati;
        // Collects status texts; the section check reports exactly one.
        ctx.MostraStato = [&](const QString &s, int) { stati << s; };
        QCOMPARE(errore([&] { TDokControlli::ControllaSezioni(ctx, kSede); }), fallisce ? kErroreSezioni : QString());
        QCOMPARE(stati, QStringList{QStringLiteral("CONTROLLO SEZIONI")});
    }

    void controllaSezioniWithoutAYearId()
    {
        TQxScriptedInteraction interazione;
        TDokContesto ctx = contesto(interazione);
        ctx.AnnoScolastico = QStringLiteral("2030/2031");
        // Year id -1 with a label missing from the years table; the check fails with the label
        // quoted.
        ctx.IdAnno = -1;
        QCOMPARE(errore([&] { TDokControlli::ControllaSezioni(ctx, kSede); }),
                 QStringLiteral("L'anno scolastico \"2030/2031\" non è nell'elenco degli anni scolastici."));
    }

    // ------------------------------------------------------------ study addresses
    void controllaIndirizziListsTheConflict()
    {
        indirizziInConflitto();
        // A second class of the same plan lists the plan once.
        classe(1, 1, kSecondo, kSezB, kPianoClassico, 1);
        TQxScriptedInteraction interazione;
        // A null answer to the log question. ControllaIndirizzi asks it once, with the log lines
        // under Righe, and then throws.
        interazione.Answer(QString::fromLatin1(TDokDomande::kLogIndirizzi), QVariant());
        TDokContesto ctx = contesto(interazione);
        QStringList stati;
        ctx.MostraStato = [&](const QString &s, int) { stati << s; };
        QCOMPARE(errore([&] { TDokControlli::ControllaIndirizzi(ctx, kSede); }), kErroreIndirizzi);
        QCOMPARE(stati, QStringList{QStringLiteral("CONTROLLO INDIRIZZI DI STUDIO")});
        QCOMPARE(interazione.AskedQuestions().size(), 1);
        const QStringList righe =
            interazione.AskedQuestions().first().Details.value(QStringLiteral("Righe")).toStringList();
        // Addresses and plans are listed under their SIDI address, each plan once even though two
        // classes teach plan 30.
        const QStringList attese{
            QStringLiteral("ERRORE BLOCCANTE!"),
            QString(),
            QStringLiteral("Sono presenti più indirizzi con lo stesso codice Sidi associati ai piani di studio:"),
            QString(),
            QStringLiteral("- indirizzo SIDI : LI01 - LICEO CLASSICO"),
            QStringLiteral("  elenco indirizzi della scuola :"),
            QStringLiteral("      Classico"),
            QStringLiteral("      Classico europeo"),
            QStringLiteral("  elenco piani di studio :"),
            QStringLiteral("      Piano classico"),
            QStringLiteral("      Piano europeo"),
        };
        QCOMPARE(righe, attese);
    }

    // A description holding CR LF or DEL cannot forge a line of TevoLogInd.Log.
    void controllaIndirizziValuesForgeNoLine()
    {
        indirizziInConflitto();
        // Address 21 gets CR LF inside its description, and plan 31 gets a newline and DEL.
        exec(QStringLiteral("UPDATE TIND_INDIRIZZO SET SINDLDESC = ? WHERE IINDID = 21"),
             {QStringLiteral("Classico\r\nFLUSSO: FALSO")});
        exec(QStringLiteral("UPDATE TPST_PIANISTUDIO SET SPSTLDESC = ? WHERE IPSTID = 31"),
             {QStringLiteral("Piano\neuropeo\x7f")});
        // Restores both descriptions even when a check fails, because initTestCase sets them once
        // for the whole run.
        const auto ripristina = qScopeGuard([this] {
            exec(QStringLiteral("UPDATE TIND_INDIRIZZO SET SINDLDESC = 'Classico europeo' WHERE IINDID = 21"));
            exec(QStringLiteral("UPDATE TPST_PIANISTUDIO SET SPSTLDESC = 'Piano europeo' WHERE IPSTID = 31"));
        });
        TQxScriptedInteraction interazione;
        interazione.Answer(QString::fromLatin1(TDokDomande::kLogIndirizzi), QVariant());
        TDokContesto ctx = contesto(interazione);
        QCOMPARE(errore([&] { TDokControlli::ControllaIndirizzi(ctx, kSede); }), kErroreIndirizzi);
        QCOMPARE(interazione.AskedQuestions().size(), 1);
        const QStringList righe =
            interazione.AskedQuestions().first().Details.value(QStringLiteral("Righe")).toStringList();
        // CR LF becomes two blanks, giving "Classico  FLUSSO: FALSO"; the newline and DEL each
        // become one blank, giving "Piano europeo ".
        QVERIFY2(righe.contains(QStringLiteral("      Classico  FLUSSO: FALSO")), qPrintable(righe.join('|')));
        QVERIFY2(righe.contains(QStringLiteral("      Piano europeo ")), qPrintable(righe.join('|')));
        for (const QString &riga : righe)
            QVERIFY2(!riga.contains(QLatin1Char('\r')) && !riga.contains(QLatin1Char('\n'))
                         && !riga.contains(QChar(0x7f)),
                     qPrintable(riga));
    }

    void controllaIndirizziPasses_data()
    {
        // Each class: dwgsed (site), year id, plan, pupils.
        QTest::addColumn<QList<QList<int>>>("classi");
        // No clash in any row: unlinked addresses, only one linked address, or the second linked
        // address without pupils, at site 2 or in year 2.
        QTest::newRow("addresses without SIDI link")
            << QList<QList<int>>{{1, 1, kPianoScientifico, 1}, {1, 1, kPianoSportivo, 1}};
        QTest::newRow("one linked address") << QList<QList<int>>{{1, 1, kPianoClassico, 1}, {1, 1, kPianoScientifico, 1}};
        QTest::newRow("second address without pupils")
            << QList<QList<int>>{{1, 1, kPianoClassico, 1}, {1, 1, kPianoEuropeo, 0}};
        QTest::newRow("second address at the other site")
            << QList<QList<int>>{{1, 1, kPianoClassico, 1}, {2, 1, kPianoEuropeo, 1}};
        QTest::newRow("second address in the next year")
            << QList<QList<int>>{{1, 1, kPianoClassico, 1}, {1, 2, kPianoEuropeo, 1}};
    }

    void controllaIndirizziPasses()
    {
        QFETCH(QList<QList<int>>, classi);
        for (const QList<int> &c : classi)
            classe(c[0], c[1], kPrimo, kSezA, c[2], c[3]);
        TQxScriptedInteraction interazione;
        TDokContesto ctx = contesto(interazione);
        // Passes without throwing and asks no question, so no log answer is prepared.
        TDokControlli::ControllaIndirizzi(ctx, kSede);
        QVERIFY(interazione.AskedQuestions().isEmpty());
    }

    // ------------------------------------------------------------ school type
    void confermaTipoScuola_data()
    {
        QTest::addColumn<int>("tipoExport");
        QTest::addColumn<bool>("usaIdSidiInd");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("controllo");
        QTest::addColumn<QString>("scelto");
        // Columns: export type, whether SIDI address ids are used, the typed type, the dialog's
        // Ok, whether the address check must run, and the expected TipoScuolaScelto. In these rows
        // the check runs only for export type 0 without SIDI ids and with a type other than
        // ELEMENTARE or MATERNA, cancelled or not.
        QTest::newRow("secondary, cancelled: still checked") << 0 << false << "SUPERIORE" << false << true << "";
        QTest::newRow("lower secondary confirmed: checked") << 0 << false << "MEDIA" << true << true << "";
        QTest::newRow("typed text: checked") << 0 << false << "liceo" << true << true << "";
        QTest::newRow("primary: not checked") << 0 << false << "ELEMENTARE" << true << false << "ELEMENTARE";
        QTest::newRow("pre-primary in lower case: not checked") << 0 << false << "materna" << true << false
                                                                << "MATERNA";
        QTest::newRow("SIDI address ids: not checked") << 0 << true << "SUPERIORE" << true << false << "SUPERIORE";
        QTest::newRow("infanzia: not checked") << 1 << false << "SUPERIORE" << true << false << "SUPERIORE";
        // Blanks and case are dropped, so " media " ends as MEDIA even though the dialog was
        // cancelled.
        QTest::newRow("scrutini, cancelled: not checked") << 2 << false << " media " << false << false << "MEDIA";
        QTest::newRow("esiti finali: not checked") << 3 << false << "SUPERIORE" << true << false << "SUPERIORE";
    }

    void confermaTipoScuola()
    {
        QFETCH(int, tipoExport);
        QFETCH(bool, usaIdSidiInd);
        QFETCH(QString, tipo);
        QFETCH(bool, ok);
        QFETCH(bool, controllo);
        QFETCH(QString, scelto);
        // The study addresses conflict, so a check that runs fails.
        indirizziInConflitto();
        // A stored type SS for year 1, which the question offers as SUPERIORE in its Tipo detail.
        prenotazione(1, QStringLiteral("SS"));
        TQxScriptedInteraction interazione;
        interazione.Answer(QString::fromLatin1(TDokDomande::kTipoScuola),
                           QVariantMap{{QStringLiteral("Ok"), ok}, {QStringLiteral("Tipo"), tipo}});
        // The log answer is prepared only when the check runs; PendingAnswers 0 below shows that
        // every prepared answer was used.
        if (controllo)
            interazione.Answer(QString::fromLatin1(TDokDomande::kLogIndirizzi), QVariant());
        TDokContesto ctx = contesto(interazione, tipoExport);
        ctx.UsaIdSidiInd = usaIdSidiInd;
        // Preset to MEDIA, so each row shows whether the call overwrote or cleared it; rows where
        // the check runs end empty.
        ctx.TipoScuolaScelto = QStringLiteral("MEDIA");
        bool risultato = false;
        // When the check runs, its exception is the result and risultato keeps false; otherwise
        // the call returns the dialog's Ok.
        QCOMPARE(errore([&] { risultato = TDokControlli::ConfermaTipoScuola(ctx, kVoce); }),
                 controllo ? kErroreIndirizzi : QString());
        if (!controllo)
            QCOMPARE(risultato, ok);
        QCOMPARE(ctx.TipoScuolaScelto, scelto);
        QCOMPARE(interazione.PendingAnswers(), 0);

        const TQxScriptedInteraction::Asked &domanda = interazione.AskedQuestions().first();
        QCOMPARE(domanda.Question, QString::fromLatin1(TDokDomande::kTipoScuola));
        QCOMPARE(domanda.Details.value(QStringLiteral("CodMecc")).toString(), kSede);
        QCOMPARE(domanda.Details.value(QStringLiteral("Messaggio")).toString(),
                 QStringLiteral("L'istituto selezionato: \r\nXXIS00000X - LICEO GALILEI\r\n"));
        QCOMPARE(domanda.Details.value(QStringLiteral("Tipo")).toString(), QStringLiteral("SUPERIORE"));
        // A year-end run offers only the types it can use.
        const QStringList offerti = tipoExport >= 2 ? QStringList{"MEDIA", "SUPERIORE"}
                                                    : QStringList{"MATERNA", "ELEMENTARE", "MEDIA", "SUPERIORE"};
        // Export types 2 and 3 get two choices; 0 and 1 get all four.
        QCOMPARE(domanda.Details.value(QStringLiteral("Tipi")).toStringList(), offerti);
    }

    void confermaTipoScuolaWithoutStoredType()
    {
        TQxScriptedInteraction interazione;
        interazione.Answer(QString::fromLatin1(TDokDomande::kTipoScuola),
                           QVariantMap{{QStringLiteral("Ok"), false}, {QStringLiteral("Tipo"), QString()}});
        // No booking row, so the question offers an empty Tipo, and a cancel with empty text
        // leaves TipoScuolaScelto empty.
        TDokContesto ctx = contesto(interazione, 1);
        QVERIFY(!TDokControlli::ConfermaTipoScuola(ctx, kVoce));
        QCOMPARE(interazione.AskedQuestions().first().Details.value(QStringLiteral("Tipo")).toString(), QString());
        QCOMPARE(ctx.TipoScuolaScelto, QString());
    }

    void confermaTipoScuolaStoresWhatTheDialogConfirmed()
    {
        // Booking rows of two years; the dialog stores the chosen type as it closes.
        prenotazione(1, QStringLiteral("SS"));
        prenotazione(2, QStringLiteral("SS"));
        TQxScriptedInteraction interazione;
        // The callback receives the question's details and saves lower-case materna for the site
        // in CodMecc before answering Ok.
        interazione.AnswerWith(QString::fromLatin1(TDokDomande::kTipoScuola), [this](const QVariantMap &d) {
            TDokTipoScuola::Salva(m_db, d.value(QStringLiteral("CodMecc")).toString(), QStringLiteral("materna"));
            return QVariantMap{{QStringLiteral("Ok"), true}, {QStringLiteral("Tipo"), QStringLiteral("materna")}};
        });
        TDokContesto ctx = contesto(interazione, 0);
        QVERIFY(TDokControlli::ConfermaTipoScuola(ctx, kVoce));
        // Returned upper-cased, as MATERNA.
        QCOMPARE(ctx.TipoScuolaScelto, QStringLiteral("MATERNA"));
        // A known type in lower case is that type, on every row of the site.
        QCOMPARE(tipiRegistrati(), (QStringList{QStringLiteral("AA"), QStringLiteral("AA")}));
    }

    void unknownSchoolTypeIsNeverStored_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("another word") << "LICEO";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  ";
    }

    void unknownSchoolTypeIsNeverStored()
    {
        QFETCH(QString, tipo);
        // Rows stored as MM must survive each refused value.
        prenotazione(1, QStringLiteral("MM"));
        prenotazione(2, QStringLiteral("MM"));
        // Salva throws for any text that is not one of the four types, quoting it as given, blanks
        // included, and leaves the rows untouched.
        QCOMPARE(errore([&] { TDokTipoScuola::Salva(m_db, kSede, tipo); }),
                 QStringLiteral("Tipo scuola non valido: \"%1\" (MATERNA, ELEMENTARE, MEDIA o SUPERIORE)").arg(tipo));
        QCOMPARE(tipiRegistrati(), (QStringList{QStringLiteral("MM"), QStringLiteral("MM")}));
    }
};

// No GUI application object: no test here opens a window, and every question goes to the scripted
// interaction.
QTEST_GUILESS_MAIN(TestChecks)
#include "test_checks.moc"
