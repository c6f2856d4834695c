// The main window on the offscreen platform: its items, the kind filter of the
// site list, the hidden option, the default year and one whole export.
#include "../../suite/ConnessioneDiProva.h"
#include "DemoData.h"
#include "DokSidiLogin.h"
#include "TDokDomande.h"
#include "TQxScriptedInteraction.h"
#include "TQxParam.h"
#include "TQxSQLConnection.h"
#include "TfmDokLogin.h"
#include "SidiConfig.h"
#include "SidiSimulator.h"
#include "TfmDokMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The scripted answers, and a look at the window when a notice shows.
class ConMessaggi : public TQxScriptedInteraction
{
public:
    std::function<void(const QString &)> AlMessaggio;
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        if (AlMessaggio)
            AlMessaggio(text);
        return TQxScriptedInteraction::MessageDlg(text, type, buttons);
    }
};

class TestDokMain : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

    std::unique_ptr<TQxSQLConnection> connessione(TQxScriptedInteraction &io) { return ConnessioneDiProva(io, m_db); }

    // The window shown on a day of the demo's school year.
    static bool mostra(TfmDokMain &w)
    {
        w.Oggi = [] { return QDate(2016, 10, 3); };
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }

    // The kind, then the one site whose entry starts with the code.
    static bool scegli(TfmDokMain &w, int tipo, const QString &codice)
    {
        w.SelezionaTipo(tipo);
        const QList<QListWidgetItem *> sede = w.lbListSedi->findItems(codice, Qt::MatchStartsWith);
        if (sede.size() != 1)
            return false;
        w.lbListSedi->setCurrentItem(sede.first());
        return true;
    }

    // The operator's answers to a start-of-year export after the school type:
    // go on past the rejected records, close the summary, the archive's folder.
    static void rispondiDopoIlTipo(TQxScriptedInteraction &io, const QString &cartella)
    {
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
        io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), QVariant());
        io.Answer(QStringLiteral("folder"), cartella);
    }

    static QVariantMap tipoMedia(bool ok = true)
    {
        return QVariantMap{{QStringLiteral("Ok"), ok}, {QStringLiteral("Tipo"), QStringLiteral("MEDIA")}};
    }

    // The booking code stored for the site in the demo's school year 2016/2017.
    static QString codiceRegistrato(TQxSQLConnection &conn)
    {
        QSqlQuery q(conn.Connection());
        q.prepare(QStringLiteral("SELECT SSCODPRENOTAZIONE FROM TSCOD_CODICETEVO WHERE SSCODMECC = 'XXIC00000X' AND "
                                 "IANSID = 2"));
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<nessuna riga>");
    }

    static QStringList voci(const QListWidget *l)
    {
        QStringList v;
        for (int i = 0; i < l->count(); ++i)
            v << l->item(i)->text().left(10);
        v.sort();
        return v;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        schooldb::createDemoDatabase(m_db, {60, 11});
    }

    void itemsAndKindFilter()
    {
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));

        QCOMPARE(w.windowTitle(), QStringLiteral(" Comunicazioni SIDI"));
        QCOMPARE(w.cbAns->currentText(), QStringLiteral("2016/2017"));
        QCOMPARE(w.cbAns->currentData().toInt(), 2);
        QCOMPARE(w.rgSceltaExp->title(), QStringLiteral("Tipo di esportazione"));
        QStringList tipi;
        for (QAbstractButton *b : w.rgSceltaExpItems->buttons())
            tipi << b->text();
        // The kinds' texts, each with its letter.
        QCOMPARE(tipi, (QStringList{"Avvio anno sco&lastico", "Infan&zia - Avvio anno scolastico",
                                    "Sc&rutini Analitici I e II Grado (1,2,3,4)",
                                    "Esi&ti Finali qualifiche Professionali IeFP(1,2 Q3, 1,2,3 Q4)"}));
        QCOMPARE(w.TipoScelto(), -1);
        QCOMPARE(w.buOk->text(), QStringLiteral("&Esporta"));
        QCOMPARE(w.buCancel->text(), QStringLiteral("&Chiudi"));
        QCOMPARE(w.lbVersion->text(), QStringLiteral("Versione: " SIDILINK_VERSION));
        QVERIFY(!w.chkParamInd->isVisible());
        QVERIFY(!w.cbSes->isVisible());
        QVERIFY(w.chkFreq->isChecked() && w.chkRitirati->isChecked() && w.chkTrasferiti->isChecked());

        // No kind chosen: every site of the year.
        QCOMPARE(voci(w.lbListSedi),
                 (QStringList{"XXAA00000X", "XXIC00000X", "XXIS00000X", "XXIS00000X"}));
        w.SelezionaTipo(1);
        QCOMPARE(voci(w.lbListSedi), QStringList{"XXAA00000X"});
        w.SelezionaTipo(0);
        QCOMPARE(voci(w.lbListSedi), (QStringList{"XXIC00000X", "XXIS00000X", "XXIS00000X"}));
        w.SelezionaTipo(2);
        QVERIFY(w.cbSes->isVisible());
        QCOMPARE(w.lbListSedi->count(), 4);

    }

    // "&Esporta", "&Verifica" and "&Storico" stay off until a kind and a site
    // are chosen (the scrutini also need a session of the site to run); a new
    // kind or year drops the site, and the buttons go off again.
    void buttonsNeedKindAndSite_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("sede");
        QTest::addColumn<QString>("poi"); // "", "tipo": another kind, "anno": another year
        QTest::addColumn<bool>("avvio");
        QTest::addColumn<bool>("storico");
        QTest::newRow("nulla") << -1 << "" << "" << false << false;
        QTest::newRow("sede senza tipo") << -1 << "XXIC00000X" << "" << false << false;
        QTest::newRow("tipo senza sede") << 0 << "" << "" << false << false;
        QTest::newRow("tipo e sede") << 0 << "XXIC00000X" << "" << true << true;
        QTest::newRow("infanzia") << 1 << "XXAA00000X" << "" << true << true;
        QTest::newRow("scrutini, sede senza sessione") << 2 << "XXAA00000X" << "" << false << true;
        QTest::newRow("altro tipo") << 0 << "XXIC00000X" << "tipo" << false << false;
        QTest::newRow("altro anno") << 0 << "XXIC00000X" << "anno" << false << false;
    }
    void buttonsNeedKindAndSite()
    {
        QFETCH(int, tipo);
        QFETCH(QString, sede);
        QFETCH(QString, poi);
        QFETCH(bool, avvio);
        QFETCH(bool, storico);
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        const auto spenti = [&w] { return !w.buOk->isEnabled() && !w.buVerifica->isEnabled() && !w.buStorico->isEnabled(); };
        QVERIFY(spenti());
        if (tipo >= 0)
            w.SelezionaTipo(tipo);
        if (!sede.isEmpty()) {
            // Chosen with the mouse, as the operator does.
            const QList<QListWidgetItem *> voci = w.lbListSedi->findItems(sede, Qt::MatchStartsWith);
            QVERIFY(!voci.isEmpty());
            QTest::mouseClick(w.lbListSedi->viewport(), Qt::LeftButton, {},
                              w.lbListSedi->visualItemRect(voci.first()).center());
            QVERIFY(voci.first()->isSelected());
        }
        if (poi == QLatin1String("tipo")) {
            w.SelezionaTipo(3);
        } else if (poi == QLatin1String("anno")) {
            const int altro = w.cbAns->findText(QStringLiteral("2015/2016"));
            QVERIFY(altro >= 0);
            w.cbAns->setCurrentIndex(altro);
            emit w.cbAns->activated(altro); // as a choice from the list
            QVERIFY(w.lbListSedi->selectedItems().isEmpty());
        }
        QCOMPARE(w.buOk->isEnabled(), avvio);
        QCOMPARE(w.buVerifica->isEnabled(), avvio);
        QCOMPARE(w.buStorico->isEnabled(), storico);
    }

    void defaultYear_data()
    {
        QTest::addColumn<QDate>("oggi");
        QTest::addColumn<QString>("anno");
        QTest::addColumn<int>("sedi");
        QTest::newRow("31 agosto 2017") << QDate(2017, 8, 31) << "2016/2017" << 4;
        QTest::newRow("1 settembre 2016") << QDate(2016, 9, 1) << "2016/2017" << 4;
        // 2017/2018 is not in the list: the box stays empty, the sites are those
        // of the default start year (none).
        QTest::newRow("1 settembre 2017") << QDate(2017, 9, 1) << "" << 0;
        QTest::newRow("31 agosto 2016") << QDate(2016, 8, 31) << "2015/2016" << 1;
    }
    void defaultYear()
    {
        QFETCH(QDate, oggi);
        QFETCH(QString, anno);
        QFETCH(int, sedi);
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        w.Oggi = [oggi] { return oggi; };
        w.show();
        QCOMPARE(w.cbAns->currentText(), anno);
        QCOMPARE(w.lbListSedi->count() > 0, sedi > 0);
    }

    void hiddenOptionWritesTheParameterTable()
    {
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto valore = [&conn]() -> QVariant {
            QSqlQuery q(conn->Connection());
            q.exec(QStringLiteral("SELECT IPRMVAL FROM TPRM_PARAM WHERE IPRMID = 4100 AND SPRMPROG = 'kbd' "
                                  "AND SPRMCOD = 'bUseIdSidiInd'"));
            return q.next() ? q.value(0) : QVariant();
        };
        QVERIFY(!valore().isValid());

        // The shortcut works with the focus in the site list too.
        w.lbListSedi->setFocus();
        QTest::keyClick(w.lbListSedi, Qt::Key_F8, Qt::ControlModifier);
        QVERIFY(!w.chkParamInd->isVisible());
        QTest::keyClick(w.lbListSedi, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.chkParamInd->isVisible());

        w.chkParamInd->click(); // as a click on its text or box
        QCOMPARE(valore().toInt(), 1);
        QVERIFY(w.chkParamInd->isChecked());
        w.chkParamInd->click(); // as a click on its text or box
        QCOMPARE(valore().toInt(), 0);
        QVERIFY(!w.chkParamInd->isChecked());
    }

    void notesOpenTheDocumentOfTheMainDirectory()
    {
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        w.show();
        TQxParam::SetMainDir(m_dir.filePath(QStringLiteral("suite")));
        QTest::mouseClick(w.buNote, Qt::LeftButton);
        TQxParam::SetMainDir(QString());
        QCOMPARE(w.buNote->text(), QStringLiteral("&Note sull'aggiornamento"));
        const auto &chieste = io.AskedQuestions();
        QCOMPARE(chieste.last().Question, QStringLiteral("document"));
        QCOMPARE(QDir::cleanPath(chieste.last().Text),
                 m_dir.filePath(QStringLiteral("suite/Doc/Tevo/tevo_notizie.pdf")));
    }

    void wholeExportThroughTheWindow()
    {
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X")));

        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoMedia());
        rispondiDopoIlTipo(io, uscita.path());
        QTest::mouseClick(w.buOk, Qt::LeftButton);

        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE CONCLUSA"));
        const QStringList archivi = QDir(uscita.path()).entryList({QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_*.zip")});
        QCOMPARE(archivi.size(), 1);

        // Sent again: the summary, the last window before the archive is saved,
        // offers the files about to be packed against the send above; the data
        // did not change, so neither did a record.
        QTemporaryDir ancora;
        QVariantMap confronto;
        bool giaSalvato = true;
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoMedia());
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
        io.AnswerWith(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), [&](const QVariantMap &d) {
            confronto = d.value(QStringLiteral("Confronto")).toMap();
            giaSalvato = !QDir(ancora.path()).isEmpty();
            return QVariant();
        });
        io.Answer(QStringLiteral("folder"), ancora.path());
        QTest::mouseClick(w.buOk, Qt::LeftButton);

        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE CONCLUSA"));
        QVERIFY(!giaSalvato);
        QVERIFY2(confronto.value(QStringLiteral("Titolo")).toString().startsWith(QStringLiteral("Ultimo invio (NUOVOAVVIOSCUOLA_XXIC00000X_")),
                 qPrintable(confronto.value(QStringLiteral("Errore")).toString()));
        QVERIFY(confronto.value(QStringLiteral("Titolo")).toString().endsWith(QStringLiteral("→ questo invio")));
        QCOMPARE(confronto.value(QStringLiteral("Conteggi")).toStringList(),
                 (QStringList{"001TB_USR_USER: 0 nuovi, 0 tolti, 0 modificati",
                              "002TB_ALU_ALUNNI: 0 nuovi, 0 tolti, 0 modificati",
                              "003TB_ALU_SIT: 0 nuovi, 0 tolti, 0 modificati"}));
        QVERIFY(confronto.value(QStringLiteral("Righe")).toList().isEmpty());
        QCOMPARE(QDir(ancora.path()).entryList({QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_*.zip")}).size(), 1);
    }

    // A forced booking request cancelled at the real SIDI login: the site's
    // files are skipped and the stored code stays for the next export.
    void cancelledForcedBookingKeepsTheStoredCode()
    {
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X")));
        QCOMPARE(codiceRegistrato(*conn), QStringLiteral("ABCDE"));
        w.chkForzcodPren->setChecked(true);

        bool finestra = false;
        io.AnswerWith(QString::fromLatin1(DokSidiLogin::kQuestion), [&](const QVariantMap &d) {
            QTimer::singleShot(0, [&] {
                auto *login = qobject_cast<TfmDokLogin *>(QApplication::activeModalWidget());
                finestra = login != nullptr;
                if (login)
                    QTest::mouseClick(login->buCancel, Qt::LeftButton);
            });
            return TfmDokLogin::Ask(&w, d);
        });
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoMedia());
        rispondiDopoIlTipo(io, uscita.path());
        QTest::mouseClick(w.buOk, Qt::LeftButton);

        QVERIFY(finestra);
        // The operator's cancel: said as one, and the status is not left at the request.
        QCOMPARE(io.Messages(), QStringList{"Esportazione annullata."});
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE ANNULLATA"));
        QCOMPARE(codiceRegistrato(*conn), QStringLiteral("ABCDE"));
        QVERIFY(QDir(uscita.path()).isEmpty());
    }

    // "&Interrompi" while SIDI is slow to give the booking code: the operator's
    // cancel, not an error of the call; the stored code stays.
    void stopDuringTheSidiCall()
    {
        QTemporaryDir certificati;
        sidisim::SimFixture fixture;
        fixture.users.insert(QStringLiteral("segreteria"), QStringLiteral("Pw.2016"));
        fixture.bookingCodes.insert(QStringLiteral("XXIC00000X"), QStringLiteral("K7Q2M"));
        sidisim::SidiSimulator sim(fixture);
        sidisim::SidiSimulator::Options opzioni;
        opzioni.https = true;
        opzioni.certDir = certificati.path();
        sim.start(opzioni);
        sidi::SidiConfig::setCurrent(sim.config());
        sidisim::SimInjection lento;
        lento.kind = sidisim::SimInjection::Kind::Slow;
        lento.delayMs = 20000;
        sim.inject(lento);

        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X")));
        w.chkForzcodPren->setChecked(true);
        io.AnswerWith(QString::fromLatin1(DokSidiLogin::kQuestion), [&](const QVariantMap &) -> QVariant {
            QTimer::singleShot(500, w.buInterrompi, [&w] { QTest::mouseClick(w.buInterrompi, Qt::LeftButton); });
            return QVariantMap{{QStringLiteral("Utente"), QStringLiteral("segreteria")},
                               {QStringLiteral("Password"), QStringLiteral("Pw.2016")}};
        });
        QTest::mouseClick(w.buOk, Qt::LeftButton);

        QCOMPARE(io.Messages(), QStringList{"Esportazione annullata."});
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE ANNULLATA"));
        QCOMPARE(codiceRegistrato(*conn), QStringLiteral("ABCDE"));
        QVERIFY(!w.InCorso());
    }

    // The bar: busy while the run waits (SIDI, the checks, the operator), then
    // "n di N" through each step that walks rows.
    void progressBarShowsRowsOfTheTotal()
    {
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X")));

        bool occupata = false;
        io.AnswerWith(QString::fromLatin1(TDokDomande::kTipoScuola), [&](const QVariantMap &) -> QVariant {
            occupata = w.pbAvanzamento->isVisible() && w.pbAvanzamento->maximum() == 0
                       && !w.pbAvanzamento->isTextVisible();
            return tipoMedia();
        });
        QMap<int, int> ultimo; // total -> last value shown
        QStringList testi;
        connect(w.pbAvanzamento, &QProgressBar::valueChanged, this, [&](int v) {
            if (w.pbAvanzamento->maximum() == 0)
                return;
            QVERIFY(w.pbAvanzamento->isVisible() && w.pbAvanzamento->isTextVisible());
            ultimo[w.pbAvanzamento->maximum()] = v;
            if (const QString cartella = qEnvironmentVariable("SIDILINK_SHOTS");
                !cartella.isEmpty() && v == w.pbAvanzamento->maximum() / 2 && v > 10)
                w.grab().save(cartella + QStringLiteral("/dok-avanzamento-%1.png").arg(v));
            testi << w.pbAvanzamento->text();
        });
        rispondiDopoIlTipo(io, uscita.path());
        QTest::mouseClick(w.buOk, Qt::LeftButton);

        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE CONCLUSA"));
        QVERIFY(occupata);
        // Pupils and situations: two totals beyond a handful, each walked to its last row.
        QVERIFY(ultimo.size() >= 2);
        const int situazioni = ultimo.lastKey();
        QVERIFY(situazioni > 10);
        QCOMPARE(ultimo.value(situazioni), situazioni - 1);
        QVERIFY(testi.contains(QStringLiteral("%1 di %2").arg(situazioni - 1).arg(situazioni)));
        QVERIFY(!w.pbAvanzamento->isVisible());
    }

    // "&Verifica": right after "&Esporta", enabled with it, the same run up to
    // the validation log; nothing asked whose answer is stored, nothing written.
    void checkOnlyThroughTheWindow()
    {
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QCOMPARE(w.buVerifica->text(), QStringLiteral("&Verifica"));
        QCOMPARE(w.buOk->nextInFocusChain(), w.buVerifica);

        // A scrutini site without session disables both.
        QVERIFY(scegli(w, 2, QStringLiteral("XXAA00000X")));
        w.lbListSediClick();
        QVERIFY(!w.buOk->isEnabled());
        QVERIFY(!w.buVerifica->isEnabled());
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X")));
        QVERIFY(w.buOk->isEnabled());
        QVERIFY(w.buVerifica->isEnabled());

        const auto registrati = [&conn] {
            QSqlQuery q(conn->Connection());
            q.exec(QStringLiteral("SELECT ISCODID, SSCODMECC, SSCODPRENOTAZIONE, IANSID, SSCODTIPOSCUOLA FROM "
                                  "TSCOD_CODICETEVO ORDER BY ISCODID"));
            QStringList righe;
            while (q.next())
                righe << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString(), q.value(4).toString());
            return righe;
        };
        const QStringList prima = registrati();
        const QList<QListWidgetItem *> sede =
            w.lbListSedi->findItems(QStringLiteral("XXIC00000X"), Qt::MatchStartsWith);
        QCOMPARE(sede.size(), 1);
        w.lbListSedi->setCurrentItem(sede.first());
        io.Answer(QString::fromLatin1(TDokDomande::kVerifica), QVariant());
        QTest::mouseClick(w.buVerifica, Qt::LeftButton);

        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(w.laExp->text(), QStringLiteral("VERIFICA CONCLUSA"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Verifica: ")); // a check run is no export
        QStringList domande;
        QVariantMap verifica;
        for (const TQxScriptedInteraction::Asked &a : io.AskedQuestions()) {
            domande << a.Question;
            if (a.Question == QLatin1String(TDokDomande::kVerifica))
                verifica = a.Details;
        }
        QVERIFY2(!domande.contains(QLatin1String(TDokDomande::kTipoScuola)), qPrintable(domande.join(',')));
        QVERIFY(!domande.contains(QStringLiteral("folder")));
        const QStringList riepilogo = verifica.value(QStringLiteral("Riepilogo")).toStringList();
        QCOMPARE(riepilogo.size(), 3);
        QVERIFY(riepilogo.at(0).startsWith(QStringLiteral("001TB_USR_USER\t1\t")));
        QVERIFY(riepilogo.at(2).startsWith(QStringLiteral("003TB_ALU_SIT\t")));
        // The site was sent earlier (the export above): the check carries the
        // comparison with that send, for "Confronta con l'ultimo invio".
        const QVariantMap confronto = verifica.value(QStringLiteral("Confronto")).toMap();
        QVERIFY2(confronto.value(QStringLiteral("Titolo"))
                     .toString()
                     .startsWith(QStringLiteral("Ultimo invio (NUOVOAVVIOSCUOLA_XXIC00000X_")),
                 qPrintable(confronto.value(QStringLiteral("Errore")).toString()));
        QCOMPARE(confronto.value(QStringLiteral("Conteggi")).toStringList().size(), 3);
        QCOMPARE(registrati(), prima);
        QVERIFY(!conn->Connection().driver()->hasFeature(QSqlDriver::Transactions)
                || conn->Connection().transaction()); // the check's transaction is over
        conn->Connection().rollback();

        // The next "&Esporta" is an export again.
        QTemporaryDir uscita;
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoMedia());
        rispondiDopoIlTipo(io, uscita.path());
        QTest::mouseClick(w.buOk, Qt::LeftButton);
        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE CONCLUSA"));
    }

    // Tab follows the layout: year, notes, kind, sites, options, the buttons.
    void tabOrderFollowsTheLayout()
    {
        TQxScriptedInteraction io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X"))); // the buttons need a kind and a site
        QStringList catena;
        QWidget *p = w.cbAns;
        for (int i = 0; i < 40 && catena.size() < 10; ++i) {
            if (p->isVisible() && p->isEnabled() && (p->focusPolicy() & Qt::TabFocus)
                && !(qobject_cast<QRadioButton *>(p) && !static_cast<QRadioButton *>(p)->isChecked()))
                catena << p->objectName();
            p = p->nextInFocusChain();
        }
        QCOMPARE(catena, (QStringList{"cbAns", "buNote", "rgSceltaExp0", "lbListSedi", "chkForzcodPren", "buOk",
                                      "buVerifica", "buStorico", "buCancel", "cbAns"}));
    }

    // "&Interrompi" and the close box during a run stop it at its next step, as
    // a signal would: no archive, no working file, one notice; the close box
    // then closes the window. While the run goes the other controls are off.
    void stopDuringARun_data()
    {
        QTest::addColumn<bool>("chiudi");
        QTest::addColumn<bool>("annulla"); // the operator cancels the school type instead
        QTest::newRow("Interrompi") << false << false;
        QTest::newRow("close box") << true << false;
        QTest::newRow("Annulla") << false << true;
    }
    void stopDuringARun()
    {
        QFETCH(bool, chiudi);
        QFETCH(bool, annulla);
        QTemporaryDir uscita;
        ConMessaggi io;
        auto conn = connessione(io);
        TfmDokMain w(*conn, io);
        QVERIFY(mostra(w));
        QVERIFY(scegli(w, 0, QStringLiteral("XXIC00000X")));
        QVERIFY(!w.buInterrompi->isVisible());

        bool duranteLaCorsa = false;
        io.AnswerWith(QString::fromLatin1(TDokDomande::kTipoScuola), [&](const QVariantMap &) -> QVariant {
            duranteLaCorsa = w.InCorso() && w.buInterrompi->isVisible() && w.buInterrompi->isEnabled()
                             && !w.buOk->isEnabled() && !w.lbListSedi->isEnabled() && !w.cbAns->isEnabled();
            if (chiudi)
                w.close();
            else if (!annulla)
                QTest::mouseClick(w.buInterrompi, Qt::LeftButton);
            return tipoMedia(!annulla);
        });
        // The run is over when its notice shows: nothing left to stop.
        bool interrompiSpento = false;
        io.AlMessaggio = [&](const QString &) { interrompiSpento = !w.buInterrompi->isEnabled(); };
        QTest::mouseClick(w.buOk, Qt::LeftButton);

        QVERIFY(duranteLaCorsa);
        QVERIFY(interrompiSpento);
        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(io.Messages(), QStringList{"Esportazione annullata."});
        QCOMPARE(w.laExp->text(), QStringLiteral("ESPORTAZIONE ANNULLATA"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Esportazione: "));
        QVERIFY(QDir(uscita.path()).isEmpty());
        QVERIFY(QDir(TQxParam::TempDir() + QStringLiteral("Flussi")).entryList(QDir::Files).isEmpty());
        QVERIFY(!w.InCorso());
        QCOMPARE(w.isVisible(), !chiudi);
        QVERIFY(!w.buInterrompi->isVisible());
        QVERIFY(w.buOk->isEnabled() && w.lbListSedi->isEnabled());
        if (chiudi)
            return;
        // The status of the run goes with it: another kind starts clean.
        w.SelezionaTipo(1);
        QCOMPARE(w.laExp->text(), QString());
    }
};

QTEST_MAIN(TestDokMain)
#include "test_dok_main.moc"
