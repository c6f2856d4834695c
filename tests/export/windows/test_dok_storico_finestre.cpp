// The history window and the comparison window, offscreen: two sends of a
// site compared, the table filtered and sorted, saved as CSV and PDF, printed.
#include "../ArchiviDiProva.h"
#include "TDokStorico.h"
#include "TQxParam.h"
#include "TQxScriptedInteraction.h"
#include "TfmDatiNonImportati.h"
#include "TfmDokConfronto.h"
#include "TfmDokRiepilogo.h"
#include "TfmDokStorico.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestDokStoricoFinestre : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The main folder and XDG_CONFIG_HOME are both placed inside the temporary folder, so the
        // tests never read or write the user's own configuration.
        QDir().mkpath(m_dir.filePath("main"));
        TQxParam::SetMainDir(m_dir.filePath("main"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        // These are two sends for XXIC00000X. The second changes ROSSI's section from A to B,
        // corrects BIANCHI's name from ANA to ANNA, and adds VERDI.
        const QList<QPair<QString, QList<Alunno>>> invii{
            {"201609301230", {{"PREN11", "ROSSI", "MARIO", "A", 1}, {"PREN12", "BIANCHI", "ANA", "B", 2}}},
            {"201610011230", {{"PREN11", "ROSSI", "MARIO", "B", 1}, {"PREN12", "BIANCHI", "ANNA", "B", 2},
                              {"PREN13", "VERDI", "LUCA", "C", 3}}},
        };
        // minuto++ gives each entry its own time, 9:00 and then 9:01, on the same day.
        int minuto = 0;
        for (const auto &[timbro, alunni] : invii) {
            TDokStorico::Voce v;
            v.Quando = QDateTime(QDate(2016, 10, 1), QTime(9, minuto++));
            v.Tipo = 0;
            v.CodMecc = "XXIC00000X";
            v.AnnoScolastico = "2016/2017";
            // Each archive is built under "invii", named with its stamp, and then recorded in the
            // history together with its entry.
            TDokStorico::Registra(archivioAvvio(m_dir.filePath("invii"), timbro, alunni), v, 10);
        }
    }

    void historyComparedInTheWindow()
    {
        TQxScriptedInteraction io;
        TfmDokStorico storico(io, "XXIC00000X", 0);
        storico.show();
        // Row 0 holds the later send, the 201610011230 archive.
        QCOMPARE(storico.twStorico->rowCount(), 2);
        QCOMPARE(storico.twStorico->item(0, 4)->text(), QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_201610011230.zip"));

        // One row only: the operator is told to choose two.
        storico.twStorico->selectRow(0);
        // With one row chosen, the only effect is a single message.
        storico.buConfronta->click();
        QCOMPARE(io.Messages().size(), 1);

        // The comparison below goes ahead with two chosen rows, so selecting row 1 leaves row 0
        // selected as well.
        storico.twStorico->selectRow(1);
        QStringList righe;
        QByteArray csv;
        QString pdf;
        // Mostra takes over the display of the comparison dialog, so the test can inspect it in
        // place instead of running it modally.
        storico.Mostra = [&](QDialog &d) {
            auto &f = static_cast<TfmDokConfronto &>(d);
            f.show();
            // These rows are captured before any filter or sort: grouped by file, with the pupils
            // in name order within each file.
            for (const QStringList &r : f.RigheVisibili())
                righe << r.join(" | ");
            // Filtered on any column, then sorted by the pupil.
            f.edFiltro->setText("bianchi");
            QCOMPARE(f.RigheVisibili().size(), 1);
            f.edFiltro->clear();
            f.tvConfronto->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
            QCOMPARE(f.RigheVisibili().first().at(1), QStringLiteral("BIANCHI ANNA"));
            // One folder answer is queued before each save, because each save asks for one.
            io.Answer("folder", m_dir.filePath("salvati"));
            QDir().mkpath(m_dir.filePath("salvati"));
            const QString file = f.SalvaCsv();
            QFile c(file);
            QVERIFY(c.open(QIODevice::ReadOnly));
            csv = c.readAll();
            io.Answer("folder", m_dir.filePath("salvati"));
            pdf = f.SalvaPdf();
        };
        storico.buConfronta->click();
        const QStringList attese{
            "002TB_ALU_ALUNNI | BIANCHI ANNA | 2 B | modificato | Nome | ANA | ANNA",
            "002TB_ALU_ALUNNI | VERDI LUCA | 3 C | nuovo |  |  | ",
            "003TB_ALU_SIT | ROSSI MARIO | 1 B | modificato | Sezione | A | B",
            "003TB_ALU_SIT | VERDI LUCA | 3 C | nuovo |  |  | ",
        };
        QCOMPARE(righe, attese);
        // The CSV starts with a UTF-8 BOM, uses ";" as separator and CRLF line ends. Its rows
        // follow the table as sorted by pupil, so ROSSI comes before the VERDI rows.
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBF"
                                 "File;Alunno;Classe;Variazione;Campo;Prima;Dopo\r\n"
                                 "002TB_ALU_ALUNNI;BIANCHI ANNA;2 B;modificato;Nome;ANA;ANNA\r\n"
                                 "003TB_ALU_SIT;ROSSI MARIO;1 B;modificato;Sezione;A;B\r\n"
                                 "002TB_ALU_ALUNNI;VERDI LUCA;3 C;nuovo;;;\r\n"
                                 "003TB_ALU_SIT;VERDI LUCA;3 C;nuovo;;;\r\n"));
        QFile p(pdf);
        QVERIFY(p.open(QIODevice::ReadOnly));
        QVERIFY(p.read(5) == "%PDF-");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
        // The saved PDF is readable and writable by its owner only, with mode 0600.
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // Printed as shown (filtered, in the table's order), the same document as the
    // PDF; long comparisons run over several pages. Printed to a file here, with
    // no dialog; an operator who gives up the dialog prints nothing.
    void comparisonPrinted()
    {
        // There are 120 ROSSI rows numbered 000 to 119 and a BIANCHI row last, enough to spill
        // past one page and push BIANCHI off page 1.
        QList<QStringList> righe;
        for (int i = 0; i < 120; ++i)
            righe << QStringList{"002TB_ALU_ALUNNI", QStringLiteral("ROSSI MARIO%1").arg(i, 3, 10, QLatin1Char('0')),
                                 "1 A", "modificato", "Nome", "MARO", "MARIO"};
        righe << QStringList{"003TB_ALU_SIT", "BIANCHI ANNA", "2 B", "nuovo", "", "", ""};
        TQxScriptedInteraction io;
        TfmDokConfronto f(io, righe, {}, QStringLiteral("Ultimo invio (A.zip) → questo invio"));
        f.show();
        const QString stampa = m_dir.filePath("stampa.pdf");

        // When the printer choice is refused, Stampa returns false and creates no file.
        f.ScegliStampante = [](QPrinter &) { return false; };
        QVERIFY(!f.Stampa());
        QVERIFY(!QFile::exists(stampa));

        bool chiesto = false;
        // This printer writes a PDF to a file, so the printed output can be read back.
        f.ScegliStampante = [&](QPrinter &p) {
            chiesto = true;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(stampa);
            return true;
        };
        // The button goes through the same path as Stampa and calls the printer chooser first.
        f.buStampa->click();
        QVERIFY(chiesto);
        QFile p(stampa);
        QVERIFY(p.open(QIODevice::ReadOnly));
        QVERIFY(p.read(5) == "%PDF-");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(stampa).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is missing: scripts/setup installs it");
        // testo extracts the text of one page, keeping its layout, by running pdftotext to stdout
        // and waiting up to 30 seconds.
        auto testo = [](const QString &file, int pagina) {
            QProcess pr;
            pr.start("pdftotext", {"-layout", "-f", QString::number(pagina), "-l", QString::number(pagina), file, "-"});
            pr.waitForFinished(30000);
            return QString::fromUtf8(pr.readAllStandardOutput());
        };
        const QString prima = testo(stampa, 1);
        QVERIFY2(prima.contains(QStringLiteral("Ultimo invio (A.zip) → questo invio")), qPrintable(prima));
        QVERIFY(prima.contains("Variazione"));
        QVERIFY(prima.contains("ROSSI MARIO000"));
        // BIANCHI, the 121st row, does not fit on page 1.
        QVERIFY(!prima.contains("BIANCHI ANNA"));
        QVERIFY2(testo(stampa, 2).contains("ROSSI MARIO"), "the rows go on to a second page");

        // Filtered: only the rows shown are printed.
        f.edFiltro->setText("bianchi");
        QVERIFY(f.Stampa());
        const QString filtrato = testo(stampa, 1);
        QVERIFY2(filtrato.contains("BIANCHI ANNA"), qPrintable(filtrato));
        QVERIFY(!filtrato.contains("ROSSI MARIO"));
        // A single filtered row fits on page 1, so page 2 yields no text.
        QVERIFY(testo(stampa, 2).isEmpty());
    }

    // The result of a check offers the comparison only when the driver gave one.
    void checkResultOffersTheComparison()
    {
        TQxScriptedInteraction io;
        TfmDatiNonImportati v(io);
        // The check result is one tab-separated line; the comparison button stays hidden until
        // OffriConfronto is called.
        v.MostraVerifica({}, {"001TB_USR_USER\t1\t1\t0"}, {});
        v.show();
        QVERIFY(!v.buConfronta->isVisible());
        v.OffriConfronto({{"Titolo", "Ultimo invio (A.zip) → questa verifica"},
                          {"Righe", QVariantList{QStringList{"002TB_ALU_ALUNNI", "BIANCHI ANNA", "2 B", "modificato",
                                                             "Nome", "ANA", "ANNA"}}},
                          {"Conteggi", QStringList{"002TB_ALU_ALUNNI: 0 nuovi, 0 tolti, 1 modificati"}}});
        QVERIFY(v.buConfronta->isVisible());
        QCOMPARE(v.buConfronta->text(), QStringLiteral("Confronta con l'&ultimo invio"));
        QList<QStringList> righe;
        // MostraConfronto is replaced, so the click hands the dialog to the test instead of
        // opening it.
        v.MostraConfronto = [&](QDialog &d) { righe = static_cast<TfmDokConfronto &>(d).RigheVisibili(); };
        v.buConfronta->click();
        QCOMPARE(righe, (QList<QStringList>{{"002TB_ALU_ALUNNI", "BIANCHI ANNA", "2 B", "modificato", "Nome", "ANA", "ANNA"}}));

        // A last send that cannot be read is told when asked for, never compared in part.
        v.OffriConfronto({{"Errore", "L'archivio X è danneggiato e non può essere confrontato: Y"}});
        righe.clear();
        v.buConfronta->click();
        QVERIFY(righe.isEmpty());
        QCOMPARE(io.Messages(), QStringList{"L'archivio X è danneggiato e non può essere confrontato: Y"});
    }

    // The summary of an export, shown before the archive is saved, offers the
    // comparison only when the driver gave one.
    void summaryOffersTheComparison()
    {
        TQxScriptedInteraction io;
        TfmDokRiepilogo r;
        r.show();
        QVERIFY(!r.buConfronta->isVisible());
        r.OffriConfronto(io, {{"Titolo", "Ultimo invio (A.zip) → questo invio"},
                              {"Righe", QVariantList{QStringList{"003TB_ALU_SIT", "ROSSI MARIO", "1 B", "modificato",
                                                                 "Sezione", "A", "B"}}},
                              {"Conteggi", QStringList{"003TB_ALU_SIT: 0 nuovi, 0 tolti, 1 modificati"}}});
        QVERIFY(r.buConfronta->isVisible());
        QCOMPARE(r.buConfronta->text(), QStringLiteral("Confronta con l'&ultimo invio"));
        QList<QStringList> righe;
        QString titolo;
        r.MostraConfronto = [&](QDialog &d) {
            righe = static_cast<TfmDokConfronto &>(d).RigheVisibili();
            // The title is read from the dialog's first QLabel.
            titolo = d.findChildren<QLabel *>().value(0)->text();
        };
        r.buConfronta->click();
        QCOMPARE(righe, (QList<QStringList>{{"003TB_ALU_SIT", "ROSSI MARIO", "1 B", "modificato", "Sezione", "A", "B"}}));
        QCOMPARE(titolo, QStringLiteral("Ultimo invio (A.zip) → questo invio"));
        QVERIFY(r.isVisible()); // the summary stays: the run goes on to save when it is closed

        // Here too, an error given to OffriConfronto makes the click show only the message.
        r.OffriConfronto(io, {{"Errore", "L'archivio X è danneggiato e non può essere confrontato: Y"}});
        righe.clear();
        r.buConfronta->click();
        QVERIFY(righe.isEmpty());
        QCOMPARE(io.Messages(), QStringList{"L'archivio X è danneggiato e non può essere confrontato: Y"});
    }
};

QTEST_MAIN(TestDokStoricoFinestre)
#include "test_dok_storico_finestre.moc"
