// The start-of-year export end to end on small fixture databases: the three
// builders fill the record tables, the writer writes the files, and both are
// compared with what the records must be.

#include "TDokContesto.h"
#include "TDokFlussiAvvio.h"
#include "TDokUtil.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"
#include "../BasiDiProva.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <stdexcept>

using dataset::Table;

namespace {

// The school code of every run here; it opens the expected file names in kPrefisso and is passed
// again to the writer in fileDiAvvio and sedeSenzaComune.
const QString kCodMecc = QStringLiteral("XXIC00000X");
const QString kPrenotazione = QStringLiteral("ABCDE");
const QString kAnno = QStringLiteral("2016/2017");
// The site the run exports; fileDiAvvio turns it into the school id with
// TDokUtil::FormattaIdScuola, and the expected names hold 1005 in that place, the same id
// sedeSenzaComune passes as a literal.
const int kIdSede = 5;
// The names of the files of an export of XXIC00000X, booking code ABCDE, school
// id 1005, year 2016, on 30 September 2016 at 12:30.
const QString kPrefisso = QStringLiteral("XXIC00000XABCDE1005201600NFNORV20160930201609301230");

// The E and CampoScartato of the record whose Chiave is Valore.
struct Esito
{
    // A record that is not found keeps these defaults, so trovato is what tells a missing record
    // apart from one that really has E -1 or an empty reason.
    bool trovato = false;
    int E = -1;
    QString CampoScartato;
};

// Walks the records from 1 to recordCount and returns the first whose Chiave column reads Valore
// as a string; a later record with the same key is not looked at, and no match returns the default
// Esito.
Esito esitoDi(const Table &t, const QString &Chiave, const QString &Valore)
{
    const int c = t.fieldIndex(Chiave);
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record r = t.recordAt(n);
        if (r.asString(c) == Valore)
            return {true, r.asInteger(QStringLiteral("E")), r.asString(QStringLiteral("CampoScartato"))};
    }
    return {};
}

// One start-of-year run with its own stores.
struct Esecuzione
{
    // Members are built in declaration order, so the interaction and both stores already exist
    // when Ctx's constructor receives them; declaring Ctx above them would hand it members not yet
    // built.
    TQxScriptedInteraction Interazione;
    TdmDokDataSetsAnagrafe Anagrafe;
    TdmDokDataSetsRilevazioni Rilevazioni;
    TDokContesto Ctx;
    // Each MostraStato call appends one entry here, so statoEsportazione can compare the whole
    // sequence the run reported.
    QStringList Stati;

    // The default "1,2,3" takes every pupil of the avvio fixture: tipiAlunni shows kind 1 giving
    // eight pupils and kinds 2,3 giving three, the eleven records scarti counts.
    Esecuzione(const QSqlDatabase &db, const QString &TipoScuola, const QString &TipiAlunni = QStringLiteral("1,2,3"))
        : Ctx(db, Interazione, Anagrafe, Rilevazioni)
    {
        // Export kind 0, where the infanzia runs set 1; these fields are set here, before Esegui
        // hands the context to the builders.
        Ctx.TipoExport = 0;
        Ctx.AnnoScolastico = kAnno;
        Ctx.TipoScuolaScelto = TipoScuola;
        Ctx.TipiAlunni = TipiAlunni;
        // What the status label shows: the status, then the status and the running number.
        Ctx.MostraStato = [this](const QString &Stato, int N) {
            // A negative N means the status alone: ("003TB_ALU_SIT", 4) gives "003TB_ALU_SIT 4",
            // while ("003TB_ALU_SIT", -1) gives "003TB_ALU_SIT".
            Stati.append(N >= 0 ? Stato + QLatin1Char(' ') + QString::number(N) : Stato);
        };
    }
    // Builds the record tables only; the files are written by a separate SalvaFlussiAvvio call on
    // the Anagrafe store, as fileDiAvvio and sedeSenzaComune do.
    void Esegui() { TDokFlussiAvvio::EseguiAvvio(Ctx, kIdSede, kCodMecc, kAnno, kPrenotazione); }
};

} // namespace

