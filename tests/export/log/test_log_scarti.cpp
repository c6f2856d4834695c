/*
 * Tests TDokLogScarti, which turns the rejected records of an export table into entries of
 * ListaLog and writes them to TevoExport.Log. With no error table, or an empty one, each flow with
 * rejected rows gives a block: Intestazione, an empty line, the title, one entry per rejected row
 * (reason, CampoScartato, then the key fields after kA_Capo), and kSeparatore. A non-empty
 * year-end table set with ImpostaErrori switches to a pupil-grouped list taken from that table
 * instead of the flow's rows. Curriculum rows print the pupil's name found through the tables
 * given to ImpostaCurriculum. CercaValore's lookup and SalvaLog's bytes and failures are tested
 * too.
 */
#include "TDokLogScarti.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "../FileDiProva.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using dataset::FieldType;
using dataset::Table;

namespace {

// Header the record-mode tests put first in each block; tests that leave Intestazione unset get an
// empty first line instead.
const QString kIntestazione = QStringLiteral("Comunicazioni SIDI 1.0.0");
// 182 dashes; the last entry of every record-mode block.
const QString kSeparatore = QString(182, QLatin1Char('-'));
// Splits each entry into the reason line and the key line, so one rejected record takes two lines
// of the file.
const QString kA_Capo = QStringLiteral("\r\n        "); // CR LF and eight blanks
// Default key fields of the pupils flow, printed as "Name: value" joined by " - " in this order.
const QStringList kChiaviAlunni{"IDAlunno", "Cognome", "Nome", "DataNascita", "CodFiscAlunno"};

// Appends a record with the named values; the others stay Null.
void aggiungi(Table &t, const QVariantMap &valori)
{
    t.appendRecord();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        t.setValue(it.key(), it.value());
    t.post();
}

// E is the rejection code: the expected lines show 1 as "Campo obbligatorio mancante" and 2 as
// "Relazioni dipendenza errate", while 0 is left out of the log. CampoScartato is printed after
// the reason. Birth date and fiscal code are the same for every pupil, so key lines stay
// predictable.
QVariantMap alunno(const QString &id, const QString &cognome, const QString &nome, int e = 0,
                   const QString &scartato = QString())
{
    return {{"IDAlunno", id},         {"Cognome", cognome}, {"Nome", nome},
            {"DataNascita", "2010-05-04"}, {"CodFiscAlunno", "RSSMRA10E04H501X"},
            {"E", e},                 {"CampoScartato", scartato}};
}

// The year-end error table.
Table tabellaErrori()
{
    // Alunno holds the heading line of a group and Errore one message line; rows are listed by
    // Order, as pupilGrouped shows.
    Table t;
    t.addField("Order", FieldType::Integer);
    t.addField("iSitId", FieldType::Integer);
    t.addField("Alunno", FieldType::String, 255);
    t.addField("Errore", FieldType::String, 255);
    t.addField("E", FieldType::Integer);
    return t;
}

} // namespace

// Each private slot is one QtTest case; a _data slot supplies the rows of the case with the same
// name.
class TestLogScarti : public QObject
{
    Q_OBJECT

private slots:
    void recordMode_data();
    void recordMode();
    void progressLabel();
    void filterLiftedAfterError();
    void twentyThousandRejectedCurriculumRows();

    void pupilGrouped();
    void pupilGroupedValuesForgeNoLine();
    void emptyErrorTableUsesRecordMode();

    void cercaValore_data();
    void cercaValore();

    void salvaLogBytes();
    void salvaLogTwiceReplaces();
    void salvaLogFailure_data();
    void salvaLogFailure();
};

