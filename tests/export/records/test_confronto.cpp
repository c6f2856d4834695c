/*
 * Tests TDokConfronto, which compares two export archives, or one archive with record files held
 * in memory, and returns a Risultato. Tipo is the export kind, Cambi lists each new, removed or
 * modified record with its file, key, pupil, class and changed fields, and Conteggi gives per file
 * the counts of each change. Fixtures are written with the program's record tables, file writer
 * and ZIP writer, so they match real exports. Flattening to rows and CSV, and refusal of missing,
 * damaged, foreign or mismatched inputs, are covered too; each error names the offending path.
 */
#include "TDokConfronto.h"
#include "../ArchiviDiProva.h"
#include "TDokUtil.h"
#include "TZip.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsScrutini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Pairs of small archives written the way Dok writes them (the record
// tables, the record file writer, the ZIP writer), each with its changes
// written out by hand.
namespace {

// One mark row: pupil SIDI code, subject code and mark text.
struct Voto
{
    int Alunno;
    QString Materia;
    QString Voto;
};

// Writes a scrutini file of the given marks, all with the same school, year and class year 2, and
// returns its path; the name comes from NomeFileScrutini, so two folders are needed for a pair.
QString fileScrutini(const QString &Cartella, const QList<Voto> &Voti)
{
    TdmDokDataSetsScrutini s;
    for (const Voto &v : Voti)
        aggiungi(s.cdsScrutiniAnalitici, {{"CodMecc", "XXIC00000X"}, {"AnnoScolastico", 2016},
                                          {"Cod_ALU_SIDI", v.Alunno}, {"AnnoCorso", 2}, {"Cod_MAT_SIDI", v.Materia},
                                          {"DescMateria", "MATERIA " + v.Materia}, {"Voto", v.Voto}});
    QDir().mkpath(Cartella);
    const QString nome = Cartella + "/" + TdmDokDataSetsScrutini::NomeFileScrutini("XXIC00000X", "201617");
    TDokUtil::SalvaDataSetSuFile(s.cdsScrutiniAnalitici, nome);
    return nome;
}

// One change in a line the test can compare: file, pupil, class, change and
// the fields as "Campo: prima → dopo".
QStringList descrivi(const TDokConfronto::Risultato &r)
{
    QStringList out;
    for (const TDokConfronto::Cambio &c : r.Cambi) {
        QStringList campi;
        for (const TDokConfronto::Campo &f : c.Campi)
            campi << f.Nome + ": " + f.Prima + " → " + f.Dopo;
        out << QStringList{c.File, c.Alunno, c.Classe, c.Tipo, campi.join("; ")}.join(" | ");
    }
    return out;
}

void scrivi(const QString &path, const QByteArray &dati)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

} // namespace

class TestConfronto : public QObject
{
    Q_OBJECT

private slots:
    void startOfYearPair();
    void scrutiniPair();
    void esitiFinaliPair();
    void sameArchiveHasNoChange();
    void runWithoutArchive();
    void tableAndCsv();
    void refused_data();
    void refused();

private:
    // Shared by every test; each test writes under its own subfolder.
    QTemporaryDir m_dir;
};