class TestFlussiAvvio : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Initialised from m_dir's path, which relies on m_dir being declared first and therefore
    // built first.
    BasiDiProva m_basi{m_dir.path()};

    // Tests that change the data pass their SQL as Altro to Nuova; avvio() returns the shared
    // avvio fixture for tests that only read it.
    QSqlDatabase database(const QString &Caso, const QString &Altro = QString()) { return m_basi.Nuova(Caso, Altro); }
    QSqlDatabase avvio() { return m_basi.Condivisa(QStringLiteral("avvio")); }

private slots:
    // The fixture databases are kept under m_dir, so a temporary directory that could not be made
    // stops the whole test case.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fileDiAvvio();
    void scarti_data();
    void scarti();
    void campi_data();
    void campi();
    void sedeSenzaComune();
    void statoEsportazione();
    void tipiAlunni_data();
    void tipiAlunni();
    void tipiAlunniNonValidi_data();
    void tipiAlunniNonValidi();
    void erroriCheFermano_data();
    void erroriCheFermano();
};

// Builds and writes at a fixed moment, then checks the names in write order, that the expected
// folder holds exactly those files, and that each written file matches its expected twin in size
// and lines.
void TestFlussiAvvio::fileDiAvvio()
{
    Esecuzione e(avvio(), QStringLiteral("MEDIA"));
    e.Esegui();
    QTemporaryDir cartella;
    QString timbro;
    // The name prefix is the writer's arguments joined in order: XXIC00000X, ABCDE, 1005, 2016,
    // 00NF, NORV, 20160930 and the stamp 201609301230 made from the given moment, which together
    // give kPrefisso.
    e.Anagrafe.SalvaFlussiAvvio(timbro, cartella.path() + QLatin1Char('/'), kCodMecc, kPrenotazione,
                                TDokUtil::FormattaIdScuola(kIdSede), e.Ctx.AnnoInizio(), QStringLiteral("00NF"),
                                QStringLiteral("NORV"), QStringLiteral("20160930"), 0,
                                QDateTime(QDate(2016, 9, 30), QTime(12, 30)));
    // The stamp comes back through timbro as the moment's year, month, day, hour and minute.
    QCOMPARE(timbro, QStringLiteral("201609301230"));

    // ElencoFile must list the .DAT file first, with its "##" in front, then the record files
    // numbered 001 to 003.
    const QStringList attesi{QStringLiteral("##") + kPrefisso + QStringLiteral(".DAT"),
                             kPrefisso + QStringLiteral("001TB_USR_USER.TXT"),
                             kPrefisso + QStringLiteral("002TB_ALU_ALUNNI.TXT"),
                             kPrefisso + QStringLiteral("003TB_ALU_SIT.TXT")};
    QStringList scritti;
    for (const QString &f : std::as_const(e.Anagrafe.ElencoFile))
        scritti.append(QFileInfo(f).fileName());
    QCOMPARE(scritti, attesi);

    const QDir attesa(cartellaCasi() + QStringLiteral("avvio/expected"));
    QStringList ordinati = attesi;
    ordinati.sort();
    // entryList sorts by name, so the expected names are sorted first; an extra or missing file in
    // the folder fails here before any content is read.
    QCOMPARE(attesa.entryList(QDir::Files, QDir::Name), ordinati);
    for (const QString &nome : attesi) {
        const QByteArray fatto = leggi(cartella.filePath(nome));
        const QByteArray voluto = leggi(attesa.filePath(nome));
        // Both the byte count and the lines have to match, so a difference in size fails even
        // where the line lists agree.
        QCOMPARE(fatto.size(), voluto.size());
        QCOMPARE(righe(fatto), righe(voluto));
    }
}