void TestLogScarti::recordMode_data()
{
    // tabella picks the store table that receives righe; chiavi are the key fields printed after
    // the reason, and atteso is the whole expected ListaLog.
    QTest::addColumn<QString>("tabella"); // alunni, curriculum, scuola
    QTest::addColumn<QVariantList>("righe");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QStringList>("chiavi");
    QTest::addColumn<QStringList>("atteso");

    // Rossi's key line with all five default keys; it ends with CR LF, which SalvaLog's own line
    // ending will follow.
    const QString idRossi = kA_Capo
                            + "IDAlunno: ABCDE101 - Cognome: Rossi - Nome: Mario - DataNascita: 2010-05-04 - "
                              "CodFiscAlunno: RSSMRA10E04H501X\r\n";

    QTest::newRow("start-of-year pupil, missing field")
        << "alunni"
        << QVariantList{alunno("ABCDE100", "Verdi", "Anna"), alunno("ABCDE101", "Rossi", "Mario", 1, "Sesso")}
        << "FLUSSO: 008TB_ALU_ALUNNI" << kChiaviAlunni
        << QStringList{kIntestazione, "", "FLUSSO: 008TB_ALU_ALUNNI",
                       "  - Campo obbligatorio mancante: Sesso" + idRossi, kSeparatore};

    QTest::newRow("missing reference")
        << "alunni" << QVariantList{alunno("ABCDE101", "Rossi", "Mario", 2, " IDScuola -  valore: ABCDE1005")}
        << "FLUSSO: 008TB_ALU_ALUNNI" << kChiaviAlunni
        << QStringList{kIntestazione, "", "FLUSSO: 008TB_ALU_ALUNNI",
                       "  - Relazioni dipendenza errate:  IDScuola -  valore: ABCDE1005" + idRossi, kSeparatore};

    // Of four rows only Neri (E 1) and Rossi (E 1) are logged; Verdi (E 0) and ABCDE104 (E Null)
    // are skipped, and the order is the table's, not sorted by IDAlunno.
    QTest::newRow("rejected rows in table order, accepted and unchecked ones left out")
        << "alunni"
        << QVariantList{alunno("ABCDE103", "Neri", "Ugo", 1, "Cognome,Nome"), alunno("ABCDE100", "Verdi", "Anna"),
                        QVariantMap{{"IDAlunno", "ABCDE104"}}, alunno("ABCDE101", "Rossi", "Mario", 1, "Sesso")}
        << "FLUSSO: 008TB_ALU_ALUNNI" << QStringList{"IDAlunno"}
        << QStringList{kIntestazione,
                       "",
                       "FLUSSO: 008TB_ALU_ALUNNI",
                       "  - Campo obbligatorio mancante: Cognome,Nome" + kA_Capo + "IDAlunno: ABCDE103\r\n",
                       "  - Campo obbligatorio mancante: Sesso" + kA_Capo + "IDAlunno: ABCDE101\r\n",
                       kSeparatore};

    // An empty Nome still prints its name: "Nome: " plus " - " gives the two blanks in "Nome:  -
    // IDAlunno".
    QTest::newRow("empty key value keeps its name")
        << "alunni" << QVariantList{alunno("ABCDE101", "Rossi", "", 1, "Nome")} << "FLUSSO: 008TB_ALU_ALUNNI"
        << QStringList{"Nome", "IDAlunno", "CodFiscAlunno"}
        << QStringList{kIntestazione, "", "FLUSSO: 008TB_ALU_ALUNNI",
                       "  - Campo obbligatorio mancante: Nome" + kA_Capo
                           + "Nome:  - IDAlunno: ABCDE101 - CodFiscAlunno: RSSMRA10E04H501X\r\n",
                       kSeparatore};

    // An empty last value leaves "IDAlunno: " with its trailing blank before CR LF.
    QTest::newRow("empty last key value")
        << "alunni" << QVariantList{alunno("", "Rossi", "Mario", 1, "IDAlunno")} << "FLUSSO: 008TB_ALU_ALUNNI"
        << QStringList{"Cognome", "IDAlunno"}
        << QStringList{kIntestazione, "", "FLUSSO: 008TB_ALU_ALUNNI",
                       "  - Campo obbligatorio mancante: IDAlunno" + kA_Capo + "Cognome: Rossi - IDAlunno: \r\n",
                       kSeparatore};

    // With no key fields the entry ends at kA_Capo, with no key line and no CR LF after it.
    QTest::newRow("no key fields")
        << "scuola" << QVariantList{QVariantMap{{"E", 2}, {"CampoScartato", "CodComune"}}}
        << "FLUSSO: 004TB_USR_USER" << QStringList{}
        << QStringList{kIntestazione, "", "FLUSSO: 004TB_USR_USER",
                       "  - Relazioni dipendenza errate: CodComune" + kA_Capo, kSeparatore};

    // For the curriculum, the IDAlunno key becomes "Alunno: <Cognome> <Nome>" of the matching
    // pupil, here ABCDE101 giving Rossi Mario.
    QTest::newRow("curriculum names the pupil")
        << "curriculum"
        << QVariantList{QVariantMap{{"IDAlunno", "ABCDE101"}, {"E", 1}, {"CampoScartato", "IDCorso"}}}
        << "FLUSSO: 009TB_ALU_SIT" << QStringList{"IDAlunno"}
        << QStringList{kIntestazione, "", "FLUSSO: 009TB_ALU_SIT",
                       "  - Campo obbligatorio mancante: IDCorso" + kA_Capo + "Alunno: Rossi Mario\r\n", kSeparatore};

    // With no matching pupil both names are empty: "Alunno: " + "" + " " + "" gives "Alunno:  "
    // with two blanks.
    QTest::newRow("curriculum, pupil not in the pupils table")
        << "curriculum"
        << QVariantList{QVariantMap{{"IDAlunno", "ABCDE999"}, {"E", 2}, {"CampoScartato", " IDAlunno -  valore: ABCDE999"}}}
        << "FLUSSO: 009TB_ALU_SIT" << QStringList{"IDAlunno"}
        << QStringList{kIntestazione, "", "FLUSSO: 009TB_ALU_SIT",
                       "  - Relazioni dipendenza errate:  IDAlunno -  valore: ABCDE999" + kA_Capo + "Alunno:  \r\n",
                       kSeparatore};

    // The keys after the pupil follow with no " - " between them: "Alunno: Rossi Mario" +
    // "AnnoCorso: 2".
    QTest::newRow("curriculum, other keys after the pupil")
        << "curriculum"
        << QVariantList{QVariantMap{{"IDAlunno", "ABCDE101"}, {"AnnoCorso", 2}, {"E", 1}, {"CampoScartato", "Sezione"}}}
        << "FLUSSO: 009TB_ALU_SIT" << QStringList{"IDAlunno", "AnnoCorso"}
        << QStringList{kIntestazione, "", "FLUSSO: 009TB_ALU_SIT",
                       "  - Campo obbligatorio mancante: Sezione" + kA_Capo + "Alunno: Rossi MarioAnnoCorso: 2\r\n",
                       kSeparatore};

    // A value can neither end a log line nor start one of its own.
    QTest::newRow("CR LF and DEL in a surname forge no line")
        << "alunni" << QVariantList{alunno("ABCDE101", "Rossi\r\nFLUSSO: FALSO\x7f", "Mario\n", 1, "Sesso")}
        << "FLUSSO: 008TB_ALU_ALUNNI" << QStringList{"IDAlunno", "Cognome", "Nome"}
        << QStringList{kIntestazione, "", "FLUSSO: 008TB_ALU_ALUNNI",
                       "  - Campo obbligatorio mancante: Sesso" + kA_Capo
                           + "IDAlunno: ABCDE101 - Cognome: Rossi  FLUSSO: FALSO  - Nome: Mario \r\n",
                       kSeparatore};

    // No header, title or separator is written for a flow with no rejected row.
    QTest::newRow("no rejected row adds nothing")
        << "alunni" << QVariantList{alunno("ABCDE100", "Verdi", "Anna"), alunno("ABCDE101", "Rossi", "Mario")}
        << "FLUSSO: 008TB_ALU_ALUNNI" << kChiaviAlunni << QStringList{};

    QTest::newRow("empty flow adds nothing") << "scuola" << QVariantList{} << "FLUSSO: 004TB_USR_USER"
                                             << QStringList{} << QStringList{};
}

