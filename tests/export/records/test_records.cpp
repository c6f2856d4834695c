/*
 * Exercises the record-export helpers of TDokUtil and the two data stores with Qt Test. The cases
 * cover value conversions (local ids, ISO dates, base 36), the field layout of each store table,
 * error marking through the E and CampoScartato columns, reference lookup, and writing tables to
 * pipe-separated files. Most cases build a small Table or a store, append QVariantList rows, call
 * one helper, and compare fields or the exact bytes written. Error marking feeds the writers: only
 * rows with E = 0 reach a file, and a send with no valid pupil writes nothing. The last cases
 * check the file names, permissions and clean-up of a whole send.
 */
#include <sys/stat.h>
#include "TDokArchivio.h"
#include "TDokUtil.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"
#include "../FileDiProva.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using dataset::FieldType;
using dataset::Table;

namespace {

// A small record table: a text of width 5, an integer, a text of width 3.
Table tabellaPiccola()
{
    // Each of the twelve anagrafe tables checked below ends with the same two columns, an integer
    // E and a 250-wide CampoScartato. This table copies that tail so the helpers can run on it
    // without a store.
    Table t;
    t.addField("Cod", FieldType::String, 5);
    t.addField("Num", FieldType::Integer);
    t.addField("Nome", FieldType::String, 3);
    t.addField("E", FieldType::Integer);
    t.addField("CampoScartato", FieldType::String, 250);
    return t;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void idSidi_data();
    void idSidi();
    void dataIso_data();
    void dataIso();
    void dataIsoRejectsNonDates();
    void base36_data();
    void base36();

    void storeLayout_data();
    void storeLayout();
    void svuotaStore();

    void segnalaErrore();
    void controllaObbligatori();
    void senzaErrori_data();
    void senzaErrori();
    void verificaRiferimento();

    void recordFile_data();
    void recordFile();
    void schoolRecordLine();
    void failedWriteLeavesNoFile();

    void salvaFlussiAvvio();
    void salvaFlussiAvvioWithoutPupils();
    void salvaFlussiAvvioFailingHalfway();
};

void TestRecords::idSidi_data()
{
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("atteso");
    // IdSidi puts the prefix before the local id ("ABCDE" + "1005" gives "ABCDE1005"). An empty
    // value gets no prefix.
    QTest::newRow("local id") << "1005" << "ABCDE1005";
    QTest::newRow("empty stays empty") << "" << "";
}

void TestRecords::idSidi()
{
    QFETCH(QString, valore);
    QFETCH(QString, atteso);
    QCOMPARE(TDokUtil::IdSidi(valore, "ABCDE"), atteso);
}

void TestRecords::dataIso_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    // Day/month/year is accepted with or without leading zeros. Text already in year-month-day
    // form passes through unchanged.
    QTest::newRow("short date") << "30/09/2016" << "2016-09-30";
    QTest::newRow("short date, one digit") << "1/2/2017" << "2017-02-01";
    QTest::newRow("database text") << "2016-09-30" << "2016-09-30";
    QTest::newRow("empty") << "" << "";
}

void TestRecords::dataIso()
{
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    QCOMPARE(TDokUtil::DataIso(testo), atteso);
}

void TestRecords::dataIsoRejectsNonDates()
{
    // 31 February has the right shape but no calendar day, so it must throw just as plain text
    // does.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDokUtil::DataIso("31/02/2016"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDokUtil::DataIso("abc"));
}

void TestRecords::base36_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    // Positive integers come out in base 36 with upper-case digits: 35 is Z, 36 = 1·36+0 is "10",
    // 1295 = 35·36+35 is "ZZ", and 46656 = 36³ is "1000". Zero, negatives, text with a letter and
    // empty text all give empty text.
    QTest::newRow("1") << "1" << "1";
    QTest::newRow("35") << "35" << "Z";
    QTest::newRow("36") << "36" << "10";
    QTest::newRow("1295") << "1295" << "ZZ";
    QTest::newRow("46656") << "46656" << "1000";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("negative") << "-5" << "";
    QTest::newRow("not a number") << "12a" << "";
    QTest::newRow("empty") << "" << "";
}

void TestRecords::base36()
{
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    QCOMPARE(TDokUtil::Base36(testo), atteso);
}