// Each row names a store, a pupil, the expected E and the expected reason; the rows show E 0 for
// an accepted record, 1 for a fault in its own values and 2 for a reference to a rejected pupil or
// school.
void TestFlussiAvvio::scarti_data()
{
    QTest::addColumn<QString>("tipoScuola");
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("idAlunno");
    QTest::addColumn<int>("e");
    QTest::addColumn<QString>("campoScartato");

    // Reasons are compared whole, so the double space after "indirizzo" and after "sede" is part
    // of the expected text.
    const QString piano = QStringLiteral(
        "Il piano di studi \"PIANO SENZA QUADRO\" non ha associato il Quadro Orario scaricato da SIDI");
    const QString indirizzo = QStringLiteral("L'indirizzo  \"INDIRIZZO SENZA CODICE\" non ha associato "
                                             "l'indirizzo SIDI, eseguire un CONFRONTA DATI SIDI");
    const QString sede = QStringLiteral(
        "La sede  \"PLESSO SENZA CODICE\" non ha associata la sede SIDI, eseguire un CONFRONTA DATI SIDI");
    const QString alunni = QStringLiteral("cdsAlunni"), curriculum = QStringLiteral("cdsCurriculum");
    const QString media = QStringLiteral("MEDIA");

    // Pupils: the row checks in order, the first replacing and the others
    // appended with ", ", missing mandatory values after them with ",".
    QTest::newRow("valid pupil") << media << alunni << "ABCDE1" << 0 << "";
    QTest::newRow("born abroad, second citizenship of an ended state") << media << alunni << "ABCDE2" << 0 << "";
    QTest::newRow("living abroad needs no postal code") << media << alunni << "ABCDE3" << 0 << "";
    // ABCDE4: the citizenship check gives the first reason, and the missing mandatory Sesso
    // follows after a bare comma.
    QTest::newRow("first citizenship of an ended state, no sex")
        << media << alunni << "ABCDE4" << 1 << "Prima cittadinanza non valida,Sesso";
    QTest::newRow("no birth place, no name")
        << media << alunni << "ABCDE5" << 1 << "Codice castastale comune di nascita,Nome";
    // ABCDE6: two failed checks joined with ", ", then the missing Indirizzo after a bare comma.
    QTest::newRow("no residence")
        << media << alunni << "ABCDE6" << 1
        << "Codice castastale comune di residenza, Cap indirizzo di residenza mancante,Indirizzo";
    QTest::newRow("no birth place, residence without postal code")
        << media << alunni << "ABCDE7" << 1
        << "Codice castastale comune di nascita, Cap indirizzo di residenza mancante";

    // Situations of a secondary school.
    QTest::newRow("MEDIA valid situation") << media << curriculum << "ABCDE1" << 0 << "";
    QTest::newRow("MEDIA IeFP plan needs no SIDI plan") << media << curriculum << "ABCDE8" << 0 << "";
    QTest::newRow("MEDIA plan without timetable frame") << media << curriculum << "ABCDE3" << 1 << piano;
    QTest::newRow("MEDIA address without SIDI code") << media << curriculum << "ABCDE10" << 1 << indirizzo;
    // ABCDE11 also fails the plan check, but only the site reason is kept.
    QTest::newRow("MEDIA site message replaces the plan message") << media << curriculum << "ABCDE11" << 1 << sede;
    QTest::newRow("MEDIA 100 situations") << media << curriculum << "ABCDE9" << 1 << "SitProg";
    // The pupils rejected in cdsAlunni reject their situation with E 2, naming the pupil after the
    // fixed " IDAlunno -  valore: " text instead of any reason of the situation's own.
    for (const char *id : {"ABCDE4", "ABCDE5", "ABCDE6", "ABCDE7"})
        QTest::addRow("MEDIA pupil %s rejected", id)
            << media << curriculum << id << 2 << QStringLiteral(" IDAlunno -  valore: ") + QLatin1String(id);
    // A SUPERIORE school runs the same plan, address and site checks as MEDIA.
    QTest::newRow("SUPERIORE plan without timetable frame") << "SUPERIORE" << curriculum << "ABCDE3" << 1 << piano;
    QTest::newRow("SUPERIORE address without SIDI code") << "SUPERIORE" << curriculum << "ABCDE10" << 1 << indirizzo;
    QTest::newRow("SUPERIORE site without SIDI code") << "SUPERIORE" << curriculum << "ABCDE11" << 1 << sede;

    // A primary school needs neither the timetable frame nor the address code.
    QTest::newRow("ELEMENTARE plan without timetable frame") << "ELEMENTARE" << curriculum << "ABCDE3" << 0 << "";
    QTest::newRow("ELEMENTARE address without SIDI code") << "ELEMENTARE" << curriculum << "ABCDE10" << 0 << "";
    QTest::newRow("ELEMENTARE site without SIDI code") << "ELEMENTARE" << curriculum << "ABCDE11" << 1 << sede;
    QTest::newRow("no type counts as primary") << "" << curriculum << "ABCDE3" << 0 << "";
}