void TestConfronto::startOfYearPair()
{
    // Before: Rossi in 1A, Bianchi in 2B, Verdi in 3C, Neri rejected by the checks.
    const QString prima = archivioAvvio(m_dir.path() + "/p0", "201609301230",
                                        {{"PREN11", "ROSSI", "MARIO", "A", 1},
                                         {"PREN12", "BIANCHI", "ANA", "B", 2},
                                         {"PREN13", "VERDI", "LUCA", "C", 3},
                                         {"PREN14", "NERI", "ADA", "A", 1, 1}});
    // After: Ana's name corrected, Verdi withdrawn, Rossi moved to 1B, Neri
    // accepted, Gialli enrolled late; the school's phone changed.
    const QString dopo = archivioAvvio(m_dir.path() + "/p0", "201610151000",
                                       {{"PREN11", "ROSSI", "MARIO", "B", 1},
                                        {"PREN12", "BIANCHI", "ANNA", "B", 2},
                                        {"PREN14", "NERI", "ADA", "A", 1},
                                        {"PREN15", "GIALLI", "EVA", "C", 3}},
                                       "0699999");
    const TDokConfronto::Risultato r = TDokConfronto::Confronta(prima, dopo);
    QCOMPARE(r.Tipo, 0);
    // Neri was absent from the first archive's files, so now counts as new. Rossi's move from A to
    // B appears only in 003TB_ALU_SIT, as a Sezione change. Within each file, changed and new
    // records come first and the removed one last.
    const QStringList atteso{
        "001TB_USR_USER |  |  | modificato | Telefono1: 0612345 → 0699999",
        "002TB_ALU_ALUNNI | BIANCHI ANNA | 2 B | modificato | Nome: ANA → ANNA",
        "002TB_ALU_ALUNNI | NERI ADA | 1 A | nuovo | ",
        "002TB_ALU_ALUNNI | GIALLI EVA | 3 C | nuovo | ",
        "002TB_ALU_ALUNNI | VERDI LUCA | 3 C | tolto | ",
        "003TB_ALU_SIT | ROSSI MARIO | 1 B | modificato | Sezione: A → B",
        "003TB_ALU_SIT | NERI ADA | 1 A | nuovo | ",
        "003TB_ALU_SIT | GIALLI EVA | 3 C | nuovo | ",
        "003TB_ALU_SIT | VERDI LUCA | 3 C | tolto | ",
    };
    QCOMPARE(descrivi(r), atteso);
    QCOMPARE(r.Conteggi.size(), 3);
    // Per file, in FileDelTipo(0) order, {Nuovi, Tolti, Modificati}: the school 0, 0, 1; pupils
    // and placements 2 new (Neri, Gialli), 1 removed (Verdi), 1 modified.
    const QList<QList<int>> conti{{0, 0, 1}, {2, 1, 1}, {2, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(r.Conteggi[i].File, TDokConfronto::FileDelTipo(0)[i]);
        QCOMPARE((QList<int>{r.Conteggi[i].Nuovi, r.Conteggi[i].Tolti, r.Conteggi[i].Modificati}), conti[i]);
    }
    // The key tells which record it is, also when the pupil has no name in the file.
    QCOMPARE(r.Cambi[5].Chiave, QStringLiteral("IDAlunno=PREN11, AnnoScolastico=2016, SitProg=1"));
}

void TestConfronto::scrutiniPair()
{
    const QString prima = fileScrutini(m_dir.path() + "/p2a", {{101, "0001", "7"}, {101, "0002", "6"}, {102, "0001", "8"}});
    const QString dopo = fileScrutini(m_dir.path() + "/p2b", {{101, "0001", "7"}, {101, "0002", "8"}, {103, "0001", "9"}});
    const TDokConfronto::Risultato r = TDokConfronto::Confronta(prima, dopo);
    QCOMPARE(r.Tipo, 2);
    // Pupil 101 keeps mark 0001 and changes 0002 from 6 to 8; 103 is new and 102 removed. The file
    // holds no names, so the pupil shows as "codice <SIDI code>" and the class as AnnoCorso.
    const QStringList atteso{
        "VANORV20170604 | codice 101 | 2 | modificato | Voto: 6 → 8",
        "VANORV20170604 | codice 103 | 2 | nuovo | ",
        "VANORV20170604 | codice 102 | 2 | tolto | ",
    };
    QCOMPARE(descrivi(r), atteso);
    // Cod_MAT_LOC is part of the key even when empty.
    QCOMPARE(r.Cambi[0].Chiave, QStringLiteral("Cod_ALU_SIDI=101, Cod_MAT_SIDI=0002, Cod_MAT_LOC="));
}

// Kind 3: one record per pupil, matched by the pupil's SIDI code; the
// descriptor (the same rows) is not compared twice.
void TestConfronto::esitiFinaliPair()
{
    QStringList archivi;
    // Each inner list is {pupil, class year, outcome}. In the second send 202's outcome goes from
    // 27 to 22 and 203 is added.
    const QList<QList<QList<int>>> invii{{{201, 1, 22}, {202, 2, 27}}, {{201, 1, 22}, {202, 2, 22}, {203, 1, 22}}};
    int n = 0;
    for (const QList<QList<int>> &esiti : invii) {
        TdmDokDataSetsScrutini s;
        for (const QList<int> &e : esiti)
            aggiungi(s.cdsScrutini_3_4, {{"CodMecc", "XXPS00000X"}, {"AnnoScolastico", 2016}, {"Cod_ALU_SIDI", e[0]},
                                         {"AnnoCorso", e[1]}, {"Validita", 1}, {"Cod_ESITO_SIDI", e[2]}});
        const QString cartella = m_dir.path() + QStringLiteral("/p3/%1/").arg(n);
        QDir().mkpath(cartella);
        QStringList file;
        // n is read, then incremented, so the two sends get timestamps ending 0 and 1.
        const QString timbro = QStringLiteral("20170610120%1").arg(n++);
        // Fills file with the paths written, which are then zipped.
        s.SalvaFlussiScrutini(file, cartella, "XXPS00000X", "PREN1", "0001", "2016", "00EF", "NORV", "20120626", timbro, 3);
        TZip zip;
        zip.FileName = cartella + "ESITI_FINALI_XXPS00000X_" + timbro + ".zip";
        zip.Files = file;
        zip.Add();
        archivi << zip.FileName;
    }
    QCOMPARE(TDokConfronto::TipoArchivio(archivi[0]), 3);
    const TDokConfronto::Risultato r = TDokConfronto::Confronta(archivi[0], archivi[1]);
    QCOMPARE(descrivi(r), (QStringList{"001TB_ALU_ESI_FIN | codice 202 | 2 | modificato | Cod_ESITO_SIDI: 27 → 22",
                                       "001TB_ALU_ESI_FIN | codice 203 | 1 | nuovo | "}));
    // Tab-separated: file, new, removed, modified, so 1 new (203), 0 removed, 1 modified (202).
    QCOMPARE(TDokConfronto::RigheConteggi(r), QStringList{"001TB_ALU_ESI_FIN\t1\t0\t1"});
}

void TestConfronto::sameArchiveHasNoChange()
{
    const QString a = archivioAvvio(m_dir.path() + "/p1", "201609301230", {{"PREN11", "ROSSI", "MARIO", "A", 1}});
    // An archive compared with itself gives no change but still one all-zero count per file.
    const TDokConfronto::Risultato r = TDokConfronto::Confronta(a, a);
    QVERIFY(r.Cambi.isEmpty());
    QCOMPARE(r.Conteggi.size(), 3);
    for (const auto &c : r.Conteggi)
        QCOMPARE(c.Nuovi + c.Tolti + c.Modificati, 0);
}

// A check writes no archive: its record files, in memory, compare as the
// archive an export would have written from them.
void TestConfronto::runWithoutArchive()
{
    const QString prima = archivioAvvio(m_dir.path() + "/m", "201609301230",
                                        {{"PREN11", "ROSSI", "MARIO", "A", 1}, {"PREN12", "BIANCHI", "ANA", "B", 2}});
    const QString dopo = archivioAvvio(m_dir.path() + "/m", "201610011230",
                                       {{"PREN11", "ROSSI", "MARIO", "B", 1}, {"PREN13", "VERDI", "LUCA", "C", 3}});
    // Maps each file type of kind 0 to the bytes of its TXT entry in the after archive.
    QHash<QString, QByteArray> file;
    for (const QString &entry : TZip::Entries(dopo))
        for (const QString &tipo : TDokConfronto::FileDelTipo(0))
            if (entry.endsWith(tipo + ".TXT"))
                file.insert(tipo, TZip::Read(dopo, entry));
    QCOMPARE(file.size(), 3);
    // 5 changes: Rossi's Sezione in placements, Verdi new in pupils and placements, Bianchi
    // removed from both.
    const TDokConfronto::Risultato r = TDokConfronto::Confronta(prima, 0, file, "verifica");
    QCOMPARE(descrivi(r), descrivi(TDokConfronto::Confronta(prima, dopo)));
    QCOMPARE(r.Cambi.size(), 5);

    // Controlla accepts kind 0 for this start-of-year archive and throws for the other kinds, as
    // does an in-memory compare claiming kind 3.
    TDokConfronto::Controlla(prima, 0);
    for (int tipo : {1, 2, 3})
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDokConfronto::Controlla(prima, tipo));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDokConfronto::Confronta(prima, 3, file, "verifica"));
}