void TestRecords::storeLayout_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<int>("colonne"); // without E and CampoScartato
    QTest::addColumn<QString>("ultima");
    QTest::addColumn<int>("larghezza"); // 0: integer
    QTest::newRow("cdsAnnoScolastico") << "cdsAnnoScolastico" << 4 << "OrdineScuola" << 7;
    QTest::newRow("cdsScuola") << "cdsScuola" << 26 << "FlagIstitutoDichiarante" << 1;
    QTest::newRow("cdsMaterie") << "cdsMaterie" << 1 << "IDMateria" << 13;
    QTest::newRow("cdsAlunni") << "cdsAlunni" << 41 << "LuogoNascitaStaEstero" << 100;
    QTest::newRow("cdsEsiti") << "cdsEsiti" << 1 << "IDEsito" << 9;
    QTest::newRow("cdsObbligoFormativo") << "cdsObbligoFormativo" << 1 << "IDObbligoFormativo" << 7;
    QTest::newRow("cdsCurriculum") << "cdsCurriculum" << 69 << "EsameIdoneita" << 1;
    QTest::newRow("cdsScuInf") << "cdsScuInf" << 3 << "IdScuola" << 21;
    QTest::newRow("cdsSediInf") << "cdsSediInf" << 10 << "DataFineVal" << 10;
    QTest::newRow("cdsSezInf") << "cdsSezInf" << 8 << "NrGiorniSett" << 0;
    QTest::newRow("cdsAluInf") << "cdsAluInf" << 19 << "LuogoNascitaStaEstero" << 100;
    QTest::newRow("cdsCurrInf") << "cdsCurrInf" << 10 << "FlagTrasferito" << 1;
}

void TestRecords::storeLayout()
{
    QFETCH(QString, tabella);
    QFETCH(int, colonne);
    QFETCH(QString, ultima);
    QFETCH(int, larghezza);
    TdmDokDataSetsAnagrafe store;
    Table &t = store.Tabella(tabella);
    // colonne counts the data columns only, so the two trailing columns add 2. The last data
    // column sits at colonne - 1, E at colonne and CampoScartato at colonne + 1. For example,
    // cdsMaterie has 3 fields, with IDMateria at 0.
    QCOMPARE(t.fieldCount(), colonne + 2);
    QCOMPARE(t.field(colonne - 1).name, ultima);
    QCOMPARE(t.field(colonne - 1).type, larghezza ? FieldType::String : FieldType::Integer);
    if (larghezza)
        QCOMPARE(t.field(colonne - 1).size, larghezza);
    QCOMPARE(t.field(colonne).name, QString("E"));
    QCOMPARE(t.field(colonne).type, FieldType::Integer);
    QCOMPARE(t.field(colonne + 1).name, QString("CampoScartato"));
    QCOMPARE(t.field(colonne + 1).size, 250);
}

void TestRecords::svuotaStore()
{
    TdmDokDataSetsAnagrafe store;
    // The twelve tables match the twelve rows of storeLayout_data.
    QCOMPARE(store.NomiTabelle().size(), 12);
    store.cdsScuola.append({"00185"});
    store.cdsCurrInf.append({"2016-09-30"});
    store.ElencoFile << "/tmp/x.TXT";
    // One row goes into the first and the last table and one name into ElencoFile. After the call,
    // all three must be empty.
    store.SvuotaStore();
    QCOMPARE(store.cdsScuola.recordCount(), 0);
    QCOMPARE(store.cdsCurrInf.recordCount(), 0);
    QVERIFY(store.ElencoFile.isEmpty());

    TdmDokDataSetsRilevazioni ril;
    QCOMPARE(ril.NomiTabelle(), QStringList({"cdsFoglioIscrizione", "cdsOrarioSettimanale"}));
    ril.cdsFoglioIscrizione.append({"X"});
    ril.SvuotaStore();
    QCOMPARE(ril.cdsFoglioIscrizione.recordCount(), 0);
}