// Every row builds a fresh run on the shared fixture and reads one record back from the named
// store.
void TestFlussiAvvio::scarti()
{
    QFETCH(QString, tipoScuola);
    QFETCH(QString, tabella);
    QFETCH(QString, idAlunno);
    QFETCH(int, e);
    QFETCH(QString, campoScartato);

    Esecuzione es(avvio(), tipoScuola);
    es.Esegui();
    // Both stores hold all eleven pupils whatever the school type: a rejected record stays in the
    // table with E and CampoScartato set rather than being dropped.
    QCOMPARE(es.Anagrafe.cdsAlunni.recordCount(), 11);
    QCOMPARE(es.Anagrafe.cdsCurriculum.recordCount(), 11);
    // Tabella resolves the store from the name given in the data row.
    const Esito esito = esitoDi(es.Anagrafe.Tabella(tabella), QStringLiteral("IDAlunno"), idAlunno);
    QVERIFY(esito.trovato);
    QCOMPARE(esito.E, e);
    QCOMPARE(esito.CampoScartato, campoScartato);
}

// Values of records that the file does not show, rejected ones included.
void TestFlussiAvvio::campi_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("idAlunno");
    QTest::addColumn<QString>("colonna");
    QTest::addColumn<QString>("valore");
    const QString alunni = QStringLiteral("cdsAlunni"), curriculum = QStringLiteral("cdsCurriculum");
    // ABCDE3 is the transferred pupil: inactive, transfer flag 1, and a null credit read back as
    // 0.
    QTest::newRow("transferred: not active") << curriculum << "ABCDE3" << "FlagSitScolasticaAttiva" << "0";
    QTest::newRow("transferred: flag 1") << curriculum << "ABCDE3" << "FlagTrasferito" << "1";
    QTest::newRow("null credit") << curriculum << "ABCDE3" << "CreditoScolastico" << "0";
    // ABCDE10 has state 2 and an empty transfer flag rather than 0.
    QTest::newRow("not a real attendance: state 2") << curriculum << "ABCDE10" << "FlagSitScolasticaAttiva" << "2";
    QTest::newRow("not a real attendance: no transfer flag") << curriculum << "ABCDE10" << "FlagTrasferito" << "";
    QTest::newRow("100 situations: no SitProg") << curriculum << "ABCDE9" << "SitProg" << "";
    // The citizenship that rejects ABCDE4 is still stored in its record as read.
    QTest::newRow("ended state kept in the record") << alunni << "ABCDE4" << "CodCittadinanza1" << "#224";
    QTest::newRow("no sex") << alunni << "ABCDE4" << "Sesso" << "";
}

// Counts every record with the pupil's id instead of stopping at the first, so a duplicate fails
// with trovati above 1 and a missing pupil with 0.
void TestFlussiAvvio::campi()
{
    QFETCH(QString, tabella);
    QFETCH(QString, idAlunno);
    QFETCH(QString, colonna);
    QFETCH(QString, valore);
    Esecuzione e(avvio(), QStringLiteral("MEDIA"));
    e.Esegui();
    const Table &t = e.Anagrafe.Tabella(tabella);
    const int c = t.fieldIndex(QStringLiteral("IDAlunno"));
    int trovati = 0;
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record r = t.recordAt(n);
        if (r.asString(c) != idAlunno)
            continue;
        ++trovati;
        QCOMPARE(r.asString(colonna), valore);
    }
    QCOMPARE(trovati, 1);
}

