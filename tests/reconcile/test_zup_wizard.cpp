/*
 * Drives the SOGEI data-update wizard through its pages the way a user would, with Qt Test clicks,
 * keys and GoNext calls, and checks pages, buttons, grid model roles, drawn pixels, recorded
 * messages and database rows. initTestCase builds one template database; each test calls apri,
 * which copies that template to a numbered file, connects to it, queues the scripted "login"
 * answer, builds and shows the form, and by default picks the 2016/2017 year and the XXIC00000X
 * site. Every answer the wizard will ask for ("sidiLogin", "message") must be queued on the
 * Wizard's io before the action that asks for it. The io also records every message and question,
 * and most checks read those records. m_env is shared by all tests, so changes to the fixture or
 * injections into m_env.sim are undone inside the test that makes them.
 */
#include "ZupProva.h"
#include "../suite/TastieraDiProva.h"

#include <DemoData.h>
#include <SimInjection.h>
#include <TQxArresto.h>
#include <TQxParam.h>
#include <TQxSQLConnection.h>
#include <TQxScriptedInteraction.h>
#include <TZupElenchi.h>
#include <TZupGriglia.h>
#include <TfmZupWizAggiornaDati.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QFont>
#include <QHeaderView>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <functional>

using namespace zupprova;

class TestZupWizard : public QObject
{
    Q_OBJECT

    Ambiente m_env;
    // Path of the template database built once in initTestCase; apri copies it, so writes made by
    // one test never reach another.
    QString m_modello;
    // Incremented before use, so the first apri makes demo1.fdb, the second demo2.fdb, and so on.
    int m_caso = 0;

    // fm is declared last, so it is destroyed before the connection and the scripted interaction
    // it was constructed with.
    struct Wizard
    {
        TQxSQLConnection conn;
        TQxScriptedInteraction io;
        std::unique_ptr<TfmZupWizAggiornaDati> fm;
        // Path of this wizard's own copy of the template database.
        QString file;
    };

    // A wizard on a fresh copy of the demo database, shown, with the year and
    // the site of the certified fixture chosen.
    std::unique_ptr<Wizard> apri(bool sceltaSede = true)
    {
        // Kept on the heap so the members keep their addresses when the pointer is returned.
        auto w = std::make_unique<Wizard>();
        // With m_caso at 2 before the call, this copy is demo3.fdb.
        w->file = m_env.dir.filePath(QStringLiteral("demo%1.fdb").arg(++m_caso));
        QFile::copy(m_modello, w->file);
        w->conn.DatabaseVersion = QStringLiteral("5.36.0");
        w->conn.Database = w->file;
        w->conn.UserName = QStringLiteral("SYSDBA");
        // The "login" answer repeats the database and user of conn with an empty password; it is
        // queued before the form is built on this io.
        w->io.Answer(QStringLiteral("login"), QVariantMap{{QStringLiteral("Database"), w->file},
                                                          {QStringLiteral("UserName"), QStringLiteral("SYSDBA")},
                                                          {QStringLiteral("Password"), QString()}});
        w->fm = std::make_unique<TfmZupWizAggiornaDati>(w->conn, w->io);
        // The registry and config paths come from the environment and are set on the data module
        // before the form is shown.
        w->fm->dmZupDati()->RegistryFile = m_env.registry;
        w->fm->dmZupDati()->SidiConfigFile = m_env.config;
        w->fm->show();
        // Tests of the start page itself pass false, which keeps the default year and leaves no
        // site selected.
        if (sceltaSede) {
            w->fm->cbAnni->setCurrentIndex(w->fm->cbAnni->findText(QStringLiteral("2016/2017")));
            // Matches the site by the start of its list text; if no item matches, no site is
            // selected and Next only warns, as in paginaIniziale.
            const auto voci = w->fm->lbSedi->findItems(QStringLiteral("XXIC00000X - "), Qt::MatchStartsWith);
            if (!voci.isEmpty())
                w->fm->lbSedi->setCurrentItem(voci.first());
        }
        return w;
    }