void TestConfronto::tableAndCsv()
{
    TDokConfronto::Risultato r;
    // Fields in order: file, key, pupil, class, change type and the changed fields as name,
    // before, after.
    r.Cambi = {{"001TB_USR_USER", "IDScuola=PREN0001", "", "", "modificato",
                {{"Telefono1", "06", "07"}, {"Email1", "a;b", "=SOMMA(1)"}}},
               {"002TB_ALU_ALUNNI", "IDAlunno=PREN12", "D'ANNA \"ZIA\"", "2 B", "nuovo", {}}};
    // One row per changed field; the key fills the pupil column when the pupil is empty, and a
    // change with no fields gives one row ending in three empty cells.
    const QList<QStringList> righe = TDokConfronto::Righe(r);
    const QList<QStringList> attese{
        {"001TB_USR_USER", "IDScuola=PREN0001", "", "modificato", "Telefono1", "06", "07"},
        {"001TB_USR_USER", "IDScuola=PREN0001", "", "modificato", "Email1", "a;b", "=SOMMA(1)"},
        {"002TB_ALU_ALUNNI", "D'ANNA \"ZIA\"", "2 B", "nuovo", "", "", ""},
    };
    QCOMPARE(righe, attese);
    // Cells with ';' or '"' are quoted and inner quotes doubled; a cell starting with '=' gets a
    // leading apostrophe, so "=SOMMA(1)" stays text in a spreadsheet.
    QCOMPARE(TDokConfronto::Csv(righe),
             QByteArray("\xEF\xBB\xBF"
                        "File;Alunno;Classe;Variazione;Campo;Prima;Dopo\r\n"
                        "001TB_USR_USER;IDScuola=PREN0001;;modificato;Telefono1;06;07\r\n"
                        "001TB_USR_USER;IDScuola=PREN0001;;modificato;Email1;\"a;b\";'=SOMMA(1)\r\n"
                        "002TB_ALU_ALUNNI;\"D'ANNA \"\"ZIA\"\"\";2 B;nuovo;;;\r\n"));
}