// On the senzacomune fixture the school record is rejected, every pupil and situation is rejected
// through it, and the writer then refuses to write.
void TestFlussiAvvio::sedeSenzaComune()
{
    // A primary school: the site has no school type of its own, so a secondary
    // school would also miss the SIDI address code of every situation.
    Esecuzione e(database(QStringLiteral("senzacomune")), QStringLiteral("ELEMENTARE"));
    e.Esegui();

    // The site's record holds what the example school line holds, and is
    // rejected for the missing municipality code.
    const Table &scuola = e.Anagrafe.cdsScuola;
    QCOMPARE(scuola.recordCount(), 1);
    const dataset::Record r = scuola.recordAt(1);
    QString valori;
    // Every column but the last two is joined with a trailing |, so the expected text holds one
    // value and one | per column compared.
    for (int c = 0; c < scuola.fieldCount() - 2; ++c)
        valori += r.asString(c) + QLatin1Char('|');
    // ABCDE1005 is the booking code ABCDE followed by the school id 1005.
    QCOMPARE(valori, QStringLiteral("00185|||XXIC00000X||||||||||ABCDE1005|||||||||||||"));
    QCOMPARE(r.asInteger(QStringLiteral("E")), 1);
    QCOMPARE(r.asString(QStringLiteral("CampoScartato")), QStringLiteral("Codice castastale comune scuola"));

    // Every pupil and situation refers to the rejected school.
    const Table &alunni = e.Anagrafe.cdsAlunni;
    // Two pupils, each with E 2 and a reason pointing at the school id of the rejected record.
    QCOMPARE(alunni.recordCount(), 2);
    for (int n = 1; n <= alunni.recordCount(); ++n) {
        QCOMPARE(alunni.recordAt(n).asInteger(QStringLiteral("E")), 2);
        QCOMPARE(alunni.recordAt(n).asString(QStringLiteral("CampoScartato")),
                 QStringLiteral(" IDScuola -  valore: ABCDE1005"));
    }
    const Table &sit = e.Anagrafe.cdsCurriculum;
    QCOMPARE(sit.recordCount(), 2);
    for (int n = 1; n <= sit.recordCount(); ++n) {
        const dataset::Record r = sit.recordAt(n);
        QCOMPARE(r.asInteger(QStringLiteral("E")), 2);
        // A situation names two references joined by "; ": its own pupil first, then the school.
        QCOMPARE(r.asString(QStringLiteral("CampoScartato")),
                 QStringLiteral(" IDAlunno -  valore: ") + r.asString(QStringLiteral("IDAlunno"))
                     + QStringLiteral("; IDScuola -  valore: ABCDE1005"));
    }

    // Without an accepted pupil nothing is written.
    QTemporaryDir cartella;
    QString timbro;
    // SalvaFlussiAvvio throws std::runtime_error when no pupil is accepted; reaching the next line
    // fails the test.
    try {
        e.Anagrafe.SalvaFlussiAvvio(timbro, cartella.path() + QLatin1Char('/'), kCodMecc, kPrenotazione,
                                    QStringLiteral("1005"), QStringLiteral("2016"), QStringLiteral("00NF"),
                                    QStringLiteral("NORV"), QStringLiteral("20160930"), 0);
        QFAIL("written without valid pupils");
    } catch (const std::runtime_error &err) {
        QCOMPARE(QString::fromUtf8(err.what()),
                 QStringLiteral("Impossibile salvare i dati! Non risultano presenti alunni validi"));
    }
    // No file, the .DAT included, is left in the folder after the throw.
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files), QStringList());
}

// The avvio fixture gives one user row and eleven rows in each pupil flow, so the list holds 2 + 2
// × 12 = 26 entries.
void TestFlussiAvvio::statoEsportazione()
{
    Esecuzione e(avvio(), QStringLiteral("MEDIA"));
    e.Esegui();
    // The status text, then the record number before each row is built.
    QStringList attesi{QStringLiteral("001TB_USR_USER"), QStringLiteral("001TB_USR_USER 0")};
    // Each flow reports its name once, then 0 to 10 before its eleven rows.
    for (const char *tipo : {"002TB_ALU_ALUNNI", "003TB_ALU_SIT"}) {
        attesi.append(QLatin1String(tipo));
        for (int n = 0; n < 11; ++n)
            attesi.append(QLatin1String(tipo) + QLatin1Char(' ') + QString::number(n));
    }
    QCOMPARE(e.Stati, attesi);
}

// Eight attending plus three others make the fixture's eleven pupils; ABCDE3 alone is kind 3, so
// ABCDE2 and ABCDE10 are the kind 2 pupils.
void TestFlussiAvvio::tipiAlunni_data()
{
    QTest::addColumn<QString>("tipi");
    QTest::addColumn<QStringList>("alunni");
    QTest::newRow("attending") << "1"
                               << QStringList{"ABCDE1", "ABCDE4", "ABCDE5", "ABCDE6", "ABCDE7", "ABCDE8", "ABCDE9",
                                              "ABCDE11"};
    QTest::newRow("withdrawn and transferred") << "2,3" << QStringList{"ABCDE2", "ABCDE3", "ABCDE10"};
    QTest::newRow("transferred") << "3" << QStringList{"ABCDE3"};
}