void TestRecords::segnalaErrore()
{
    Table t = tabellaPiccola();
    t.append({"A", 1, "x", 0, ""});
    TDokUtil::SegnalaErrore(t, 1, "");
    QCOMPARE(t.asInteger("E"), 0); // nothing to say: nothing marked
    // Each call with a name sets E to the given code and appends the name after a comma, so codes
    // 1 then 2 leave E = 2 and "Cognome,Nome".
    TDokUtil::SegnalaErrore(t, 1, "Cognome");
    TDokUtil::SegnalaErrore(t, 2, "Nome");
    QCOMPARE(t.asInteger("E"), 2);
    QCOMPARE(t.asString("CampoScartato"), QString("Cognome,Nome"));
    // Appending 300 more characters still leaves CampoScartato at its width of 250.
    TDokUtil::SegnalaErrore(t, 1, QString(300, 'x'));
    QCOMPARE(t.asString("CampoScartato").size(), 250);
}

void TestRecords::controllaObbligatori()
{
    Table t = tabellaPiccola();
    t.append({"ABCDE", 1, "abc", 0, ""});   // id equal to the booking code: missing
    t.append({"ABCD1", {}, "", 2, "rif"});  // Num null, Nome empty; E 2 becomes 1
    t.append({"ABCD2", 0, "ok", 0, ""});    // complete
    // Any row lacking a required value makes the result false. Each such row gets E = 1 and the
    // missing column names, added after any text already in CampoScartato. Rows are read from
    // recordAt(1), so the first appended row is number 1.
    QVERIFY(!TDokUtil::ControllaObbligatori(t, {"Cod", "Num", "Nome"}, "ABCDE"));
    QCOMPARE(t.recordAt(1).asInteger("E"), 1);
    QCOMPARE(t.recordAt(1).asString("CampoScartato"), QString("Cod"));
    QCOMPARE(t.recordAt(2).asInteger("E"), 1);
    QCOMPARE(t.recordAt(2).asString("CampoScartato"), QString("rif,Num,Nome"));
    QCOMPARE(t.recordAt(3).asInteger("E"), 0);

    Table completa = tabellaPiccola();
    completa.append({"X", 0, "y", 0, ""});
    // With every listed value present, nothing is marked and the result is true.
    QVERIFY(TDokUtil::ControllaObbligatori(completa, {"Cod", "Num"}, "ABCDE"));
}

void TestRecords::senzaErrori_data()
{
    QTest::addColumn<int>("errore"); // E of the one record added to cdsCurrInf; -1: none
    QTest::addColumn<bool>("atteso");
    QTest::newRow("no records") << -1 << true;
    QTest::newRow("accepted") << 0 << true;
    QTest::newRow("missing value") << 1 << false;
    QTest::newRow("missing reference") << 2 << false;
}

void TestRecords::senzaErrori()
{
    QFETCH(int, errore);
    QFETCH(bool, atteso);
    TdmDokDataSetsAnagrafe store;
    store.cdsScuola.append({"00185"}); // E null is not an error
    if (errore >= 0) {
        // Ten nulls fill the data columns of cdsCurrInf, then comes E. CampoScartato is left out
        // of the row.
        QVariantList valori(10);
        valori << errore;
        store.cdsCurrInf.append(valori);
    }
    // The rows expect true when E is null or 0, and false for both 1 and 2.
    QCOMPARE(TDokUtil::SenzaErrori(store), atteso);
}

