/*
 * Checks the Dok dialog windows both directly and through their modal Ask entry points: the log of
 * data not imported (display, result by button, saving the log), its Verifica variant, the
 * attendance summary with its colours per year, and the questions that TDokFinestre::Registra
 * binds to real windows. Each modal window is driven by quandoAperta, which queues a callback that
 * runs inside the dialog's own event loop, so it must be armed before the blocking call. kRighe
 * and frequenze() are the shared inputs, and the expected text, file bytes and colours are all
 * derived from them.
 */
#include "TDokDomande.h"
#include "TDokFinestre.h"
#include "TfmDokConfronto.h"
#include "TDokFrequenze.h"
#include "TQxScriptedInteraction.h"
#include "TQxWidgetInteraction.h"
#include "TfmDatiNonImportati.h"
#include "TfmDokRiepilogo.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString kSeparatore = QString(182, QLatin1Char('-'));
// The fourth entry holds an embedded CR LF and also ends with one, so the widget shows it as two
// lines followed by a blank line, and the saved file ends that entry with two CR LF.
const QStringList kRighe{"Comunicazioni SIDI 1.0.0", "", "FLUSSO: 008TB_ALU_ALUNNI",
                         "  - Campo obbligatorio mancante: Sesso\r\n        IDAlunno: ABCDE101\r\n", kSeparatore};

// Runs f on the modal window of type W as soon as the event loop shows it.
template <typename W>
void quandoAperta(std::function<void(W *)> f)
{
    // A zero-delay timer fires as soon as control reaches an event loop; for a modal Ask that loop
    // is the dialog's own exec, so the helper must be called before Ask, never after it.
    QTimer::singleShot(0, [f] {
        // If a window of another type is on top, the cast yields null and the QVERIFY fails; that
        // QVERIFY returns from this lambda only, not from the test.
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        QVERIFY(w);
        f(w);
    });
}

// "Righe" carries the log lines the window displays and returns through ListaLog.
QVariantMap dettagliLog()
{
    return {{"Righe", kRighe}};
}

// Year 1 coherent, year 2 one exported pupil too many, year 3 one too few.
TDokFrequenze frequenze()
{
    TDokFrequenze f;
    // The four numbers are Frequentanti, Ritirati, Trasferiti and Esportati, as
    // summaryShowsAttendance reads them back: year 1 has 20+1+2=23 against 23 exported, year 2 has
    // 18 against 19, year 3 has 18 against 17.
    f.DiAnno(1) = {20, 1, 2, 23};
    f.DiAnno(2) = {18, 0, 0, 19};
    f.DiAnno(3) = {15, 2, 1, 17};
    // Year 6 covers the equal case with nothing in it; years 4 and 5 keep whatever TDokFrequenze
    // holds by default.
    f.DiAnno(6) = {0, 0, 0, 0};
    return f;
}

} // namespace