void TestLogScarti::recordMode()
{
    QFETCH(QString, tabella);
    QFETCH(QVariantList, righe);
    QFETCH(QString, titolo);
    QFETCH(QStringList, chiavi);
    QFETCH(QStringList, atteso);

    TdmDokDataSetsAnagrafe store;
    // Any name other than "alunni" or "curriculum" selects cdsScuola.
    Table &t = tabella == "alunni" ? store.cdsAlunni : tabella == "curriculum" ? store.cdsCurriculum : store.cdsScuola;
    // Curriculum rows need pupils for the name lookup: ABCDE101 resolves to Rossi Mario, ABCDE999
    // to nothing.
    if (tabella == "curriculum") {
        aggiungi(store.cdsAlunni, alunno("ABCDE100", "Verdi", "Anna"));
        aggiungi(store.cdsAlunni, alunno("ABCDE101", "Rossi", "Mario"));
    }
    for (const QVariant &r : righe)
        aggiungi(t, r.toMap());

    Table errori = tabellaErrori();
    TDokLogScarti log;
    log.Intestazione = kIntestazione;
    log.ImpostaErrori(&errori); // empty: record mode
    // Given in every row; only the curriculum rows show its effect in the expected lines.
    log.ImpostaCurriculum(&store.cdsCurriculum, &store.cdsAlunni);
    // An empty callback is accepted and nothing is reported.
    log.AggiungiErroriFlusso(t, titolo, chiavi, {});

    QCOMPARE(log.ListaLog, atteso);
    // Whatever the call does to reach the rejected rows, the table must come back unfiltered and
    // with all its rows.
    QVERIFY(!t.isFiltered());
    QCOMPARE(t.recordCount(), int(righe.size()));
}

