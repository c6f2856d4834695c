// The year-end windows on the offscreen platform: the class selection, the
// religion grade, the outcome page of the summary and the session box of the
// main window, on the year-end fixture database.
#include "SchoolDatabase.h"
#include "TDokDomande.h"
#include "TfmDokMain.h"
#include "TfmDokMapTipRel.h"
#include "TfmDokRiepilogo.h"
#include "TfmDokSelClassi.h"
#include "../BasiDiProva.h"
#include "../../suite/ConnessioneDiProva.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Runs f on the modal window of type W as soon as it is shown.
template <typename W> void quandoAperta(std::function<void(W *)> f)
{
    // The zero-delay timer fires only once an event loop runs, which for these tests is the modal
    // loop that the caller's next statement opens, so the callback must be set up before that
    // call. If no modal widget of type W is active when it fires, f is silently skipped, which is
    // why several tests set a flag inside f and check it afterwards.
    QTimer::singleShot(0, [f] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget()))
            f(w);
    });
}

// Item texts in list order, so a comparison against a QStringList checks both the entries and
// their order.
QStringList testi(const QListWidget *l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

// A cell with no item gives an empty string, so the concatenations below just come out shorter
// instead of crashing.
QString cella(const QTableWidget *g, int r, int c)
{
    const QTableWidgetItem *i = g->item(r, c);
    return i ? i->text() : QString();
}

// The classes of the fixture's liceo in its final session.
void perIlLiceo(TfmDokSelClassi &w)
{
    // The fields are set before show(), and every test shows the window only after setting them.
    w.CodMecc = QStringLiteral("XXPS00000X");
    w.AnnoScolastico = QStringLiteral("2016/2017");
    w.TipoScuola = QStringLiteral("SS");
    w.IdSessione = 10;
}

} // namespace