class TestDokWindows : public QObject
{
    Q_OBJECT

private slots:
    // Calls MostraLog with no Ask around it, and checks the object names, the styling, the text
    // and that ListaLog gives back the lines unchanged.
    void logWindowShowsTheLog()
    {
        TQxScriptedInteraction interazione;
        TfmDatiNonImportati w(interazione);
        w.MostraLog(kRighe);
        QCOMPARE(w.windowTitle(), QString("Dati non importati"));
        // Each name must be found as a child object, and meLog must also be the very object that
        // the member points to.
        for (const char *nome : {"meLog", "buOk", "buAnnulla", "buSalvaLog"})
            QVERIFY2(w.findChild<QWidget *>(nome), nome);
        QCOMPARE(w.findChild<QPlainTextEdit *>("meLog"), w.meLog);
        QVERIFY(w.meLog->isReadOnly());
        QCOMPARE(w.meLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(w.meLog->font().bold());
        QCOMPARE(w.meLog->palette().color(QPalette::Text), QColor(Qt::blue));
        // An entry with CR LF shows as two lines.
        QCOMPARE(w.meLog->toPlainText(), "Comunicazioni SIDI 1.0.0\n\nFLUSSO: 008TB_ALU_ALUNNI\n"
                                         "  - Campo obbligatorio mancante: Sesso\n        IDAlunno: ABCDE101\n\n"
                                             + kSeparatore);
        // The & in each label marks that button's keyboard letter.
        QCOMPARE(w.buOk->text(), QString("&Continua ugualmente"));
        QCOMPARE(w.buAnnulla->text(), QString("&Annulla"));
        QCOMPARE(w.buSalvaLog->text(), QString("&Salva LOG"));
        QCOMPARE(w.ListaLog(), kRighe);
    }

    void logWindowResult_data()
    {
        QTest::addColumn<QString>("azione");
        QTest::addColumn<bool>("continua");
        QTest::newRow("continue") << "buOk" << true;
        QTest::newRow("cancel") << "buAnnulla" << false;
        // The window's close box counts as a cancel, exactly like Annulla.
        QTest::newRow("close box") << "close" << false;
    }

    void logWindowResult()
    {
        QFETCH(QString, azione);
        QFETCH(bool, continua);
        TQxScriptedInteraction interazione;
        quandoAperta<TfmDatiNonImportati>([azione](TfmDatiNonImportati *w) {
            // Why it opened stands in the window itself, not in an error before it.
            QVERIFY(w->laMessaggio->isVisible());
            QVERIFY(w->laMessaggio->text().startsWith(QStringLiteral("Esportazione non conclusa correttamente:")));
            // The message reaches Ask with "\r\r\n" in it, yet the label must hold no CR at all.
            QVERIFY(!w->laMessaggio->text().contains(QLatin1Char('\r')));
            if (azione == "close")
                w->close();
            else
                w->findChild<QPushButton *>(azione)->click();
        });
        QVariantMap dettagli = dettagliLog();
        dettagli.insert(QStringLiteral("Messaggio"),
                        QStringLiteral("Esportazione non conclusa correttamente: \r\r\n Alcuni campi obbligatori"));
        // Ask returns a bool wrapped in a QVariant, and it is true only for buOk.
        QCOMPARE(TfmDatiNonImportati::Ask(interazione, nullptr, dettagli), QVariant(continua));
        // Without a save, the window puts no question of its own to the interaction.
        QVERIFY(interazione.AskedQuestions().isEmpty());
    }

    void saveLog_data()
    {
        QTest::addColumn<QString>("cartella"); // relative to a new temporary folder; "" cancels
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("saved") << "log" << "TevoExport.log salvato in %1" << "Informazione";
        QTest::newRow("browser cancelled") << "" << "" << "";
        // Only "log" is created, so "manca" does not exist, the write fails, and an Errore message
        // names the path it tried.
        QTest::newRow("folder not writable") << "manca" << "Impossibile scrivere il file %1/TevoExport.Log: " << "Errore";
    }

    void saveLog()
    {
        QFETCH(QString, cartella);
        QFETCH(QString, messaggio);
        QFETCH(QString, tipo);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("log");
        // An empty answer to "folder" stands for a folder browser that was cancelled.
        const QString percorso = cartella.isEmpty() ? QString() : dir.filePath(cartella);
        TQxScriptedInteraction interazione;
        interazione.Answer("folder", percorso);
        bool apertaDopo = false;
        quandoAperta<TfmDatiNonImportati>([&apertaDopo](TfmDatiNonImportati *w) {
            w->buSalvaLog->click();
            // Saving must leave the window open; this is read right after the click, before buOk
            // closes it.
            apertaDopo = w->isVisible();
            QCOMPARE(w->ListaLog(), kRighe);
            w->buOk->click();
        });
        // Every row ends with Continua, so Ask returns true whatever the save did.
        QCOMPARE(TfmDatiNonImportati::Ask(interazione, nullptr, dettagliLog()), QVariant(true));
        QVERIFY(apertaDopo);

        const auto &domande = interazione.AskedQuestions();
        QCOMPARE(domande.first().Question, QString("folder"));
        QCOMPARE(domande.first().Text, QString("Selezionare la cartella dove salvare il file di LOG"));
        if (messaggio.isEmpty()) {
            QCOMPARE(domande.size(), 1);
        } else {
            QCOMPARE(domande.size(), 2);
            QCOMPARE(domande.at(1).Question, QString("message"));
            // Only the start of the message is compared, because in the error row the system's
            // reason follows the ": ".
            QVERIFY2(domande.at(1).Text.startsWith(messaggio.arg(percorso)), qPrintable(domande.at(1).Text));
            QCOMPARE(domande.at(1).Details.value("type").toString(), tipo);
        }
        QStringList scritti;
        // The whole temporary folder is searched recursively, so a file written anywhere in it,
        // not only in the chosen folder, is caught.
        for (QDirIterator it(dir.path(), {"TevoExport.Log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            scritti << it.next();
        if (cartella != "log") {
            QCOMPARE(scritti, QStringList());
            return;
        }
        QCOMPARE(scritti, QStringList({dir.filePath("log/TevoExport.Log")}));
        QFile file(scritti.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // On disk each entry is followed by CR LF; the fourth already ends with one, so it closes
        // with two, and the separator gets its own CR LF at the end.
        QCOMPARE(file.readAll(), QByteArray("Comunicazioni SIDI 1.0.0\r\n\r\nFLUSSO: 008TB_ALU_ALUNNI\r\n"
                                            "  - Campo obbligatorio mancante: Sesso\r\n"
                                            "        IDAlunno: ABCDE101\r\n\r\n")
                                     + kSeparatore.toLatin1() + "\r\n");
    }

    // MostraFrequenze must switch to the attendance page even when the outcome page was current,
    // and the tab bar stays hidden, so only that page can be seen.
    void summaryShowsAttendance()
    {
        TfmDokRiepilogo w;
        QCOMPARE(w.windowTitle(), QString("Riepilogo"));
        w.pcRiepilogo->setCurrentWidget(w.tsRiepScrutini);
        w.MostraFrequenze(frequenze());
        QCOMPARE(w.pcRiepilogo->currentWidget(), w.tsRiepFreq);
        QVERIFY(w.pcRiepilogo->tabBar()->isHidden());
        QCOMPARE(w.pcRiepilogo->count(), 2);

        // Labels are looked up by name as laF, laR, laT and laExp followed by the year, 1 to 6.
        const auto testo = [&w](const QString &nome) { return w.findChild<QLabel *>(nome)->text(); };
        const auto colore = [&w](int n) {
            return w.findChild<QLabel *>(QString("laExp%1").arg(n))->palette().color(QPalette::WindowText);
        };
        const TDokFrequenze f = frequenze();
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(testo(QString("laF%1").arg(n)), QString::number(f.DiAnno(n).Frequentanti));
            QCOMPARE(testo(QString("laR%1").arg(n)), QString::number(f.DiAnno(n).Ritirati));
            QCOMPARE(testo(QString("laT%1").arg(n)), QString::number(f.DiAnno(n).Trasferiti));
            QCOMPARE(testo(QString("laExp%1").arg(n)), QString::number(f.DiAnno(n).Esportati));
        }
        QCOMPARE(w.laF1, w.findChild<QLabel *>("laF1"));
        QCOMPARE(w.laExp6, w.findChild<QLabel *>("laExp6"));
        // Only the exported labels are coloured: green when Esportati equals Frequentanti +
        // Ritirati + Trasferiti, red otherwise.
        const QColor verde(0, 128, 0), rosso(255, 0, 0);
        QCOMPARE(colore(1), verde);
        QCOMPARE(colore(2), rosso); // one more than the sum
        QCOMPARE(colore(3), rosso); // one less
        QCOMPARE(colore(6), verde); // nothing on either side

        // The headings are searched among every label on the page, so neither their order nor
        // their placement is checked.
        QStringList intestazioni;
        for (QLabel *l : w.tsRiepFreq->findChildren<QLabel *>())
            intestazioni << l->text();
        for (const char *c : {"Frequentanti", "Ritirati", "Trasferiti", "Esportati"})
            QVERIFY2(intestazioni.contains(c), c);

        // The outcome page is there for the year-end exports, still empty.
        QCOMPARE(w.findChild<QTableWidget *>("sgTotali"), w.sgTotali);
        QCOMPARE(w.findChild<QTableWidget *>("sgDettEsiti"), w.sgDettEsiti);
        QCOMPARE(w.sgTotali->parentWidget(), w.tsRiepScrutini);
        QCOMPARE(w.sgDettEsiti->rowCount(), 0);
    }

    void summaryColoursFollowNewCounts()
    {
        TfmDokRiepilogo w;
        TDokFrequenze f = frequenze();
        w.MostraFrequenze(f);
        // After the second call year 1 has 20+1+2=23 against 22, so the label must turn red; a
        // colour left from the first call would fail here.
        f.DiAnno(1).Esportati = 22;
        w.MostraFrequenze(f);
        QCOMPARE(w.laExp1->text(), QString("22"));
        QCOMPARE(w.laExp1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    // The end of a check: the summary, the log and the warnings, only "&Salva
    // LOG" (the log alone) and "&Chiudi".
    void checkWindowShowsLogAndWarnings()
    {
        QTemporaryDir cartella;
        TQxScriptedInteraction interazione;
        // The "folder" answer points the save straight at the temporary folder, so the file lands
        // at its top level.
        interazione.Answer("folder", cartella.path());
        QString testo;
        quandoAperta<TfmDatiNonImportati>([&](TfmDatiNonImportati *w) {
            QCOMPARE(w->windowTitle(), QString("Verifica"));
            QVERIFY(w->buSalvaLog->isVisible() && w->buAnnulla->isVisible());
            QVERIFY(!w->buOk->isVisible());
            QCOMPARE(w->buAnnulla->text(), QString("&Chiudi"));
            QCOMPARE(w->ListaLog(), kRighe);
            testo = w->meLog->toPlainText();
            // The text is captured before saving, and both clicks run inside the same callback, so
            // nothing has to happen between them.
            w->buSalvaLog->click();
            w->buAnnulla->click();
        });
        const QVariant risposta = TfmDatiNonImportati::AskVerifica(
            interazione, nullptr,
            {{"Righe", kRighe},
             {"Riepilogo", QStringList{"002TB_ALU_ALUNNI\t11\t10\t1"}},
             {"Avvisi", QStringList{"- ROSSI MARIO (classe 1A): Codice fiscale non valido: carattere di controllo errato"}}});
        // The check window offers no continue choice, and closing it gives an invalid QVariant.
        QVERIFY(!risposta.isValid());
        // Each Riepilogo entry is tab-separated, a name then three numbers, and is shown as "
        // name: a, b, c".
        QVERIFY2(testo.contains("  002TB_ALU_ALUNNI: 11, 10, 1\n"), qPrintable(testo));
        // The log comes first, then the Avvisi heading, and the warnings close the text.
        QVERIFY(testo.indexOf("FLUSSO: 008TB_ALU_ALUNNI") < testo.indexOf("\nAvvisi\n"));
        QVERIFY(testo.endsWith("Avvisi\n- ROSSI MARIO (classe 1A): Codice fiscale non valido: carattere di controllo "
                               "errato"));
        QFile log(cartella.filePath("TevoExport.Log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Only the log lines are saved, joined by CR LF with one at the end; the summary and the
        // warnings are left out of the file.
        QCOMPARE(log.readAll(), (kRighe.join("\r\n") + "\r\n").toUtf8());
    }

    // With TQxWidgetInteraction and Registra each question id opens a real window, so every Ask
    // here goes through that mapping rather than through the window classes directly.
    void registeredQuestions()
    {
        TQxWidgetInteraction interazione;
        TDokFinestre::Registra(interazione);

        quandoAperta<TfmDatiNonImportati>([](TfmDatiNonImportati *w) {
            QCOMPARE(w->ListaLog(), kRighe);
            w->buOk->click();
        });
        QCOMPARE(interazione.Ask(TDokDomande::kDatiNonImportati, dettagliLog()), QVariant(true));
        quandoAperta<TfmDatiNonImportati>([](TfmDatiNonImportati *w) { w->buAnnulla->click(); });
        QCOMPARE(interazione.Ask(TDokDomande::kDatiNonImportati, dettagliLog()), QVariant(false));
        quandoAperta<TfmDatiNonImportati>([](TfmDatiNonImportati *w) {
            QCOMPARE(w->windowTitle(), QString("Verifica"));
            w->buAnnulla->click();
        });
        // Only the window's title is checked, not the result of kVerifica.
        interazione.Ask(TDokDomande::kVerifica, dettagliLog());

        QString esportati2;
        quandoAperta<TfmDokRiepilogo>([&esportati2](TfmDokRiepilogo *w) {
            esportati2 = w->laExp2->text();
            QCOMPARE(w->pcRiepilogo->currentWidget(), w->tsRiepFreq);
            QVERIFY(!w->buConfronta->isVisible()); // nothing sent before
            w->buOk->click();
        });
        // Dettagli packs the frequencies with the year label and the school code; laExp2 reading
        // "19" shows that year 2's exported count survives the trip.
        interazione.Ask(TDokDomande::kRiepilogoFrequenze, frequenze().Dettagli("2016/2017", "XXIC00000X"));
        QCOMPARE(esportati2, QString("19"));

        // Sent before: the summary offers the comparison, in its own window.
        QVariantMap conConfronto = frequenze().Dettagli("2016/2017", "XXIC00000X");
        conConfronto.insert("Confronto", QVariantMap{{"Titolo", "Ultimo invio (A.zip) → questo invio"},
                                                     {"Righe", QVariantList{QStringList{"003TB_ALU_SIT", "ROSSI MARIO",
                                                                                        "1 B", "modificato", "Sezione",
                                                                                        "A", "B"}}},
                                                     {"Conteggi", QStringList{"003TB_ALU_SIT: 0 nuovi, 0 tolti, 1 modificati"}}});
        QList<QStringList> righe;
        quandoAperta<TfmDokRiepilogo>([&righe](TfmDokRiepilogo *w) {
            QVERIFY(w->buConfronta->isVisible());
            // Queued before the click, because the click opens the comparison modally and blocks
            // until it closes; buOk then closes the summary itself.
            quandoAperta<TfmDokConfronto>([&righe](TfmDokConfronto *c) {
                righe = c->RigheVisibili();
                c->buChiudi->click();
            });
            w->buConfronta->click();
            w->buOk->click();
        });
        interazione.Ask(TDokDomande::kRiepilogoFrequenze, conConfronto);
        // The single row given in "Righe" must come back through RigheVisibili with all seven
        // cells unchanged.
        QCOMPARE(righe, (QList<QStringList>{{"003TB_ALU_SIT", "ROSSI MARIO", "1 B", "modificato", "Sezione", "A", "B"}}));
    }
};

// QTEST_MAIN supplies the QApplication that the windows need.
QTEST_MAIN(TestDokWindows)
#include "test_dok_windows.moc"