void TestFlussiAvvio::tipiAlunni()
{
    QFETCH(QString, tipi);
    QFETCH(QStringList, alunni);
    Esecuzione e(avvio(), QStringLiteral("MEDIA"), tipi);
    e.Esegui();
    // The same pupils must appear in both stores, so the filter applies to pupils and situations
    // alike.
    for (const Table *t : {&e.Anagrafe.cdsAlunni, &e.Anagrafe.cdsCurriculum}) {
        QStringList ids;
        for (int n = 1; n <= t->recordCount(); ++n)
            ids.append(t->recordAt(n).asString(QStringLiteral("IDAlunno")));
        ids.sort();
        QStringList attesi = alunni;
        attesi.sort();
        QCOMPARE(ids, attesi);
    }
}

// Lists the check refuses: empty, a kind outside those the fixture uses, text beyond digits and
// commas, a blank after a comma and a trailing comma.
void TestFlussiAvvio::tipiAlunniNonValidi_data()
{
    QTest::addColumn<QString>("tipi");
    QTest::newRow("empty") << "";
    QTest::newRow("unknown kind") << "1,4";
    // A list that would widen a query if pasted into it is refused like any other malformed list.
    QTest::newRow("SQL") << "1) OR (1=1";
    QTest::newRow("blank") << "1, 2";
    QTest::newRow("trailing comma") << "1,";
}

void TestFlussiAvvio::tipiAlunniNonValidi()
{
    QFETCH(QString, tipi);
    Esecuzione e(avvio(), QStringLiteral("MEDIA"), tipi);
    try {
        e.Esegui();
        QFAIL("ran with an invalid pupil list");
    } catch (const std::runtime_error &err) {
        // The message quotes the list exactly as given.
        QCOMPARE(QString::fromUtf8(err.what()),
                 QStringLiteral("Elenco dei tipi di alunni non valido: \"%1\"").arg(tipi));
    }
    // No pupil record is built when the list is refused.
    QCOMPARE(e.Anagrafe.cdsAlunni.recordCount(), 0);
}

// alunni -1 skips the pupil count; 0 means the run stopped before any pupil record was built.
void TestFlussiAvvio::erroriCheFermano_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("errore");
    QTest::addColumn<int>("alunni");
    // A SIDI code that does not convert to a 32-bit integer ends the whole run rather than
    // rejecting one pupil.
    QTest::newRow("pupil SIDI code not a number")
        << "UPDATE TANA_ANAGRAFICHE SET SANACODALUSIDI = 'AB12' WHERE IANAID = 3;"
        << QStringLiteral("Il valore 'AB12' non è un intero a 32 bit valido per il campo 'CodAlunnoMinisteriale'")
        << -1;
    // A site without its code stops the run with the school-information message and no pupil
    // record.
    QTest::newRow("site without code")
        << "UPDATE TSEDINF_SEDEINFO SET SSEDINFCODMECC = NULL WHERE ISEDID = 5;"
        << QStringLiteral("Nelle informazioni sulla scuola mancano dei dati obbligatori.\r\r\nControllare di aver "
                          "inserito: \r\n  - Comune \r\n  - Denominazione\r\n  - Indirizzo\r\n  - "
                          "Tipo\\Ordine\\Grado")
        << 0;
    // Cut to its nine characters, the SIDI site code would name another site.
    QTest::newRow("SIDI site code longer than its column")
        << "UPDATE TSEDINF_SEDEINFO SET ISEDINFCODSEDESIDI = 1234567890 WHERE ISEDID = 5;"
        << QStringLiteral("Valore non valido per il campo IDSede: 1234567890") << -1;
}

// Each row applies its SQL to a fresh avvio database, expects the exact message, and checks how
// far the stores were filled.
void TestFlussiAvvio::erroriCheFermano()
{
    QFETCH(QString, sql);
    QFETCH(QString, errore);
    QFETCH(int, alunni);
    Esecuzione e(database(QStringLiteral("avvio"), sql), QStringLiteral("MEDIA"));
    try {
        e.Esegui();
        QFAIL("the run went on");
    } catch (const std::runtime_error &err) {
        QCOMPARE(QString::fromUtf8(err.what()), errore);
    }
    if (alunni >= 0)
        QCOMPARE(e.Anagrafe.cdsAlunni.recordCount(), alunni);
    // In every row no situation record exists when the run stops.
    QCOMPARE(e.Anagrafe.cdsCurriculum.recordCount(), 0);
}

QTEST_GUILESS_MAIN(TestFlussiAvvio)
#include "test_flussi_avvio.moc"