// Two of four pupils are rejected; the progress label counts only those, so Records 1 and 2 rather
// than rows 2 and 4.
void TestLogScarti::progressLabel()
{
    TdmDokDataSetsAnagrafe store;
    aggiungi(store.cdsAlunni, alunno("ABCDE100", "Verdi", "Anna"));
    aggiungi(store.cdsAlunni, alunno("ABCDE101", "Rossi", "Mario", 1, "Sesso"));
    aggiungi(store.cdsAlunni, alunno("ABCDE102", "Bianchi", "Lia"));
    aggiungi(store.cdsAlunni, alunno("ABCDE103", "Neri", "Ugo", 2, "IDScuola"));
    QStringList stati;
    TDokLogScarti log;
    log.ListaLog << "FLUSSO: 004TB_USR_USER" << kSeparatore; // an earlier block stays
    log.AggiungiErroriFlusso(store.cdsAlunni, "FLUSSO: 008TB_ALU_ALUNNI", {"IDAlunno"},
                             [&stati](const QString &s) { stati << s; });
    // Numbered within the rejected records.
    QCOMPARE(stati, QStringList({"CONTROLLO FLUSSO: 008TB_ALU_ALUNNI - Record 1",
                                 "CONTROLLO FLUSSO: 008TB_ALU_ALUNNI - Record 2"}));
    // 2 earlier entries + 3 header entries (empty Intestazione, empty line, title) + 2 rejected
    // rows + separator = 8; the new block is appended, not replacing.
    QCOMPARE(log.ListaLog.size(), 2 + 3 + 2 + 1);
    QCOMPARE(log.ListaLog.at(0), QString("FLUSSO: 004TB_USR_USER"));
    QCOMPARE(log.ListaLog.at(2), QString()); // the empty Intestazione
}

// The progress callback throws at the first rejected row; the exception must leave
// AggiungiErroriFlusso and the table must still be unfiltered with both rows, so the cleanup also
// runs when a step throws.
void TestLogScarti::filterLiftedAfterError()
{
    TdmDokDataSetsAnagrafe store;
    aggiungi(store.cdsAlunni, alunno("ABCDE100", "Verdi", "Anna"));
    aggiungi(store.cdsAlunni, alunno("ABCDE101", "Rossi", "Mario", 1, "Sesso"));
    TDokLogScarti log;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             log.AggiungiErroriFlusso(store.cdsAlunni, "FLUSSO: 008TB_ALU_ALUNNI", {"IDAlunno"},
                                                      [](const QString &) { throw std::runtime_error("stop"); }));
    QVERIFY(!store.cdsAlunni.isFiltered());
    QCOMPARE(store.cdsAlunni.recordCount(), 2);
}