void TestRecords::verificaRiferimento()
{
    TdmDokDataSetsAnagrafe store;
    Table &scuole = store.cdsScuola;
    QString mancanti;

    QCOMPARE(TDokUtil::VerificaRiferimento(scuole, "IDScuola", "", mancanti), QString());
    QVERIFY(mancanti.isEmpty()); // an empty reference is not checked

    // A miss returns the value and appends " column -  valore: value" to mancanti. Later misses
    // are joined with "; ", as traced below.
    QCOMPARE(TDokUtil::VerificaRiferimento(scuole, "IDScuola", "ABCDE1005", mancanti), QString("ABCDE1005"));
    QCOMPARE(mancanti, QString(" IDScuola -  valore: ABCDE1005"));

    // Appended after the index exists: found now.
    QVariantList scuola(26);
    // Index 13 holds IDScuola among the 26 data columns. E = 0 and an empty CampoScartato make the
    // row accepted.
    scuola[13] = "ABCDE1005";
    scuola << 0 << "";
    scuole.append(scuola);
    mancanti.clear();
    TDokUtil::VerificaRiferimento(scuole, "IDScuola", "ABCDE1005", mancanti);
    TDokUtil::VerificaRiferimento(scuole, "IDScuola", "ABCDE1005  ", mancanti); // trailing blanks ignored
    QVERIFY(mancanti.isEmpty());
    TDokUtil::VerificaRiferimento(scuole, "IDScuola", "abcde1005", mancanti); // case counts
    // Only the lower-case miss is collected, so mancanti holds a single entry with its leading
    // blank.
    QCOMPARE(mancanti, QString(" IDScuola -  valore: abcde1005"));

    // Rejected after the lookup was built: no longer a valid target.
    TDokUtil::SegnalaErrore(scuole, 1, "CodCap");
    mancanti.clear();
    TDokUtil::VerificaRiferimento(scuole, "IDScuola", "ABCDE1005", mancanti);
    TDokUtil::VerificaRiferimento(scuole, "IDScuola", "ABCDE1006", mancanti);
    QCOMPARE(mancanti, QString(" IDScuola -  valore: ABCDE1005; IDScuola -  valore: ABCDE1006"));

    // The pupil whose school is missing ends with E = 2 and the collected text.
    Table &alunni = store.cdsAlunni;
    // Forty-one nulls fill the pupil's data columns, then E = 0 and an empty CampoScartato.
    QVariantList alunno(41);
    alunno << 0 << "";
    alunni.append(alunno);
    // Non-empty text marks the pupil with E = 2 and copies the text. The second pupil, checked
    // with empty text, stays at E = 0.
    TDokUtil::SegnalaRiferimentiMancanti(alunni, mancanti);
    QCOMPARE(alunni.asInteger("E"), 2);
    QCOMPARE(alunni.asString("CampoScartato"), mancanti);
    alunni.append(alunno);
    TDokUtil::SegnalaRiferimentiMancanti(alunni, QString());
    QCOMPARE(alunni.asInteger("E"), 0);

    // A lookup-only table is always empty: every value is missing.
    mancanti.clear();
    TDokUtil::VerificaRiferimento(store.cdsMaterie, "IDMateria", "ABCDE7", mancanti);
    QCOMPARE(mancanti, QString(" IDMateria -  valore: ABCDE7"));
}

void TestRecords::recordFile_data()
{
    QTest::addColumn<QVariantList>("righe"); // records of tabellaPiccola(), flattened by 5
    QTest::addColumn<QByteArray>("atteso");

    // A written line is the data columns, each followed by "|", then CR LF. E and CampoScartato
    // are not written.
    QTest::newRow("one record")
        << QVariantList{"00185", 12, "abc", 0, ""} << QByteArray("00185|12|abc|\r\n");
    // Null and empty both give an empty field, while 0 and -7 keep their digits.
    QTest::newRow("null, zero, negative")
        << QVariantList{"", {}, {}, 0, "", "X", 0, "y", 0, "", "Y", -7, "", 0, ""}
        << QByteArray("|||\r\nX|0|y|\r\nY|-7||\r\n");
    // Only the row with E = 0 is written. Rows with E 1, 2 or null are skipped, although
    // SenzaErrori treats a null E as no error.
    QTest::newRow("only accepted records")
        << QVariantList{"A", 1, "a", 1, "Cod", "B", 2, "b", 0, "", "C", 3, "c", 2, "rif", "D", 4, "d", {}, ""}
        << QByteArray("B|2|b|\r\n");
    QTest::newRow("no accepted record: empty file")
        << QVariantList{"A", 1, "a", 1, "Cod"} << QByteArray();
    // Text longer than the column is cut from the right: 5 of 7 characters for Cod and 3 of 6 for
    // Nome.
    QTest::newRow("cut to width")
        << QVariantList{"1234567", 1, "abcdef", 0, ""} << QByteArray("12345|1|abc|\r\n");
    // Text is encoded as Windows-1252, so each of these letters, the euro sign included, takes one
    // byte.
    QTest::newRow("Windows-1252 letters")
        << QVariantList{QString::fromUtf8("àèéì"), 1, QString::fromUtf8("ò€ù"), 0, ""}
        << QByteArray("\xE0\xE8\xE9\xEC|1|\xF2\x80\xF9|\r\n");
    // Characters that Windows-1252 lacks become "?". The emoji, two UTF-16 units, still gives a
    // single "?", so "?z" fits the width of 3.
    QTest::newRow("outside the code page")
        << QVariantList{QString::fromUtf8("a\u0142b"), 1, QString::fromUtf8("\U0001F600z"), 0, ""}
        << QByteArray("a?b|1|?z|\r\n");
    // No value adds a field or a line: "|" goes, control characters become blanks.
    QTest::newRow("separator inside a value removed")
        << QVariantList{"a|b", 1, "c|", 0, ""} << QByteArray("ab|1|c|\r\n");
    QTest::newRow("CR and LF inside a value become blanks")
        << QVariantList{"MA\r\nR", 1, "c\n", 0, ""} << QByteArray("MA  R|1|c |\r\n");
    QTest::newRow("NUL, tab, DEL and other controls become blanks")
        << QVariantList{QString::fromLatin1("a\0b", 3), 1, QString::fromLatin1("\t\x1f\x7f"), 0, ""}
        << QByteArray("a b|1|   |\r\n");
    QTest::newRow("a forged record stays one line")
        << QVariantList{"X|\r\nY", 1, "||", 0, ""} << QByteArray("X  Y|1||\r\n");
}

