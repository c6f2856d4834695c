/*
 * Drives the export client's small windows against a generated demo database: the site chooser,
 * the school-type dialog and the study-address log. Each test checks both a window's widgets and
 * what it stores or reports. Most tests build a window directly with a scripted interaction that
 * records every message and question, click its buttons with QTest, and then read back the
 * interaction and the booking rows. init restores the site's booking rows before each test, since
 * several tests write them. The last test goes through the widget interaction instead: registered
 * handlers open each window modally, and quandoAperta answers it from a polling timer.
 */
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TDokDialoghi.h"
#include "TDokTipoScuola.h"
#include "TDokDomande.h"
#include "TDokSedi.h"
#include "TDokUtil.h"
#include "TQxScriptedInteraction.h"
#include "TQxWidgetInteraction.h"
#include "TfmDokChiediSede.h"
#include "TfmDokLogIndirizzi.h"
#include "TfmDokTipoScuola.h"
#include "../FileDiProva.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// Acts on the modal window of type W as soon as it is shown; the caller then
// runs the code that opens it.
template <typename W> void quandoAperta(const std::function<void(W *)> &azione)
{
    // The timer has no parent and schedules its own deletion once the window is found. Polling is
    // needed because the caller's next call blocks inside the modal window's own event loop, where
    // this timer still fires.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, azione] {
        // Another modal window, or none yet, leaves the timer running until a window of the wanted
        // type is active.
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // Stopping before the action keeps a later tick from acting on the same window a
            // second time.
            timer->stop();
            timer->deleteLater();
            azione(w);
        }
    });
    timer->start();
}

} // namespace