void TestLogScarti::twentyThousandRejectedCurriculumRows()
{
    // Every rejected curriculum row looks its pupil up twice: the log must stay
    // linear in the number of rows.
    const int n = 20000;
    TdmDokDataSetsAnagrafe store;
    // Curriculum row i refers to pupil n-1-i, so the first logged row names Cognome19999 Nome19999
    // and the last Cognome0 Nome0.
    for (int i = 0; i < n; ++i) {
        store.cdsAlunni.append({});
        store.cdsAlunni.edit();
        store.cdsAlunni.setValue("IDAlunno", QString("ABCDE%1").arg(i));
        store.cdsAlunni.setValue("Cognome", QString("Cognome%1").arg(i));
        store.cdsAlunni.setValue("Nome", QString("Nome%1").arg(i));
        store.cdsAlunni.post();
        store.cdsCurriculum.append({});
        store.cdsCurriculum.edit();
        store.cdsCurriculum.setValue("IDAlunno", QString("ABCDE%1").arg(n - 1 - i));
        store.cdsCurriculum.setValue("E", 1);
        store.cdsCurriculum.setValue("CampoScartato", "IDCorso");
        store.cdsCurriculum.post();
    }
    TDokLogScarti log;
    log.ImpostaCurriculum(&store.cdsCurriculum, &store.cdsAlunni);
    QElapsedTimer timer;
    timer.start();
    log.AggiungiErroriFlusso(store.cdsCurriculum, "FLUSSO: 009TB_ALU_SIT", {"IDAlunno"}, {});
    const qint64 ms = timer.elapsed();
    qInfo("%d rejected rows in %lld ms", n, ms);
    // 3 header entries + one entry per row + separator; Intestazione is left empty.
    QCOMPARE(log.ListaLog.size(), 3 + n + 1);
    QCOMPARE(log.ListaLog.at(3), "  - Campo obbligatorio mancante: IDCorso" + kA_Capo + "Alunno: Cognome19999 Nome19999\r\n");
    QCOMPARE(log.ListaLog.at(3 + n - 1), "  - Campo obbligatorio mancante: IDCorso" + kA_Capo + "Alunno: Cognome0 Nome0\r\n");
    // The elapsed time is printed by qInfo and must stay under five seconds.
    QVERIFY2(ms < 5000, "the log of 20 000 rejected rows took too long");
}

void TestLogScarti::pupilGrouped()
{
    Table errori = tabellaErrori();
    const QString rossi = "- Campi obbligatori mancanti per l'alunno: Rossi Mario della classe 1A";
    const QString bianchi = "- Campi obbligatori mancanti per l'alunno: Bianchi Lia della classe 1A";
    errori.append({3, 10, rossi, "Voto mancante", 1});
    errori.append({0, 10, rossi, "Ore di assenza mancanti", 1});
    errori.append({1, 10, rossi, "Esito mancante", 1});
    errori.append({2, 20, bianchi, "Esito mancante", 1});
    errori.append({3, 10, rossi, "Credito mancante", 1});

    TdmDokDataSetsAnagrafe store;
    aggiungi(store.cdsAlunni, alunno("ABCDE101", "Rossi", "Mario", 1, "Sesso")); // not read in this mode
    TDokLogScarti log;
    log.Intestazione = kIntestazione;
    // Not in the expected list below: in grouped mode ListaLog is replaced by the title and the
    // groups, and Intestazione is not written either.
    log.ListaLog << "an earlier entry";
    log.ImpostaErrori(&errori);
    QStringList stati;
    log.AggiungiErroriFlusso(store.cdsAlunni, "FLUSSO: SCRUTINI ANALITICI", {}, [&stati](const QString &s) { stati << s; });

    // Rows sorted by Order give Rossi (0, 1), Bianchi (2), Rossi (3, 3); each run opens with an
    // empty line and its heading, so Rossi heads two groups. Within Order 3 the expected lines put
    // Credito before Voto, the reverse of insertion.
    QCOMPARE(log.ListaLog, QStringList({"FLUSSO: SCRUTINI ANALITICI", "", rossi, "Ore di assenza mancanti",
                                        "Esito mancante", "", bianchi, "Esito mancante", "", rossi,
                                        "Credito mancante", "Voto mancante"}));
    // Grouped mode reports no progress.
    QVERIFY(stati.isEmpty());
}