void TestRecords::recordFile()
{
    QFETCH(QVariantList, righe);
    QFETCH(QByteArray, atteso);
    Table t = tabellaPiccola();
    for (int i = 0; i < righe.size(); i += 5)
        t.append(righe.mid(i, 5));
    QTemporaryDir dir;
    const QString nome = dir.filePath("F.TXT");
    // The target first holds other bytes. A match therefore shows the file is replaced rather than
    // appended to, even when no line is written.
    QFile vecchio(nome);
    QVERIFY(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("old contents that must go");
    vecchio.close();
    TDokUtil::SalvaDataSetSuFile(t, nome);
    QCOMPARE(leggi(nome), atteso);
}

void TestRecords::schoolRecordLine()
{
    TdmDokDataSetsAnagrafe store;
    // Unset entries stay null and are written as empty fields. E = 0 and an empty CampoScartato
    // follow the 26 data columns.
    QVariantList scuola(26);
    scuola[0] = "00185";
    scuola[3] = "XXIC00000X";
    scuola[13] = "ABCDE1005";
    scuola[15] = QString(90, 'N'); // NomeScuola keeps 80
    scuola << 0 << "";
    store.cdsScuola.append(scuola);
    QTemporaryDir dir;
    TDokUtil::SalvaDataSetSuFile(store.cdsScuola, dir.filePath("S.TXT"));
    // The name is cut to 80, and each of the 26 columns is still followed by "|".
    QCOMPARE(leggi(dir.filePath("S.TXT")),
             "00185|||XXIC00000X||||||||||ABCDE1005||" + QByteArray(80, 'N') + "|||||||||||\r\n");
}

void TestRecords::failedWriteLeavesNoFile()
{
    Table t = tabellaPiccola();
    t.append({"A", 1, "a", 0, ""});
    QTemporaryDir dir;
    // The folder "missing" does not exist, so the open fails. The writer must throw and leave no
    // file at all in the temporary folder.
    const QString nome = dir.filePath("missing/F.TXT");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDokUtil::SalvaDataSetSuFile(t, nome));
    QVERIFY(!QFile::exists(nome));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestRecords::salvaFlussiAvvio()
{
    TdmDokDataSetsAnagrafe store;
    QVariantList alunno(41);
    alunno[15] = QString::fromUtf8("Rossì");
    alunno << 0 << "";
    store.cdsAlunni.append(alunno);
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/";
    QString timbro;
    // With umask 022 a new file would be 0644. The 0600 check below therefore shows the writer
    // sets the mode itself.
    const mode_t umaskPrima = ::umask(022);
    // Kind 0 and a fixed time give the stamp 201609301230 (year, month, day, hour, minute). Each
    // name is the school code, booking code, local id, the next four arguments and the stamp, in
    // argument order.
    store.SalvaFlussiAvvio(timbro, cartella, "XXIC00000X", "ABCDE", "1005", "2016", "00NF", "NORV", "20160930", 0,
                           QDateTime(QDate(2016, 9, 30), QTime(12, 30, 45)));
    ::umask(umaskPrima);
    QCOMPARE(timbro, QString("201609301230"));
    const QString base = "XXIC00000XABCDE1005201600NFNORV20160930201609301230";
    // Kind 0 lists a "##"-prefixed .DAT descriptor first, then one numbered .TXT per table, 001 to
    // 003.
    QCOMPARE(store.ElencoFile, QStringList({cartella + "##" + base + ".DAT", cartella + base + "001TB_USR_USER.TXT",
                                            cartella + base + "002TB_ALU_ALUNNI.TXT",
                                            cartella + base + "003TB_ALU_SIT.TXT"}));
    QCOMPARE(leggi(store.ElencoFile[0]), QByteArray());
    QCOMPARE(leggi(store.ElencoFile[1]), QByteArray());
    // The pupil row gives 15 empty fields, the name with ì as one Windows-1252 byte, and 25 more
    // empty fields: 41 in all. Tables without rows still produce empty files.
    QCOMPARE(leggi(store.ElencoFile[2]), QByteArray(15, '|') + "Ross\xEC|" + QByteArray(25, '|') + "\r\n");
    QCOMPARE(leggi(store.ElencoFile[3]), QByteArray());
    // Pupils' data: the user's alone, whatever the umask says.
    for (const QString &f : store.ElencoFile) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(f).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // Another kind: no descriptor file.
    store.ElencoFile.clear();
    // The new minute changes the stamp to 201609301231.
    store.SalvaFlussiAvvio(timbro, cartella, "XXIC00000X", "ABCDE", "1005", "2016", "00NF", "NORV", "20160930", 2,
                           QDateTime(QDate(2016, 9, 30), QTime(12, 31)));
    QCOMPARE(store.ElencoFile.size(), 3);
    QVERIFY(store.ElencoFile[0].endsWith("201609301231001TB_USR_USER.TXT"));
}

void TestRecords::salvaFlussiAvvioWithoutPupils()
{
    TdmDokDataSetsAnagrafe store;
    QVariantList alunno(41);
    // The only pupil has E = 1, so there is no valid pupil.
    alunno << 1 << "Cognome";
    store.cdsAlunni.append(alunno);
    QTemporaryDir dir;
    QString timbro;
    try {
        store.SalvaFlussiAvvio(timbro, dir.path() + "/", "XXIC00000X", "ABCDE", "1005", "2016", "00NF", "NORV",
                               "20160930", 0);
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString("Impossibile salvare i dati! Non risultano presenti alunni validi"));
    }
    // The refusal comes before any file is written: nothing is listed and the folder is empty.
    QVERIFY(store.ElencoFile.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A file that cannot be written ends the writer; the files already written are
// listed, so that the run can delete them and leave no working file behind.
void TestRecords::salvaFlussiAvvioFailingHalfway()
{
    TdmDokDataSetsAnagrafe store;
    QVariantList alunno(41);
    alunno << 0 << "";
    store.cdsAlunni.append(alunno);
    QTemporaryDir dir;
    const QString cartella = dir.path() + "/";
    const QString base = "XXIC00000XABCDE1005201600NFNORV20160930201609301230";
    // A folder with the pupils' file name makes that open fail after the descriptor and the 001
    // file are written.
    QVERIFY(QDir().mkpath(cartella + base + "002TB_ALU_ALUNNI.TXT")); // a folder in the file's place
    QString timbro;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             store.SalvaFlussiAvvio(timbro, cartella, "XXIC00000X", "ABCDE", "1005", "2016", "00NF",
                                                    "NORV", "20160930", 0, QDateTime(QDate(2016, 9, 30), QTime(12, 30))));
    QCOMPARE(store.ElencoFile,
             QStringList({cartella + "##" + base + ".DAT", cartella + base + "001TB_USR_USER.TXT"}));
    // Removing the listed files leaves no plain file. The blocking folder is not matched by
    // QDir::Files.
    TDokArchivio::CancellaFileTemporanei(store.ElencoFile);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