    // Reads a single value through the wizard's own connection, so each check sees exactly what
    // the wizard wrote to its copy.
    QVariant v(Wizard &w, const QString &sql)
    {
        QSqlDatabase db = w.conn.Connection();
        return valore(db, sql);
    }

    // Position of a field in the column layout TZupGriglia::Colonne gives for page p; -1 when
    // absent, which makes the model index invalid and its data null.
    int colonna(TZupPagina p, const QString &campo)
    {
        const auto c = TZupGriglia::Colonne(p);
        for (int i = 0; i < c.size(); ++i)
            if (c[i].Campo == campo)
                return i;
        return -1;
    }

    // All pages share the model dsGrigliaMain, so this is only meaningful while the wizard is
    // showing page p.
    QVariant cella(Wizard &w, int riga, TZupPagina p, const QString &campo, int ruolo)
    {
        return w.fm->dsGrigliaMain->index(riga, colonna(p, campo)).data(ruolo);
    }

    // Clicks the BANASELECT check box of one row in the view of the given page.
    void clicSelezione(Wizard &w, int pagina, int riga)
    {
        QTableView *g = w.fm->Griglia(pagina);
        const QModelIndex i = w.fm->dsGrigliaMain->index(riga, colonna(TZupPagina(pagina), QStringLiteral("BANASELECT")));
        // Scrolling comes first: the visual rectangle of a row outside the viewport lies off
        // screen, and the click would miss the cell.
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }

private slots:
    void initTestCase()
    {
        // The template sits in the environment folder; avviaDemo fills it once for all tests.
        m_modello = m_env.dir.filePath(QStringLiteral("demo.fdb"));
        avviaDemo(m_env, m_modello, 80);
        // The notes document checked in paginaIniziale is expected under this folder, at
        // main/Doc/Tevo/zup_notizie.pdf.
        TQxParam::SetMainDir(m_env.dir.filePath(QStringLiteral("main")));
    }

    void paginaIniziale()
    {
        // Without a site choice, so the year box still shows its default, the current school year.
        auto w = apri(false);
        QCOMPARE(w->fm->windowTitle(), QStringLiteral("Aggiorna anagrafe con dati SOGEI"));
        QCOMPARE(w->fm->buOk->text(), QStringLiteral("A&ggiorna"));
        QVERIFY(!w->fm->buBack->isVisible());
        QVERIFY(!w->fm->chkCdsDebug->isVisible());
        QCOMPARE(w->fm->laVersione->text(), QStringLiteral("Versione: ") + QStringLiteral(SIDILINK_VERSION));
        QCOMPARE(w->fm->cbAnni->count(), 3);
        QCOMPARE(w->fm->cbAnni->currentIndex(), w->fm->cbAnni->findText(TZupElenchi::AnnoCorrente(QDate::currentDate())));
        // Next without a site: a warning, and the wizard stays.
        w->fm->cbAnni->setCurrentIndex(w->fm->cbAnni->findText(QStringLiteral("2016/2017")));
        QVERIFY(w->fm->lbSedi->count() >= 3);
        // GoNext returns false when it does not move on; the page stays tsStart.
        QVERIFY(!w->fm->GoNext());
        QCOMPARE(w->io.Messages().last(), QStringLiteral("Non è stata selezionata una sede: nessuna operazione da eseguire."));
        QCOMPARE(w->fm->ActivePage(), int(tsStart));
        // The legend and the notes.
        QTest::mouseClick(w->fm->buLegenda, Qt::LeftButton);
        QTest::mouseClick(w->fm->buNote, Qt::LeftButton);
        // The legend and the notes each ask one question, in click order, so they are the last two
        // recorded.
        const auto chieste = w->io.AskedQuestions();
        QCOMPARE(chieste.at(chieste.size() - 2).Question, QStringLiteral("legend"));
        QCOMPARE(chieste.last().Question, QStringLiteral("document"));
        QVERIFY(chieste.last().Text.endsWith(QStringLiteral("/main/Doc/Tevo/zup_notizie.pdf")));
    }