void TestConfronto::refused_data()
{
    QTest::addColumn<QString>("caso");
    // "L'archivio " for an input that cannot be read, "Il file " for one that is not a Dok export,
    // "Gli archivi " for two of different kinds.
    QTest::addColumn<QString>("messaggio"); // the start of the error, up to the path

    QTest::newRow("missing") << "mancante" << "L'archivio ";
    QTest::newRow("truncated zip") << "troncato" << "L'archivio ";
    QTest::newRow("line with a field missing") << "riga corta" << "L'archivio ";
    QTest::newRow("zip of other files") << "estraneo" << "Il file ";
    QTest::newRow("text file of another name") << "testo" << "Il file ";
    QTest::newRow("another kind") << "altro tipo" << "Gli archivi ";
}

void TestConfronto::refused()
{
    QFETCH(QString, caso);
    QFETCH(QString, messaggio);
    // One folder per data row, named by its tag with blanks made underscores.
    const QString cartella = m_dir.path() + "/r/" + QString(QTest::currentDataTag()).replace(' ', '_');
    QDir().mkpath(cartella);
    const QString buono = archivioAvvio(cartella, "201609301230", {{"PREN11", "ROSSI", "MARIO", "A", 1}});
    QString altro = cartella + "/altro.zip";
    QString fine;
    if (caso == "mancante") {
        fine = "non esiste.";
    } else if (caso == "troncato") {
        QFile f(buono);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first half of a valid archive's bytes.
        scrivi(altro, f.read(f.size() / 2));
        fine = "danneggiato";
    } else if (caso == "riga corta") {
        const QString lavoro = cartella + "/x";
        QDir().mkpath(lavoro);
        for (const QString &entry : TZip::Entries(buono)) {
            QByteArray dati = TZip::Read(buono, entry);
            if (entry.endsWith("002TB_ALU_ALUNNI.TXT"))
                dati.replace("ROSSI|", "ROSSI");
            scrivi(lavoro + "/" + entry, dati);
        }
        TZip zip;
        zip.FileName = altro;
        for (const QString &entry : TZip::Entries(buono))
            zip.Files << lavoro + "/" + entry;
        zip.Add();
        fine = "la riga 1 del file 002TB_ALU_ALUNNI non ha 41 campi.";
    } else if (caso == "estraneo") {
        scrivi(cartella + "/leggimi.TXT", "ciao\r\n");
        TZip zip;
        zip.FileName = altro;
        zip.Files << cartella + "/leggimi.TXT";
        zip.Add();
        fine = "non è un archivio esportato da Dok e non può essere confrontato.";
    } else if (caso == "testo") {
        altro = cartella + "/note.TXT";
        scrivi(altro, "7|8|\r\n");
        fine = "non è un archivio esportato da Dok e non può essere confrontato.";
    } else {
        altro = fileScrutini(cartella + "/s", {{101, "0001", "7"}});
        fine = "non sono dello stesso tipo di esportazione e non possono essere confrontati.";
    }
    // Each case is tried as first and as second input; either way the message must name the bad
    // input with native separators.
    for (const auto &[a, b] : {std::pair{buono, altro}, std::pair{altro, buono}}) {
        try {
            TDokConfronto::Confronta(a, b);
            QFAIL("compared");
        } catch (const std::runtime_error &e) {
            const QString testo = QString::fromUtf8(e.what());
            QVERIFY2(testo.startsWith(messaggio) && testo.contains(fine), qPrintable(testo));
            QVERIFY2(testo.contains(QDir::toNativeSeparators(altro)), qPrintable(testo));
        }
    }
}

QTEST_GUILESS_MAIN(TestConfronto)
#include "test_confronto.moc"