// The year-end log names the pupil and the message as the flows wrote them: a
// CR LF in a surname or a subject's name must not make a line of the file.
void TestLogScarti::pupilGroupedValuesForgeNoLine()
{
    Table errori = tabellaErrori();
    // Both rows share one heading holding CR LF; the second message holds LF and DEL.
    errori.append({0, 10, "- Campi obbligatori mancanti per l'alunno: Rossi\r\nFLUSSO: FALSO Mario", "Voto mancante", 1});
    errori.append({1, 10, "- Campi obbligatori mancanti per l'alunno: Rossi\r\nFLUSSO: FALSO Mario",
                   "Materia ITALIANO\nFLUSSO: FALSO\x7f: voto mancante", 1});
    TdmDokDataSetsAnagrafe store;
    TDokLogScarti log;
    log.ImpostaErrori(&errori);
    log.AggiungiErroriFlusso(store.cdsAlunni, "FLUSSO: SCRUTINI ANALITICI", {}, {});
    // CR LF becomes two blanks, and LF and DEL one blank each: "FALSO\x7f:" turns into "FALSO :".
    QCOMPARE(log.ListaLog, QStringList({"FLUSSO: SCRUTINI ANALITICI", "",
                                        "- Campi obbligatori mancanti per l'alunno: Rossi  FLUSSO: FALSO Mario",
                                        "Voto mancante", "Materia ITALIANO FLUSSO: FALSO : voto mancante"}));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    log.SalvaLog(dir.path());
    const QByteArray testo = leggi(dir.filePath("TevoExport.Log"));
    // Five entries give five CR LF line ends in the file; none come from the values.
    QCOMPARE(testo.count("\r\n"), 5);
    // Split at LF, no line of the file may start with the forged title.
    for (const QByteArray &riga : testo.split('\n'))
        QVERIFY2(!riga.startsWith("FLUSSO: FALSO"), riga.constData());
}

// An error table with no rows falls back to record mode: empty Intestazione, empty line, title,
// one entry and separator make 5 entries.
void TestLogScarti::emptyErrorTableUsesRecordMode()
{
    Table errori = tabellaErrori();
    TdmDokDataSetsAnagrafe store;
    aggiungi(store.cdsScuola, {{"E", 1}, {"CampoScartato", "CodCap"}});
    TDokLogScarti log;
    log.ImpostaErrori(&errori);
    log.AggiungiErroriFlusso(store.cdsScuola, "FLUSSO: 004TB_USR_USER", {}, {});
    QCOMPARE(log.ListaLog.size(), 5);
    // No key fields, so the entry stops at kA_Capo.
    QCOMPARE(log.ListaLog.at(3), "  - Campo obbligatorio mancante: CodCap" + kA_Capo);
}

// CercaValore returns the fourth-argument field of the first record whose campo equals valore, or
// an empty string.
void TestLogScarti::cercaValore_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("found") << "IDAlunno" << "ABCDE102" << "Bianchi";
    // ABCDE101 is both Rossi and Rossini; the first in table order wins.
    QTest::newRow("first of two") << "IDAlunno" << "ABCDE101" << "Rossi";
    QTest::newRow("not found") << "IDAlunno" << "ABCDE999" << "";
    // The match is exact, so case counts.
    QTest::newRow("case counts") << "IDAlunno" << "abcde102" << "";
    // Verdi has E 1 and is hidden by the filter set below, yet is found: the search is not limited
    // to the filtered records.
    QTest::newRow("hidden by a filter") << "IDAlunno" << "ABCDE100" << "Verdi";
    // An integer column matches the text "3"; " 3" is not trimmed and "tre" matches nothing.
    QTest::newRow("number column") << "AnniFrequenzaScuolaMaterna" << "3" << "Bianchi";
    QTest::newRow("number column, not the same text") << "AnniFrequenzaScuolaMaterna" << " 3" << "";
    QTest::newRow("not a number") << "AnniFrequenzaScuolaMaterna" << "tre" << "";
}