    // Each page with the wizard's buttons: every control a letter of its own.
    void tastiera()
    {
        auto w = apri(false);
        // The form seen as a plain QWidget, the type the helpers take.
        QWidget *finestra = &*w->fm;
        auto *pagine = finestra->findChild<QStackedWidget *>();
        QVERIFY(pagine && pagine->count() > 3);
        // Each page is shown in turn while the widgets of all the other pages go to the helper in
        // a list of their own.
        for (int i = 0; i < pagine->count(); ++i) {
            pagine->setCurrentIndex(i);
            QList<QWidget *> altre;
            for (int j = 0; j < pagine->count(); ++j)
                if (j != i)
                    altre << pagine->widget(j);
            const QStringList problemi = problemiAcceleratori(finestra, altre);
            // On failure, the message names the page's objectName followed by its problems
            // separated by "; ".
            QVERIFY2(problemi.isEmpty(), qPrintable(pagine->widget(i)->objectName() + QStringLiteral(": ")
                                                    + problemi.join(QStringLiteral("; "))));
        }
        QVERIFY(!massimizzaSenzaSenso(finestra));
    }

    // The path DEFAULT end to end: download, "Aggiorna", "Operazione conclusa".
    void percorsoDefault()
    {
        // Year and site chosen; the SIDI credentials are queued before the click that downloads.
        auto w = apri();
        w->io.Answer(QStringLiteral("sidiLogin"), credenziali());
        // A single Next click downloads and lands on tsOK, where only "Aggiorna" (buOk) can go on.
        QTest::mouseClick(w->fm->buNext, Qt::LeftButton);
        QCOMPARE(w->fm->ActivePage(), int(tsOK));
        QVERIFY(w->fm->buOk->isEnabled());
        QVERIFY(!w->fm->buNext->isEnabled());
        QTest::mouseClick(w->fm->buOk, Qt::LeftButton);
        QCOMPARE(w->io.Messages().last(), QStringLiteral("Operazione conclusa"));
        QVERIFY(!w->fm->isVisible());
        // After "Operazione conclusa" the dialog is hidden and its result is Accepted.
        QCOMPARE(w->fm->result(), int(QDialog::Accepted));
        QVERIFY(v(*w, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE SANACODALUSIDI STARTING WITH '5'")).toInt() > 10);
    }

    // Return always goes on (Next on the start page, "Aggiorna" after the
    // download) and never cancels; past the start page Esc and the close box ask
    // before they throw the work away.
    void invioEChiusura()
    {
        // The start page has Next as its default button, so Return moves forward.
        auto w = apri();
        QVERIFY(w->fm->buNext->isDefault());
        QVERIFY(!w->fm->buCancel->isDefault());
        w->io.Answer(QStringLiteral("sidiLogin"), credenziali());
        QTest::keyClick(w->fm.get(), Qt::Key_Return);
        QCOMPARE(w->fm->ActivePage(), int(tsOK));
        QVERIFY(w->fm->buOk->isDefault());
        QVERIFY(!w->fm->buCancel->isDefault());
        // buCancel must be neither default nor autoDefault, or Return could end up cancelling once
        // it has focus.
        QVERIFY(!w->fm->buCancel->autoDefault());

        // A No answer to the question Esc asks keeps the wizard open on tsOK.
        w->io.Answer(QStringLiteral("message"), mrNo);
        QTest::keyClick(w->fm.get(), Qt::Key_Escape);
        QCOMPARE(w->io.Messages().last(), QStringLiteral("Interrompere l'aggiornamento?"));
        QVERIFY(w->fm->isVisible());
        QCOMPARE(w->fm->ActivePage(), int(tsOK));

        w->io.Answer(QStringLiteral("message"), mrYes);
        // With Yes queued, close() succeeds and the result is Rejected.
        QVERIFY(w->fm->close());
        QVERIFY(!w->fm->isVisible());
        QCOMPARE(w->fm->result(), int(QDialog::Rejected));
        // Zero pending answers means both queued "message" answers were used, so both closing
        // paths asked their question.
        QCOMPARE(w->io.PendingAnswers(), 0);
    }

    // A stop while SIDI has not answered yet (the wait window's "Interrompi"):
    // the download ends at once, the wizard stays on its start page with a
    // notice, and the staging table is as it was.
    void interruzioneDuranteLAttesa()
    {
        auto w = apri();
        // Staging row count before the download, compared at the end.
        const int prima = v(*w, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt();
        // One slow reply of 20000 ms, used for a single call.
        sidisim::SimInjection lento;
        lento.kind = sidisim::SimInjection::Kind::Slow;
        lento.delayMs = 20000;
        lento.times = 1;
        m_env.sim->inject(lento);
        w->io.Answer(QStringLiteral("sidiLogin"), credenziali());
        // The stop is requested 300 ms into the wait that GoNext runs.
        QTimer::singleShot(300, [] { TQxArresto::InterrompiLavoro(); });
        QElapsedTimer tempo;
        tempo.start();
        const bool avanti = w->fm->GoNext();
        // Cleared at once, because m_env is shared and a leftover injection would slow later
        // tests.
        m_env.sim->clearInjections();
        QVERIFY(!avanti);
        // The 10000 ms bound is half the 20000 ms delay, so passing shows the wait ended on the
        // stop and not on the reply.
        QVERIFY2(tempo.elapsed() < 10000, "the wait went on after the stop");
        QCOMPARE(w->fm->ActivePage(), int(tsStart));
        QCOMPARE(w->io.Messages().last(), QStringLiteral("Operazione interrotta dall'utente."));
        QCOMPARE(w->io.AskedQuestions().last().Details.value(QStringLiteral("type")).toString(),
                 QStringLiteral("Informazione"));
        QCOMPARE(v(*w, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), prima);
        // The stop flag must be reset once the stop has been handled, or the next job would be
        // stopped at once.
        QVERIFY(!TQxArresto::LavoroInterrotto());
        QCOMPARE(w->io.PendingAnswers(), 0);
    }

    // The path ALL end to end, with the grids' colours and check boxes.
    void percorsoAll()
    {
        // The default note speaks of "Aggiorna"; checking chkTuttiStati turns buOk into "OK" and
        // the note into "Avanti".
        auto w = apri();
        QVERIFY(w->fm->laNoteOK->text().startsWith(QStringLiteral("Premere \"Aggiorna\" per continuare")));
        w->fm->chkTuttiStati->setChecked(true);
        QCOMPARE(w->fm->buOk->text(), QStringLiteral("OK"));
        // On this path "Avanti" goes on from page 1, and its note says so.
        QVERIFY(w->fm->laNoteOK->text().startsWith(QStringLiteral("Premere \"Avanti\" per continuare")));
        w->io.Answer(QStringLiteral("sidiLogin"), credenziali());
        QVERIFY(w->fm->GoNext());
        QVERIFY(!w->fm->paSelezione->isVisible());
        // Downloaded and matched record counts from the data module; the tsOK counters label must
        // show these same numbers.
        const int scaricati = w->fm->dmZupDati()->cdsDatiSOGEI.recordCount();
        const int abbinati = w->fm->dmZupDati()->cdsquSelDati.recordCount();
        QVERIFY(scaricati > 0 && abbinati > 0);
        QCOMPARE(w->fm->laConteggiOK->text(),
                 QStringLiteral("Alunni scaricati da SIDI: %1 - abbinati all'archivio locale: %2").arg(scaricati).arg(abbinati));
        // The second GoNext leaves tsOK for ts03, the first page with a selection tool bar.
        QVERIFY(w->fm->GoNext());
        QCOMPARE(w->fm->ActivePage(), int(ts03));
        QVERIFY(w->fm->paSelezione->isVisible());

        // ts03: the first names differ; local red, certified green, the rest plain.
        TZupGriglia *m = w->fm->dsGrigliaMain;
        QVERIFY(m->rowCount() > 0);
        // The view of ts03 shows the shared model m, so reads through cella match what this view
        // draws.
        QCOMPARE(w->fm->Griglia(ts03)->model(), m);
        QCOMPARE(cella(*w, 0, ts03, QStringLiteral("SANANOME"), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(cella(*w, 0, ts03, QStringLiteral("SCSOGDESNOM"), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        // An invalid ForegroundRole means the view's default colour, i.e. the value is the same on
        // both sides.
        QVERIFY(!cella(*w, 0, ts03, QStringLiteral("SANACOGNOME"), Qt::ForegroundRole).isValid());
        QVERIFY(!cella(*w, 0, ts03, QStringLiteral("SCSOGCODFIS"), Qt::ForegroundRole).isValid());
        QVERIFY(w->fm->Griglia(ts03)->isColumnHidden(colonna(ts03, QStringLiteral("IANAID"))));
        QCOMPARE(m->headerData(colonna(ts03, QStringLiteral("SCSOGDESNOM")), Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("NOME SOGEI"));
        // Not by colour alone: the values that change are bold; every value is
        // whole in its tooltip; no title and no value is cut by its column.
        QVERIFY(cella(*w, 0, ts03, QStringLiteral("SANANOME"), Qt::FontRole).value<QFont>().bold());
        QVERIFY(cella(*w, 0, ts03, QStringLiteral("SCSOGDESNOM"), Qt::FontRole).value<QFont>().bold());
        QVERIFY(!cella(*w, 0, ts03, QStringLiteral("SANACOGNOME"), Qt::FontRole).isValid());
        QCOMPARE(cella(*w, 0, ts03, QStringLiteral("SCSOGCODFIS"), Qt::ToolTipRole),
                 cella(*w, 0, ts03, QStringLiteral("SCSOGCODFIS"), Qt::DisplayRole));
        QTableView *g = w->fm->Griglia(ts03);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            // The failure message is the column number; hidden columns are skipped.
            QVERIFY2(g->columnWidth(c) >= g->horizontalHeader()->sectionSizeHint(c), qPrintable(QString::number(c)));
            QVERIFY(g->columnWidth(c) >= static_cast<QAbstractItemView *>(g)->sizeHintForColumn(c));
        }
        // laVuota is looked up next to the grid and stays hidden while the grid has rows.
        QVERIFY(!w->fm->Griglia(ts03)->parentWidget()->findChild<QLabel *>(QStringLiteral("laVuota"))->isVisible());

        // The selected row keeps the red and the green of its values, on a light
        // background: the colours as drawn, not only as the model gives them.
        g->setFocus();
        g->selectRow(0);
        QCoreApplication::processEvents();
        const QImage disegno = g->viewport()->grab().toImage();
        // Counts the pixels of row 0's cell for a field that satisfy the predicate; the cell
        // rectangle is clipped to the grabbed image so no pixel outside it is read.
        const auto pixel = [&](const QString &campo, const std::function<bool(QColor)> &vale) {
            const QRect r = g->visualRect(m->index(0, colonna(ts03, campo)))
                                .intersected(disegno.rect());
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += vale(disegno.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        // Thresholds for drawn text: red above 150 with green and blue below 110; green above 90
        // with red and blue below 90, which (0, 128, 0) meets; light means lightness above 180.
        const auto rosso = [](QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; };
        const auto verde = [](QColor c) { return c.green() > 90 && c.red() < 90 && c.blue() < 90; };
        const auto chiaro = [](QColor c) { return c.lightness() > 180; };
        QVERIFY(g->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(pixel(QStringLiteral("SANANOME"), rosso) > 5);
        QVERIFY(pixel(QStringLiteral("SCSOGDESNOM"), verde) > 5);
        const QRect cellaNome = g->visualRect(m->index(0, colonna(ts03, QStringLiteral("SANANOME"))));
        // More than half the cell must be light: for a 100 by 30 cell that is over 1500 pixels.
        QVERIFY(pixel(QStringLiteral("SANANOME"), chiaro) > cellaNome.width() * cellaNome.height() / 2);
        // When SIDILINK_SHOTS names a folder, a picture of the whole wizard is saved there.
        if (const QString cartella = qEnvironmentVariable("SIDILINK_SHOTS"); !cartella.isEmpty())
            w->fm->grab().save(cartella + QStringLiteral("/zup-ts03-selezione.png"));

        // The check boxes: a click toggles one row, the tool bar sets them all.
        QCOMPARE(cella(*w, 0, ts03, QStringLiteral("BANASELECT"), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Row 0 starts unchecked and one click checks it; "select all" then checks every row and
        // "invert" unchecks them all, so the second click leaves row 0 as the only checked row.
        clicSelezione(*w, ts03, 0);
        QCOMPARE(cella(*w, 0, ts03, QStringLiteral("BANASELECT"), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(w->fm->buSelezionaTutti, Qt::LeftButton);
        for (int r = 0; r < m->rowCount(); ++r)
            QCOMPARE(cella(*w, r, ts03, QStringLiteral("BANASELECT"), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(w->fm->buInvertiSelezione, Qt::LeftButton);
        QCOMPARE(cella(*w, 0, ts03, QStringLiteral("BANASELECT"), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        clicSelezione(*w, ts03, 0);
        // The expected id and first name are read from record 1 of cdsGriglia_03.
        const int scelto = w->fm->dmZupDati()->cdsGriglia_03.recordAt(1).asInteger(QStringLiteral("IANAID"));
        const QString nome = w->fm->dmZupDati()->cdsGriglia_03.recordAt(1).asString(QStringLiteral("SCSOGDESNOM"));

        // Leaving ts03 asks, then writes the chosen row only.
        w->io.Answer(QStringLiteral("message"), mrYes);
        // Leaving ts03 asks the queued Yes question and writes only the checked row.
        QVERIFY(w->fm->GoNext());
        QCOMPARE(w->io.Messages().last(), QStringLiteral("Vuoi applicare gli aggiornamenti per le anagrafiche selezionate?"));
        QCOMPARE(v(*w, QStringLiteral("SELECT SANANOME FROM TANA_ANAGRAFICHE WHERE IANAID = %1").arg(scelto)).toString(), nome);
        // Exactly one registry row carries the update date, the one written here.
        QCOMPARE(v(*w, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIISANA IS NOT NULL")).toInt(), 1);

        // ts16_22: the tax codes always red and green.
        QCOMPARE(w->fm->ActivePage(), int(ts16_22));
        QVERIFY(m->rowCount() > 0);
        QCOMPARE(cella(*w, 0, ts16_22, QStringLiteral("SANACODFISCALE"), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(cella(*w, 0, ts16_22, QStringLiteral("SCSOGCODFIS"), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QVERIFY(!cella(*w, 0, ts16_22, QStringLiteral("SANANOME"), Qt::ForegroundRole).isValid());
        // Nothing selected: nothing asked.
        const int domande = w->io.AskedQuestions().size();
        QVERIFY(w->fm->GoNext());
        QCOMPARE(w->io.AskedQuestions().size(), domande);

        // ts23: sex and birth date differ as well.
        QCOMPARE(w->fm->ActivePage(), int(ts23));
        QCOMPARE(cella(*w, 0, ts23, QStringLiteral("sesso_desc_local"), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(cella(*w, 0, ts23, QStringLiteral("sesso_desc_sogei"), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QCOMPARE(cella(*w, 0, ts23, QStringLiteral("DCSOGDATNAS"), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QVERIFY(!cella(*w, 0, ts23, QStringLiteral("SANANOME"), Qt::ForegroundRole).isValid());

        // Relies on the pages from ts99 to tsOtherState_NotValidate being consecutive values in
        // page order: each GoNext must land on p.
        for (int p = ts99; p <= tsOtherState_NotValidate; ++p) {
            QVERIFY(w->fm->GoNext());
            QCOMPARE(w->fm->ActivePage(), p);
            QVERIFY(!w->fm->paSelezione->isVisible());
            QVERIFY(m->rowCount() > 0);
            // The selection tool bar does nothing on a list without selection.
            m->Seleziona(TZupGriglia::Selezione::Tutti);
        }
        // On the last page Next is disabled and only OK ends the wizard.
        QVERIFY(!w->fm->buNext->isEnabled());
        QVERIFY(w->fm->buOk->isEnabled());
        // The last page sums up: one registry row was corrected, on ts03.
        QCOMPARE(w->fm->laConteggiFine->text(),
                 QStringLiteral("Alunni scaricati da SIDI: %1 - abbinati all'archivio locale: %2 - anagrafiche "
                                "corrette: 1").arg(scaricati).arg(abbinati));
        QTest::mouseClick(w->fm->buOk, Qt::LeftButton);
        QVERIFY(!w->fm->isVisible());
    }

    void scaricoNonRiuscito_data()
    {
        // Each row sets one property of the third certified pupil to a bad value and gives the
        // prefix the error message must start with.
        QTest::addColumn<QString>("proprieta");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("codice alunno non numerico") << "codAlunno" << "12A"
                                                    << "Impossibile popolare tabella dati certificati SOGEI";
        QTest::newRow("stato di 3 caratteri") << "statoSogei" << "ZZZ" << "ERRORE: DATI NON SCARICATI DA SIDI!";
    }

    // A download or staging that fails keeps the wizard on its start page with
    // the message; nothing after it runs and nothing is staged.
    void scaricoNonRiuscito()
    {
        QFETCH(QString, proprieta);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        // A reference into the shared fixture; the copy restores it right after the failing click,
        // so the retry and later tests see the unchanged data.
        auto &certificati = m_env.sim->fixture().certifiedPupils;
        const auto originali = certificati;
        // insert replaces the property of the pupil at index 2 with the bad value.
        certificati[2].insert(proprieta, valore);
        auto w = apri();
        w->io.Answer(QStringLiteral("sidiLogin"), credenziali());
        QTest::mouseClick(w->fm->buNext, Qt::LeftButton);
        certificati = originali;
        QCOMPARE(w->fm->ActivePage(), int(tsStart));
        QVERIFY(w->fm->buNext->isEnabled());
        const QString msg = w->io.Messages().last();
        QVERIFY2(msg.startsWith(messaggio), qPrintable(msg));
        // Read after the restore: the message must name the pupil's surname.
        QVERIFY2(msg.contains(certificati[2].value(QStringLiteral("cognome"))), qPrintable(msg));
        // The failure leaves the staging table empty and no registry row stamped.
        QCOMPARE(v(*w, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
        QCOMPARE(v(*w, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL")).toInt(), 0);
        // Mended, the same window goes on.
        w->io.Answer(QStringLiteral("sidiLogin"), credenziali());
        QTest::mouseClick(w->fm->buNext, Qt::LeftButton);
        QCOMPARE(w->fm->ActivePage(), int(tsOK));
        QCOMPARE(v(*w, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), certificati.size());
    }

    // Without a database the window closes at once.
    void senzaDatabase()
    {
        // The file manca.fdb is never created, so the form has no database to open.
        TQxSQLConnection conn;
        conn.Database = m_env.dir.filePath(QStringLiteral("manca.fdb"));
        conn.UserName = QStringLiteral("SYSDBA");
        TQxScriptedInteraction io;
        // An empty answer to the login question; the data module is then null.
        io.Answer(QStringLiteral("login"), QVariant());
        TfmZupWizAggiornaDati fm(conn, io);
        QVERIFY(!fm.dmZupDati());
        fm.show();
        // QTRY_VERIFY polls, since the window hides itself only after it has been shown.
        QTRY_VERIFY(!fm.isVisible());
    }
};

QTEST_MAIN(TestZupWizard)
#include "test_zup_wizard.moc"