// The export client's small windows, offscreen, on the demo institute: code
// XXIS00000X has sites 7 (Roma) and 8 (Tivoli) and one booking row ("SS").
class TestDokDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared connection for all slots; init resets its booking rows before each test.
    QSqlDatabase m_db;

    // Type codes of every booking row of XXIS00000X, in id order, used to check what a dialog
    // stored.
    QStringList tipiRegistrati()
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO WHERE SSCODMECC = 'XXIS00000X' "
                              "ORDER BY ISCODID"));
        QStringList tipi;
        while (q.next())
            tipi << q.value(0).toString();
        return tipi;
    }

    // Runs a statement that must succeed, with the SQL text as the failure message.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("scuola.fdb"));
        // The demo file sits in m_dir and is removed along with it.
        schooldb::createDemoDatabase(path, schooldb::DemoOptions{schooldb::kDemoMinimumPupils, 1});
        m_db = schooldb::openSchoolDatabase(QStringLiteral("dialogs"), path);
    }

    void init()
    {
        // Runs before every test: it drops the extra row 90 a test may have added and resets the
        // site's rows to 'SS', so each test starts from a single 'SS' row.
        exec(QStringLiteral("DELETE FROM TSCOD_CODICETEVO WHERE ISCODID = 90"));
        exec(QStringLiteral("UPDATE TSCOD_CODICETEVO SET SSCODTIPOSCUOLA = 'SS' WHERE SSCODMECC = 'XXIS00000X'"));
    }

    void cleanupTestCase() { m_db.close(); }

    // ------------------------------------------------------------ site chooser
    void chooserListsTheSites()
    {
        TQxScriptedInteraction interazione;
        TfmDokChiediSede dialog(interazione);
        // Carica fills the list from the rows ElencoSedi returns for the code.
        dialog.Carica(QStringLiteral("XXIS00000X"), TDokSedi::ElencoSedi(m_db, QStringLiteral("XXIS00000X")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Richiesta sede principale"));
        QTreeWidget *lista = dialog.findChild<QTreeWidget *>(QStringLiteral("lvDettSediMultiple"));
        // The list must be reachable both as a named child and as the public member, and both must
        // be the same widget.
        QCOMPARE(lista, dialog.lvDettSediMultiple);
        QCOMPARE(lista->columnCount(), 7);
        QCOMPARE(lista->headerItem()->text(0), QStringLiteral("Denominazione"));
        // The seventh column holds the site id and stays hidden; tests find rows by matching it
        // exactly.
        QVERIFY(lista->isColumnHidden(6));
        QCOMPARE(lista->topLevelItemCount(), 2);
        QTreeWidgetItem *tivoli = lista->findItems(QStringLiteral("8"), Qt::MatchExactly, 6).value(0);
        QVERIFY(tivoli);
        QCOMPARE(tivoli->text(0), QStringLiteral("ISTITUTO DI ISTRUZIONE SUPERIORE GALILEO GALILEI - SEDE DI TIVOLI"));
        QCOMPARE(tivoli->text(1), QStringLiteral("TIVOLI"));
        QCOMPARE(tivoli->text(2), QStringLiteral("VIA ACQUAREGNA 3"));
        QCOMPARE(tivoli->text(3), QStringLiteral("0774 330001"));
        // Whole names and numbers: no column narrower than what it holds.
        for (int c = 0; c < 6; ++c) {
            // Each visible column is at least as wide as Tivoli's text in it, and each cell's
            // tooltip repeats that text.
            QVERIFY2(lista->columnWidth(c) >= lista->fontMetrics().horizontalAdvance(tivoli->text(c)),
                     qPrintable(QString::number(c)));
            QCOMPARE(tivoli->toolTip(c), tivoli->text(c));
        }
    }

    void chooserNeedsASelection()
    {
        TQxScriptedInteraction interazione;
        TfmDokChiediSede dialog(interazione);
        dialog.Carica(QStringLiteral("XXIS00000X"), TDokSedi::ElencoSedi(m_db, QStringLiteral("XXIS00000X")));
        dialog.show();
        // OK with no current row must warn and keep the dialog open.
        QTest::mouseClick(dialog.buOk, Qt::LeftButton);
        QCOMPARE(interazione.Messages(),
                 QStringList{QStringLiteral("La selezione di una sede è obbligatoria per procedere!")});
        // The warning goes through the interaction as a question whose "type" detail is "Avviso".
        QCOMPARE(interazione.AskedQuestions().first().Details.value(QStringLiteral("type")).toString(),
                 QStringLiteral("Avviso"));
        QVERIFY(dialog.isVisible());

        QTreeWidgetItem *tivoli = dialog.lvDettSediMultiple->findItems(QStringLiteral("8"), Qt::MatchExactly, 6).value(0);
        // Once a row is chosen, OK accepts and the id comes from the hidden column; no second
        // message is shown.
        dialog.lvDettSediMultiple->setCurrentItem(tivoli);
        QTest::mouseClick(dialog.buOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.IdSede(), 8);
        QCOMPARE(interazione.Messages().size(), 1);
    }

    void chooserCancelled()
    {
        TQxScriptedInteraction interazione;
        TfmDokChiediSede dialog(interazione);
        dialog.Carica(QStringLiteral("XXIS00000X"), TDokSedi::ElencoSedi(m_db, QStringLiteral("XXIS00000X")));
        dialog.show();
        dialog.lvDettSediMultiple->setCurrentItem(dialog.lvDettSediMultiple->topLevelItem(0));
        // Cancel rejects even with a row selected, and asks nothing.
        QTest::mouseClick(dialog.buCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(interazione.AskedQuestions().isEmpty());
    }

    // ------------------------------------------------------------ school type
    void typeDialogLayout()
    {
        TQxScriptedInteraction interazione;
        TfmDokTipoScuola dialog(m_db, interazione);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tipo Scuola"));
        // The ampersands mark the keyboard mnemonics of the label and buttons.
        QCOMPARE(dialog.lascuola->text(), QStringLiteral("è una &scuola"));
        QCOMPARE(dialog.buConferma->text(), QStringLiteral("&Conferma"));
        QCOMPARE(dialog.buAnnulla->text(), QStringLiteral("&Annulla"));
        // Only the known types can be chosen: nothing can be typed.
        QVERIFY(!dialog.cbTipoScuola->isEditable());
        QStringList voci;
        for (int i = 0; i < dialog.cbTipoScuola->count(); ++i)
            voci << dialog.cbTipoScuola->itemText(i);
        // The order is fixed, which is why index 2 below is MEDIA.
        QCOMPARE(voci, (QStringList{QStringLiteral("MATERNA"), QStringLiteral("ELEMENTARE"), QStringLiteral("MEDIA"),
                                    QStringLiteral("SUPERIORE")}));
        // Without a stored type the box starts empty, not on its first item.
        QCOMPARE(dialog.cbTipoScuola->currentText(), QString());
        dialog.SetTipo(QStringLiteral("MEDIA"));
        QCOMPARE(dialog.cbTipoScuola->currentIndex(), 2);
        // A stored text that is no known type offers no choice.
        dialog.SetTipo(QStringLiteral("LICEO"));
        // An unknown stored text clears the selection instead of keeping MEDIA.
        QCOMPARE(dialog.cbTipoScuola->currentIndex(), -1);
        QCOMPARE(dialog.cbTipoScuola->currentText(), QString());
    }

    void typeDialogNeedsAType()
    {
        TQxScriptedInteraction interazione;
        TfmDokTipoScuola dialog(m_db, interazione);
        dialog.SetCodMecc(QStringLiteral("XXIS00000X"));
        dialog.show();
        // Confirming without a type shows an "Informazione" message, keeps the window open and
        // writes nothing.
        QTest::mouseClick(dialog.buConferma, Qt::LeftButton);
        QCOMPARE(interazione.Messages(), QStringList{QStringLiteral("Selezionare il tipo scuola")});
        QCOMPARE(interazione.AskedQuestions().first().Details.value(QStringLiteral("type")).toString(),
                 QStringLiteral("Informazione"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(tipiRegistrati(), QStringList{QStringLiteral("SS")});
    }

    void typeDialogStoresTheType()
    {
        // A second row for the site, so the test proves that every row of the code is updated.
        exec(QStringLiteral("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, IANSID, SSCODTIPOSCUOLA) "
                            "VALUES (90, 'XXIS00000X', 1, 'SS')"));
        TQxScriptedInteraction interazione;
        TfmDokTipoScuola dialog(m_db, interazione);
        dialog.SetCodMecc(QStringLiteral("XXIS00000X"));
        dialog.SetTipo(QStringLiteral("SUPERIORE"));
        dialog.show();
        // The user's choice overrides the preset from SetTipo, so MEDIA is stored as 'MM' on both
        // rows.
        dialog.cbTipoScuola->setCurrentText(QStringLiteral("MEDIA"));
        QTest::mouseClick(dialog.buConferma, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(interazione.AskedQuestions().isEmpty());
        QCOMPARE(tipiRegistrati(), (QStringList{QStringLiteral("MM"), QStringLiteral("MM")}));
    }

    void typeDialogCancelledStoresNothing()
    {
        TQxScriptedInteraction interazione;
        TfmDokTipoScuola dialog(m_db, interazione);
        dialog.SetCodMecc(QStringLiteral("XXIS00000X"));
        dialog.show();
        dialog.cbTipoScuola->setCurrentText(QStringLiteral("MEDIA"));
        // Annulla rejects and leaves the chosen MEDIA unsaved.
        QTest::mouseClick(dialog.buAnnulla, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(tipiRegistrati(), QStringList{QStringLiteral("SS")});
    }

    void typeDialogShowsADatabaseErrorAndStaysOpen()
    {
        // cloneDatabase copies the connection settings without opening the connection, so every
        // query through it fails.
        QSqlDatabase chiusa = QSqlDatabase::cloneDatabase(m_db, QStringLiteral("closed"));
        TQxScriptedInteraction interazione;
        {
            // The dialog lives in its own scope so it is destroyed before the clone is removed
            // below.
            TfmDokTipoScuola dialog(chiusa, interazione);
            dialog.SetCodMecc(QStringLiteral("XXIS00000X"));
            dialog.SetTipo(QStringLiteral("MEDIA"));
            dialog.show();
            QTest::mouseClick(dialog.buConferma, Qt::LeftButton);
            // A database error is shown and the window stays open for another try.
            QVERIFY(dialog.isVisible());
        }
        // Dropping the last handle first lets removeDatabase run without the connection still
        // being in use.
        chiusa = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("closed"));
        // Exactly one question is asked: an "Errore" carrying the connection text.
        QCOMPARE(interazione.AskedQuestions().size(), 1);
        QCOMPARE(interazione.AskedQuestions().first().Details.value(QStringLiteral("type")).toString(),
                 QStringLiteral("Errore"));
        QCOMPARE(interazione.Messages().first(), QStringLiteral("Connessione al database non aperta."));
    }

    // ------------------------------------------------------------ study-address log
    void logWindowSavesTheLines()
    {
        QTemporaryDir cartella;
        // An older log is replaced whole.
        QFile vecchio(cartella.filePath(QStringLiteral("TevoLogInd.Log")));
        // The file is filled with 500 bytes so that any leftover tail would show if it were not
        // truncated.
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.write(QByteArray(500, 'x'));
        vecchio.close();

        TQxScriptedInteraction interazione;
        // The folder question is answered with the temporary folder.
        interazione.Answer(QStringLiteral("folder"), cartella.path());
        TfmDokLogIndirizzi dialog(interazione);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Log Indirizzi"));
        // The memo only displays the lines and cannot be edited.
        QVERIFY(dialog.Memo1->isReadOnly());
        dialog.SetRighe({QStringLiteral("ERRORE BLOCCANTE!"), QString(),
                         QStringLiteral("Sono presenti più indirizzi"), QStringLiteral("      Classico")});
        dialog.show();
        // Saving asks for a folder, then writes each line followed by CR LF, empty lines included.
        // The accented letter is written as a single byte rather than UTF-8.
        QTest::mouseClick(dialog.buSalvaLog, Qt::LeftButton);

        QCOMPARE(interazione.AskedQuestions().first().Text,
                 QStringLiteral("Selezionare la cartella dove salvare il file di LOG"));
        QCOMPARE(leggi(cartella.filePath(QStringLiteral("TevoLogInd.Log"))),
                 QByteArray("ERRORE BLOCCANTE!\r\n\r\nSono presenti pi\xF9 indirizzi\r\n      Classico\r\n"));
        // A confirmation names the folder, and the window stays open until OK.
        QCOMPARE(interazione.Messages(),
                 QStringList{QStringLiteral("TevoLogInd.log salvato in ") + cartella.path()});
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(dialog.buOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void logWindowWithoutAFolderDoesNothing()
    {
        TQxScriptedInteraction interazione;
        // An empty folder answer stops the save: only the folder question is asked and no message
        // follows.
        interazione.Answer(QStringLiteral("folder"), QString());
        TfmDokLogIndirizzi dialog(interazione);
        dialog.SetRighe({QStringLiteral("ERRORE BLOCCANTE!")});
        QTest::mouseClick(dialog.buSalvaLog, Qt::LeftButton);
        QCOMPARE(interazione.AskedQuestions().size(), 1);
        QVERIFY(interazione.Messages().isEmpty());
    }

    void logWindowReportsAFileThatCannotBeWritten()
    {
        TQxScriptedInteraction interazione;
        // The folder was never created, so the file cannot be opened for writing: an "Errore"
        // follows the folder question and no file appears.
        interazione.Answer(QStringLiteral("folder"), m_dir.filePath(QStringLiteral("manca")));
        TfmDokLogIndirizzi dialog(interazione);
        dialog.SetRighe({QStringLiteral("ERRORE BLOCCANTE!")});
        QTest::mouseClick(dialog.buSalvaLog, Qt::LeftButton);
        QCOMPARE(interazione.AskedQuestions().size(), 2);
        QCOMPARE(interazione.AskedQuestions().last().Details.value(QStringLiteral("type")).toString(),
                 QStringLiteral("Errore"));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("manca/TevoLogInd.Log"))));
    }

    // ------------------------------------------------------------ the question handlers
    void handlersOpenTheWindows()
    {
        // The widget interaction, with the handlers registered, opens the real windows for each
        // question.
        TQxWidgetInteraction interazione;
        TDokDialoghi::Registra(interazione, m_db);

        // Armed before GetIdSede, whose question opens the chooser modally; choosing site 7 and
        // pressing OK makes GetIdSede return 7.
        quandoAperta<TfmDokChiediSede>([](TfmDokChiediSede *w) {
            w->lvDettSediMultiple->setCurrentItem(
                w->lvDettSediMultiple->findItems(QStringLiteral("7"), Qt::MatchExactly, 6).value(0));
            w->buOk->click();
        });
        QCOMPARE(TDokUtil::GetIdSede(m_db, interazione, QStringLiteral("XXIS00000X")), 7);

        // Cancelling the chooser makes GetIdSede return -1, just as a missing scripted answer
        // does.
        quandoAperta<TfmDokChiediSede>([](TfmDokChiediSede *w) { w->buCancel->click(); });
        QCOMPARE(TDokUtil::GetIdSede(m_db, interazione, QStringLiteral("XXIS00000X")), -1);

        QString etichetta, iniziale;
        // Captures what the window shows when it opens, then picks MEDIA and confirms.
        quandoAperta<TfmDokTipoScuola>([&](TfmDokTipoScuola *w) {
            etichetta = w->laTipoScuola->text();
            iniziale = w->cbTipoScuola->currentText();
            w->cbTipoScuola->setCurrentText(QStringLiteral("MEDIA"));
            w->buConferma->click();
        });
        // The question's details feed the window: Messaggio becomes the label text, Tipo the
        // initial choice, and CodMecc the site whose rows are written. The answer is a map with Ok
        // and the chosen Tipo.
        const QVariantMap risposta =
            interazione
                .Ask(QString::fromLatin1(TDokDomande::kTipoScuola),
                     {{QStringLiteral("CodMecc"), QStringLiteral("XXIS00000X")},
                      {QStringLiteral("Messaggio"), QStringLiteral("L'istituto selezionato: \r\nXXIS00000X - IIS\r\n")},
                      {QStringLiteral("Tipo"), QStringLiteral("SUPERIORE")}})
                .toMap();
        QCOMPARE(etichetta, QStringLiteral("L'istituto selezionato: \r\nXXIS00000X - IIS\r\n"));
        QCOMPARE(iniziale, QStringLiteral("SUPERIORE"));
        QCOMPARE(risposta.value(QStringLiteral("Ok")).toBool(), true);
        QCOMPARE(risposta.value(QStringLiteral("Tipo")).toString(), QStringLiteral("MEDIA"));
        // init left one 'SS' row, which is now 'MM'.
        QCOMPARE(tipiRegistrati(), QStringList{QStringLiteral("MM")});

        // A year-end run: only the secondary types, and a stored primary type is no choice.
        QStringList voci;
        quandoAperta<TfmDokTipoScuola>([&](TfmDokTipoScuola *w) {
            for (int i = 0; i < w->cbTipoScuola->count(); ++i)
                voci << w->cbTipoScuola->itemText(i);
            iniziale = w->cbTipoScuola->currentText();
            w->buAnnulla->click();
        });
        // Tipi limits the list to TipiAmmessi(2). The stored ELEMENTARE is not among those types,
        // so the box starts empty, and Annulla stores nothing.
        interazione.Ask(QString::fromLatin1(TDokDomande::kTipoScuola),
                        {{QStringLiteral("CodMecc"), QStringLiteral("XXIS00000X")},
                         {QStringLiteral("Tipo"), QStringLiteral("ELEMENTARE")},
                         {QStringLiteral("Tipi"), TDokTipoScuola::TipiAmmessi(2)}});
        QCOMPARE(voci, (QStringList{QStringLiteral("MEDIA"), QStringLiteral("SUPERIORE")}));
        QCOMPARE(iniziale, QString());
        QCOMPARE(tipiRegistrati(), QStringList{QStringLiteral("MM")});

        QStringList mostrate;
        quandoAperta<TfmDokLogIndirizzi>([&](TfmDokLogIndirizzi *w) {
            mostrate = w->Righe();
            w->buOk->click();
        });
        // Righe are shown in the log window and read back unchanged, the empty line included.
        interazione.Ask(QString::fromLatin1(TDokDomande::kLogIndirizzi),
                        {{QStringLiteral("Righe"), QStringList{QStringLiteral("ERRORE BLOCCANTE!"), QString()}}});
        QCOMPARE(mostrate, (QStringList{QStringLiteral("ERRORE BLOCCANTE!"), QString()}));
    }
};

// The windows need a full QApplication, unlike the database tests.
QTEST_MAIN(TestDokDialogs)
#include "test_dokdialogs.moc"