void TestLogScarti::cercaValore()
{
    QFETCH(QString, campo);
    QFETCH(QString, valore);
    QFETCH(QString, atteso);
    TdmDokDataSetsAnagrafe store;
    Table &t = store.cdsAlunni;
    aggiungi(t, alunno("ABCDE100", "Verdi", "Anna", 1, "Sesso"));
    aggiungi(t, alunno("ABCDE101", "Rossi", "Mario"));
    QVariantMap bianchi = alunno("ABCDE102", "Bianchi", "Lia");
    bianchi.insert("AnniFrequenzaScuolaMaterna", 3);
    aggiungi(t, bianchi);
    aggiungi(t, alunno("ABCDE101", "Rossini", "Mario"));
    // The test expects the table back unfiltered, with all four records and the cursor where it
    // was set.
    t.setFilter([](const dataset::Record &r) { return r.asInteger("E") == 0; });
    t.setRecNo(2); // ABCDE102
    QCOMPARE(TDokLogScarti::CercaValore(t, campo, valore, "Cognome"), atteso);
    QVERIFY(!t.isFiltered());
    QCOMPARE(t.recordCount(), 4);
    QCOMPARE(t.asString("IDAlunno"), QString("ABCDE102")); // the cursor stays
}

// Each entry gets CR LF after it, even one that already ends with CR LF (hence "\r\n\r\n"); an
// empty entry is an empty line. ò and è are written as one byte each, 0xF2 and 0xE8, not as UTF-8.
void TestLogScarti::salvaLogBytes()
{
    QTemporaryDir dir;
    TDokLogScarti log;
    log.ListaLog << "Versione" << "" << "  - Campo obbligatorio mancante: Sesso\r\n        Cognome: Nicolò\r\n"
                 << QString::fromUtf8("Il file è salvato");
    log.SalvaLog(dir.path());
    QCOMPARE(leggi(dir.filePath("TevoExport.Log")),
             QByteArray("Versione\r\n\r\n  - Campo obbligatorio mancante: Sesso\r\n        Cognome: Nicol\xF2\r\n\r\n"
                        "Il file \xE8 salvato\r\n"));
}

// A trailing slash is accepted. The second save overwrites the longer first file with no leftover
// tail, and no other file stays in the folder.
void TestLogScarti::salvaLogTwiceReplaces()
{
    QTemporaryDir dir;
    TDokLogScarti log;
    log.ListaLog << "prima riga, la più lunga" << "seconda";
    log.SalvaLog(dir.path() + "/");
    log.ListaLog = QStringList{"nuovo"};
    log.SalvaLog(dir.path());
    QCOMPARE(leggi(dir.filePath("TevoExport.Log")), QByteArray("nuovo\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"TevoExport.Log"}));
}

void TestLogScarti::salvaLogFailure_data()
{
    QTest::addColumn<QString>("cartella"); // inside a new temporary folder
    // A path with nothing there.
    QTest::newRow("missing folder") << "manca";
    // A path that exists but is a file, created below.
    QTest::newRow("a file, not a folder") << "file.txt";
}

void TestLogScarti::salvaLogFailure()
{
    QFETCH(QString, cartella);
    QTemporaryDir dir;
    // Creates file.txt so the second data row points at a file, not a folder.
    QFile file(dir.filePath("file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TDokLogScarti log;
    log.ListaLog << "riga";
    try {
        // Must throw std::runtime_error whose message names TevoExport.Log and has a non-empty
        // system reason after its last ": ".
        log.SalvaLog(dir.filePath(cartella));
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        const QString testo = QString::fromUtf8(e.what());
        QVERIFY2(testo.contains("TevoExport.Log"), qPrintable(testo));
        // The system's reason follows the file name.
        QVERIFY2(!testo.section(": ", -1).trimmed().isEmpty(), qPrintable(testo));
    }
    // A failed save leaves ListaLog unchanged and creates no file.
    QCOMPARE(log.ListaLog, QStringList({"riga"}));
    QVERIFY(!QFile::exists(dir.filePath(cartella + "/TevoExport.Log")));
}

QTEST_GUILESS_MAIN(TestLogScarti)
#include "test_log_scarti.moc"