// m_path and m_db point at one fixture database created once in initTestCase and shared by every
// test that needs no extra data of its own.
class TestScrutiniFinestre : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("scrutini.fdb"));
        // The fixture comes from the "scrutini" set. The connection name "finestre" differs from
        // the "duesedi" one used later, so both connections can exist without replacing each
        // other.
        creaDatabaseDiProva(m_path, QStringLiteral("scrutini"));
        m_db = schooldb::openSchoolDatabase(QStringLiteral("finestre"), m_path);
        QVERIFY(m_db.isOpen());
    }

    void selezioneClassi()
    {
        TfmDokSelClassi w(m_db);
        perIlLiceo(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Seleziona classi"));
        // The four classes appear in this order, which is not the alphabetical order of their
        // names.
        QCOMPARE(testi(w.clCls), (QStringList{"3A - 3A LICEO", "4B - 4B LICEO", "2C - 2C LICEO", "2D - 2D LICEO"}));
        // Nothing is checked at first, so OK is off.
        QVERIFY(!w.buOk->isEnabled());
        QCOMPARE(w.acTutti->text(), QStringLiteral("Tutti"));

        w.acTutti->trigger();
        QVERIFY(w.buOk->isEnabled());
        w.acNessuno->trigger();
        QVERIFY(!w.buOk->isEnabled());
        // Checking only 4B, the item at index 1, is enough to enable OK.
        w.clCls->item(1)->setCheckState(Qt::Checked);
        QVERIFY(w.buOk->isEnabled());
        // Invert flips each of the four items: 4B was the only checked one, so 3A, 2C and 2D end
        // up checked and 4B unchecked.
        w.acInverti->trigger(); // 3A, 2C and 2D
        QVERIFY(w.buOk->isEnabled());
        QTest::mouseClick(w.buOk, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Classi() joins the ids of the checked items with ", " in list order: 3A is 1, 2C is 6
        // and 2D is 7, and 4B (id 2) is left out.
        QCOMPARE(w.Classi(), QStringLiteral("1, 6, 7"));
    }

    // Return goes on once OK is enabled and never cancels; the actions are
    // reached with Tab.
    void selezioneClassiInvio()
    {
        TfmDokSelClassi w(m_db);
        perIlLiceo(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Cancel is neither default nor auto-default, so Return can never reach it.
        QVERIFY(!w.buCancel->isDefault() && !w.buCancel->autoDefault());
        QTest::keyClick(&w, Qt::Key_Return); // OK disabled: nothing happens
        QVERIFY(w.isVisible());
        for (QAction *a : {w.acTutti, w.acNessuno, w.acInverti})
            QVERIFY(w.tbAzioni->widgetForAction(a)->focusPolicy() & Qt::TabFocus);
        // The tool bar draws no underline: the tooltip names the shortcut.
        QCOMPARE(w.tbAzioni->widgetForAction(w.acTutti)->toolTip(), QStringLiteral("Tutti (Alt+T)"));
        // The Alt shortcut fires only in the active window, so the test waits for activation and
        // not just for exposure.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Alt+T triggers "Tutti": all four items are checked, OK is enabled and it becomes the
        // default button that Return presses.
        QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
        QVERIFY(w.buOk->isDefault());
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // All four ids in list order: 3A=1, 4B=2, 2C=6, 2D=7.
        QCOMPARE(w.Classi(), QStringLiteral("1, 2, 6, 7"));
    }

    // One code, two sites, a class name at both: each entry says its site.
    void selezioneClassiDueSedi()
    {
        // The extra SQL adds site 8 under the same code, with its own description. It also adds
        // data-owner group 4, linked to site 8 through TDWGSED row 4, and class 30 named "3A"
        // attached to that row. The result is a second "3A - 3A LICEO" at another site.
        const QString altra = QStringLiteral(
            "INSERT INTO TSED_SEDI (ISEDID) VALUES (8);\n"
            "INSERT INTO TSEDINF_SEDEINFO (ISEDID, SSEDINFCODMECC, SSEDINFLDESC) VALUES (8, 'XXPS00000X', 'LICEO SEDE NORD');\n"
            "INSERT INTO TDWG_DATAOWNERGRP (IDWGID, IDOWID) VALUES (4, 4);\n"
            "INSERT INTO TDWGSED (IDWGSEDID, IDWGID, ISEDID) VALUES (4, 4, 8);\n"
            "INSERT INTO TCLS_CLASSI (ICLSID, SCLSSDESC, SCLSDESC, ICLSORDINE, IDWGSEDID, IACSID, DSTART, LCLSSERALE) "
            "VALUES (30, '3A', '3A LICEO', 30, 4, 3, '2016-09-01', 0);\n");
        const QString path = m_dir.filePath(QStringLiteral("duesedi.fdb"));
        // A separate database file keeps the shared fixture unchanged for the other tests.
        creaDatabaseDiProva(path, QStringLiteral("scrutini"), altra);
        {
            // The inner block destroys db and the window before removeDatabase runs, since
            // QSqlDatabase warns when a connection is removed while it is still in use.
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("duesedi"), path);
            TfmDokSelClassi w(db);
            w.CodMecc = QStringLiteral("XXPS00000X");
            w.AnnoScolastico = QStringLiteral("2016/2017");
            w.TipoScuola = QStringLiteral("EE"); // no filter on the classes
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QStringList t = testi(w.clCls);
            // The entries are located by text, not by position, because only their presence is
            // asserted. When a name occurs at two sites, each entry ends with three spaces and the
            // site's description in parentheses.
            const qsizetype prima = t.indexOf(QStringLiteral("3A - 3A LICEO   (LICEO DI PROVA)"));
            const qsizetype seconda = t.indexOf(QStringLiteral("3A - 3A LICEO   (LICEO SEDE NORD)"));
            QVERIFY2(prima >= 0 && seconda >= 0, qPrintable(t.join(QLatin1Char('|'))));
            // The item's UserRole carries the class id, which here is the 30 inserted above.
            QCOMPARE(w.clCls->item(int(seconda))->data(Qt::UserRole).toInt(), 30);
            // A screenshot is saved only when SIDILINK_SHOTS names a folder.
            if (const QString cartella = qEnvironmentVariable("SIDILINK_SHOTS"); !cartella.isEmpty())
                w.grab().save(cartella + QStringLiteral("/dok-classi-due-sedi.png"));
            w.clCls->item(int(seconda))->setCheckState(Qt::Checked);
            QTest::mouseClick(w.buOk, Qt::LeftButton);
            // Only the north site's class is checked, so the result is just "30".
            QCOMPARE(w.Classi(), QStringLiteral("30"));
        }
        // The named connection is removed so that it does not outlive the temporary file.
        QSqlDatabase::removeDatabase(QStringLiteral("duesedi"));
    }

    // No class to offer: only Cancel is left.
    void selezioneClassiVuota()
    {
        // The MM site's code paired with a session of the liceo matches no class.
        TfmDokSelClassi w(m_db);
        w.CodMecc = QStringLiteral("XXMM00000X");
        w.AnnoScolastico = QStringLiteral("2016/2017");
        w.TipoScuola = QStringLiteral("MM");
        w.IdSessione = 10; // a session of the other site
        w.show();
        QCOMPARE(w.clCls->count(), 0);
        QVERIFY(!w.buOk->isEnabled());
        // Inverting an empty list checks nothing, so OK stays disabled.
        w.acInverti->trigger();
        QVERIFY(!w.buOk->isEnabled());
    }

    void votoReligione()
    {
        // The handler is queued before Ask, because Ask blocks in the dialog's modal loop until it
        // is answered.
        quandoAperta<TfmDokMapTipRel>([](TfmDokMapTipRel *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Voto Religione"));
            // Label2 shows the "Chiave" value passed to Ask.
            QCOMPARE(w->Label2->text(), QStringLiteral("B - BUONO"));
            // There is no close button, so the dialog ends only through one of its buttons or a
            // key.
            QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(w->cbRel->count(), 8);
            QCOMPARE(w->cbRel->itemText(7), QStringLiteral("Non si avvale"));
            // The school's text is one of SIDI's grades: proposed.
            QCOMPARE(w->cbRel->currentText(), QStringLiteral("Buono"));
            QVERIFY(w->Button1->isEnabled());
            QCOMPARE(w->buInterrompi->text(), QStringLiteral("&Interrompi esportazione"));
            // Index 6 is "Ottimo", as the return value of Ask on the next statement confirms.
            w->cbRel->setCurrentIndex(6);
            QTest::mouseClick(w->Button1, Qt::LeftButton);
        });
        // On OK, Ask returns the combo's current text as a QVariant.
        QCOMPARE(TfmDokMapTipRel::Ask(nullptr, {{"Chiave", "B - BUONO"}}), QVariant(QStringLiteral("Ottimo")));

        // A grade typed rather than picked.
        quandoAperta<TfmDokMapTipRel>([](TfmDokMapTipRel *w) {
            // Text typed in the combo's editor is returned as typed.
            w->cbRel->setEditText(QStringLiteral("Discreto"));
            QTest::mouseClick(w->Button1, Qt::LeftButton);
        });
        QCOMPARE(TfmDokMapTipRel::Ask(nullptr, {{"Chiave", "D - DISCRETO"}}), QVariant(QStringLiteral("Discreto")));

        // Button2 cancels, and Ask then returns an invalid QVariant.
        quandoAperta<TfmDokMapTipRel>([](TfmDokMapTipRel *w) { QTest::mouseClick(w->Button2, Qt::LeftButton); });
        QVERIFY(!TfmDokMapTipRel::Ask(nullptr, {{"Chiave", "B - BUONO"}}).isValid());
    }

    // The grade proposed from the school's text, if it is one of SIDI's; with
    // nothing chosen OK stays off (Return included); a check run's stop button
    // names the check.
    void votoReligioneProposta_data()
    {
        // Each row gives the key, whether the run is a check, and the grade expected to be
        // preselected (empty when there is none). In "O - OTTIMO" the grade comes after the dash,
        // in "SUFFICIENTE - 6" it comes before it, and "7 - SETTE" offers none.
        QTest::addColumn<QString>("chiave");
        QTest::addColumn<bool>("verifica");
        QTest::addColumn<QString>("proposto");
        QTest::newRow("testo lungo") << "O - OTTIMO" << false << "Ottimo";
        QTest::newRow("lettere diverse") << "NA - non si avvale" << false << "Non si avvale";
        QTest::newRow("testo breve") << "SUFFICIENTE - 6" << false << "Sufficiente";
        QTest::newRow("nessuno") << "7 - SETTE" << false << "";
        QTest::newRow("verifica") << "B - BUONO" << true << "Buono";
        QTest::newRow("verifica senza proposta") << "10 - DIECI" << true << "";
    }
    void votoReligioneProposta()
    {
        QFETCH(QString, chiave);
        QFETCH(bool, verifica);
        QFETCH(QString, proposto);
        // This flag proves the handler ran; without it, a dialog that never opened would let the
        // row pass.
        bool visto = false;
        quandoAperta<TfmDokMapTipRel>([&](TfmDokMapTipRel *w) {
            visto = true;
            QCOMPARE(w->cbRel->currentText(), proposto);
            QCOMPARE(w->Button1->isEnabled(), !proposto.isEmpty());
            QCOMPARE(w->buInterrompi->text(),
                     verifica ? QStringLiteral("&Interrompi verifica") : QStringLiteral("&Interrompi esportazione"));
            if (proposto.isEmpty()) {
                // With nothing chosen, Return does not close the dialog.
                QTest::keyClick(w, Qt::Key_Return); // nothing to answer: the dialog stays
                QVERIFY(w->isVisible());
                // Blank text counts as no answer, so OK stays off.
                w->cbRel->setEditText(QStringLiteral("   "));
                QVERIFY(!w->Button1->isEnabled());
                // Index 1 is "Sufficiente", the answer expected when there is no proposal.
                w->cbRel->setCurrentIndex(1);
                QVERIFY(w->Button1->isEnabled());
            }
            QTest::keyClick(w, Qt::Key_Return);
        });
        const QVariant risposta =
            TfmDokMapTipRel::Ask(nullptr, {{"Chiave", chiave}, {"GiaAnnullato", false}, {"Verifica", verifica}});
        QVERIFY(visto);
        // The expected answer is the proposal, or else "Sufficiente" picked through index 1.
        QCOMPARE(risposta, QVariant(proposto.isEmpty() ? QStringLiteral("Sufficiente") : proposto));
    }

    // The other answers: "not again" offered only after a cancel of the grade,
    // "Interrompi esportazione" always; Return is OK, Esc the cancel.
    void votoReligioneRisposte_data()
    {
        QTest::addColumn<bool>("giaAnnullato");
        // The azione column holds either a button's objectName, which findChild uses below, or the
        // name of a key.
        QTest::addColumn<QString>("azione"); // the button pressed, or a key
        QTest::addColumn<QVariant>("risposta");
        // mappa builds the answer Ask returns for buttons that are not grades: a map whose
        // "Azione" entry holds the action's name.
        const auto mappa = [](const char *a) {
            return QVariant(QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(a)}});
        };
        QTest::newRow("interrompi") << false << "buInterrompi" << mappa(TDokDomande::kVotoReligioneInterrompi);
        QTest::newRow("non chiedere") << true << "buNonChiedere" << mappa(TDokDomande::kVotoReligioneNonChiedere);
        QTest::newRow("invio") << false << "Return" << QVariant(QStringLiteral("Ottimo"));
        QTest::newRow("esc") << true << "Escape" << QVariant();
    }
    void votoReligioneRisposte()
    {
        QFETCH(bool, giaAnnullato);
        QFETCH(QString, azione);
        QFETCH(QVariant, risposta);
        // The flag starts at the opposite of the expected value, so the final comparison fails if
        // the handler never ran.
        bool offerto = !giaAnnullato;
        quandoAperta<TfmDokMapTipRel>([&](TfmDokMapTipRel *w) {
            offerto = w->buNonChiedere->isVisible();
            QVERIFY(w->buInterrompi->isVisible());
            // Button1 is the default, so Return accepts. Button2 is not auto-default, so focus
            // moving onto it cannot redirect Return to cancel.
            QVERIFY(w->Button1->isDefault() && !w->Button2->autoDefault());
            if (azione == QLatin1String("Return")) {
                w->cbRel->setCurrentIndex(6);
                QTest::keyClick(w, Qt::Key_Return);
            } else if (azione == QLatin1String("Escape")) {
                QTest::keyClick(w, Qt::Key_Escape);
            } else {
                QTest::mouseClick(w->findChild<QPushButton *>(azione), Qt::LeftButton);
            }
        });
        // Ask is called with "GiaAnnullato" set, which decides whether buNonChiedere is visible.
        QCOMPARE(TfmDokMapTipRel::Ask(nullptr, {{"Chiave", "B - BUONO"}, {"GiaAnnullato", giaAnnullato}}), risposta);
        QCOMPARE(offerto, giaAnnullato);
    }

    void paginaEsiti()
    {
        TfmDokRiepilogo w;
        // Totali holds exported, not exported and non-attending as 6, 5 and 1. Each Esiti map
        // gives a year, a code, an outcome and a count.
        w.MostraEsiti({{"Totali", QVariantList{6, 5, 1}},
                       {"Esiti", QVariantList{QVariantMap{{"AnnoCorso", 3}, {"Codice", 22}, {"Esito", "AMMESSO/A"},
                                                          {"Totale", 3}},
                                              QVariantMap{{"AnnoCorso", 4}, {"Codice", 46},
                                                          {"Esito", "SOSPENSIONE DEL GIUDIZIO"}, {"Totale", 1}}}}});
        // MostraEsiti switches the pager to the scrutini summary page.
        QCOMPARE(w.pcRiepilogo->currentWidget(), w.tsRiepScrutini);
        QCOMPARE(cella(w.sgTotali, 0, 0), QStringLiteral("Alunni esportati"));
        QCOMPARE(cella(w.sgTotali, 1, 0), QStringLiteral("Alunni non esportati"));
        QCOMPARE(cella(w.sgTotali, 2, 0), QStringLiteral("Alunni non frequentanti"));
        // The three counts read "6", "5" and "1", so their concatenation is "651".
        QCOMPARE(cella(w.sgTotali, 0, 1) + cella(w.sgTotali, 1, 1) + cella(w.sgTotali, 2, 1), QStringLiteral("651"));
        // There are three rows: a caption row followed by the two outcomes.
        QCOMPARE(w.sgDettEsiti->rowCount(), 3);
        QCOMPARE(cella(w.sgDettEsiti, 0, 0) + '|' + cella(w.sgDettEsiti, 0, 1) + '|' + cella(w.sgDettEsiti, 0, 2),
                 QStringLiteral("Anno di corso|Esito|Totale"));
        QCOMPARE(cella(w.sgDettEsiti, 2, 0) + '|' + cella(w.sgDettEsiti, 2, 1) + '|' + cella(w.sgDettEsiti, 2, 2),
                 QStringLiteral("4|SOSPENSIONE DEL GIUDIZIO|1"));
    }

    // Four years with three outcomes each: the window opens tall enough for every
    // row, and the captions stay above the rows.
    void paginaEsitiSenzaScorrere()
    {
        // Four years times three outcomes gives 12 rows, with totals 11 to 14 by year.
        QVariantList esiti;
        const QStringList nomi{"AMMESSO/A", "SOSPENSIONE DEL GIUDIZIO", "NON AMMESSO/A Qualifica"};
        for (int anno = 1; anno <= 4; ++anno)
            for (const QString &nome : nomi)
                esiti << QVariantMap{{"AnnoCorso", anno}, {"Esito", nome}, {"Totale", 10 + anno}};
        TfmDokRiepilogo w;
        w.MostraEsiti({{"Totali", QVariantList{40, 0, 0}}, {"Esiti", esiti}});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 13 rows: the in-grid caption row plus the 12 outcomes.
        QCOMPARE(w.sgDettEsiti->rowCount(), 13);
        QCOMPARE(cella(w.sgDettEsiti, 0, 1), QStringLiteral("Esito"));
        QVERIFY(w.sgDettEsiti->horizontalHeader()->isVisible());
        QCOMPARE(w.sgDettEsiti->horizontalHeaderItem(0)->text(), QStringLiteral("Anno di corso"));
        QCOMPARE(w.sgDettEsiti->horizontalHeaderItem(2)->text(), QStringLiteral("Totale"));
        // A zero maximum on both scroll bars means the whole grid fits without scrolling.
        QCOMPARE(w.sgDettEsiti->verticalScrollBar()->maximum(), 0);
        QCOMPARE(w.sgDettEsiti->horizontalScrollBar()->maximum(), 0);
        // The last row is inside the grid, and the longest outcome is whole.
        QVERIFY(w.sgDettEsiti->visualItemRect(w.sgDettEsiti->item(12, 2)).bottom()
                <= w.sgDettEsiti->viewport()->height());
        // Column 1 is at least as wide as its size hint, so the longest outcome is not cut short.
        QVERIFY(w.sgDettEsiti->columnWidth(1) >= static_cast<QAbstractItemView *>(w.sgDettEsiti)->sizeHintForColumn(1));
        if (const QString cartella = qEnvironmentVariable("SIDILINK_SHOTS"); !cartella.isEmpty())
            w.grab().save(cartella + QStringLiteral("/dok-riepilogo-esiti.png"));
    }

    // Kind 2: the session box follows the site; a site without session says so
    // and leaves "&Esporta" disabled.
    // A secretary working by keyboard: the arrows reach a site and its
    // sessions come with it (no message while passing over one without);
    // Return on a site without sessions says so, as a click does.
    void sessioniDaTastiera()
    {
        // The scripted interaction records every message and supplies queued answers in place of
        // dialogs.
        TQxScriptedInteraction io;
        const auto conn = ConnessioneDiProva(io, m_path);
        TfmDokMain w(*conn, io);
        // Oggi is fixed to 10 June 2017, so whatever the window derives from today's date is
        // repeatable.
        w.Oggi = [] { return QDate(2017, 6, 10); };
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Kind 2 is the one that shows the session box.
        w.SelezionaTipo(2);
        w.lbListSedi->setFocus();
        // vaiA starts at Home and presses Down until the current item starts with the code. The
        // loop is bounded by the item count, and the two checks after it fail if the code was
        // never reached.
        const auto vaiA = [&w](const QString &codice) {
            QTest::keyClick(w.lbListSedi, Qt::Key_Home);
            for (int i = 0; i < w.lbListSedi->count() && !w.lbListSedi->currentItem()->text().startsWith(codice); ++i)
                QTest::keyClick(w.lbListSedi, Qt::Key_Down);
            QVERIFY(w.lbListSedi->currentItem()->text().startsWith(codice));
            QVERIFY(w.lbListSedi->currentItem()->isSelected());
        };
        vaiA(QStringLiteral("XXPS00000X"));
        // Two sessions are listed for the liceo, and with a session available OK is enabled.
        QCOMPARE(w.cbSes->count(), 2);
        QVERIFY(w.buOk->isEnabled());
        QVERIFY(io.Messages().isEmpty());
        vaiA(QStringLiteral("XXPS00001X"));
        QCOMPARE(w.cbSes->count(), 0);
        QVERIFY(!w.buOk->isEnabled());
        // Return on a site without sessions shows the same message that a click shows.
        QTest::keyClick(w.lbListSedi, Qt::Key_Return);
        QVERIFY(!io.Messages().isEmpty());
        QVERIFY(io.Messages().last().startsWith(QStringLiteral("Controllare che la sessione finale")));
    }

    void sessioniDellaFinestraPrincipale()
    {
        TQxScriptedInteraction io;
        const auto conn = ConnessioneDiProva(io, m_path);
        TfmDokMain w(*conn, io);
        w.Oggi = [] { return QDate(2017, 6, 10); };
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The box stays hidden until a kind that uses sessions is chosen.
        QVERIFY(!w.cbSes->isVisible());
        w.SelezionaTipo(2);
        QVERIFY(w.Label4->isVisible() && w.cbSes->isVisible());
        QCOMPARE(w.Label4->text(), QStringLiteral("Sessi&one:"));

        // clic clicks at the centre of the item on the viewport, as a user would, instead of
        // setting the current item in code.
        const auto clic = [&w](const QString &codice) {
            const QList<QListWidgetItem *> voci = w.lbListSedi->findItems(codice, Qt::MatchStartsWith);
            QVERIFY(!voci.isEmpty());
            const QRect r = w.lbListSedi->visualItemRect(voci.first());
            QTest::mouseClick(w.lbListSedi->viewport(), Qt::LeftButton, {}, r.center());
        };
        clic(QStringLiteral("XXPS00000X"));
        QCOMPARE(w.cbSes->count(), 2);
        QCOMPARE(w.cbSes->currentText(), QStringLiteral("Scrutinio finale"));
        // The item's data is the session id: 10 for "Scrutinio finale".
        QCOMPARE(w.cbSes->currentData().toInt(), 10);
        QVERIFY(w.buOk->isEnabled());

        clic(QStringLiteral("XXPS00001X"));
        QCOMPARE(w.cbSes->count(), 0);
        QVERIFY(!w.buOk->isEnabled());
        QCOMPARE(io.Messages().last(),
                 QStringLiteral("Controllare che la sessione finale, creata nell'anno scolastico e nella sede scelta, "
                                "abbia associata una sessione SIDI."));

        // "&Esporta" runs the chosen session: the deferred one of XXPS00000X.
        clic(QStringLiteral("XXPS00000X"));
        // Index 1 is the deferred session, whose id 11 is checked after the export.
        w.cbSes->setCurrentIndex(1);
        QTemporaryDir uscita;
        int sessione = -1;
        // One answer is queued for each question the export asks, in the order it asks them:
        // school type, classes, summary and folder.
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola),
                  QVariantMap{{"Ok", true}, {"Tipo", "SUPERIORE"}});
        // The class handler records the IdSessione it receives and answers with class id "2".
        io.AnswerWith(QString::fromLatin1(TDokDomande::kSelezioneClassi), [&sessione](const QVariantMap &d) {
            sessione = d.value(QStringLiteral("IdSessione")).toInt();
            return QVariant(QStringLiteral("2"));
        });
        io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
        io.Answer(QStringLiteral("folder"), uscita.path());
        QTest::mouseClick(w.buOk, Qt::LeftButton);
        QCOMPARE(sessione, 11);
        // Zero pending answers means the export asked every queued question.
        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE CONCLUSA"));
        // The archive is named after the code, the year, the kind and a date.
        QVERIFY(QFile::exists(QDir(uscita.path()).filePath(QStringLiteral("XXPS00000X201617VANORV20170604.TXT"))));

        // Other kinds leave the box alone; the new kind drops the site.
        w.SelezionaTipo(3);
        // The new kind hides the box and drops the selected site, so OK waits until a site is
        // clicked again.
        QVERIFY(!w.cbSes->isVisible());
        QVERIFY(!w.buOk->isEnabled());
        clic(QStringLiteral("XXPS00000X"));
        // For kind 3 a site alone enables OK, without any session.
        QVERIFY(w.buOk->isEnabled());
    }
};

QTEST_MAIN(TestScrutiniFinestre)
#include "test_scrutini_finestre.moc"
