// One press of "&Esporta" for the infanzia kind on the fixture school, driven
// by the scripted interaction: the archive and its files byte for byte, and the
// ways a run ends without one.
#include "TDokDomande.h"
#include "TDokDriver.h"
#include "TQxScriptedInteraction.h"
#include "TZip.h"
#include "../BasiDiProva.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QMap>
#include <QTest>

namespace {

const QString kYear = QStringLiteral("2016/2017");

// Always answers "MATERNA"; the whole run then finds "AA" stored for the site.
QVariantMap tipoScuola(bool ok)
{
    return {{QStringLiteral("Ok"), ok}, {QStringLiteral("Tipo"), QStringLiteral("MATERNA")}};
}

} // namespace

class TestDriverInfanzia : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir because members initialise in declaration order, so m_dir.path()
    // already exists when the fixture builder gets it.
    BasiDiProva m_basi{m_dir.path()};
    QSqlDatabase m_conn;

    // A fixture database, then Altro (SQL statements).
    QSqlDatabase database(const QString &Altro = QString()) { return m_basi.Nuova(QStringLiteral("infanzia"), Altro); }

    // Kind 1 by default; takes the text of the kind-1 site entry for "2016" whose IdSede is 5, the
    // last one if several match, and the IdAnno of the entry whose text equals kYear.
    static TDokDriver::Richiesta richiesta(TDokDriver &d, int tipo = 1)
    {
        TDokDriver::Richiesta r;
        r.Tipo = tipo;
        r.AnnoScolastico = kYear;
        for (const TDokVoceSede &s : d.CaricaSedi(QStringLiteral("2016"), 1))
            if (s.IdSede == 5)
                r.VoceSede = s.Testo;
        for (const TQxEnumItem &a : d.CaricaAnni())
            if (a.Text == kYear)
                r.IdAnno = a.Id;
        return r;
    }

    static QStringList fileDiLavoro(const TDokDriver &d) { return QDir(d.CartellaFlussi).entryList(QDir::Files); }

private slots:
    // The shared fixture has no extra SQL; tests that alter data build their own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_conn = database();
        QVERIFY(m_conn.isOpen());
    }

    // Kind 1 lists only the pre-primary sites; the others never.
    void siteList()
    {
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        QStringList infanzia;
        for (const TDokVoceSede &s : d.CaricaSedi(QStringLiteral("2016"), 1))
            infanzia << s.Testo;
        // Sorted because the listing order is not under test.
        infanzia.sort();
        QCOMPARE(infanzia, (QStringList{"XXAA00000X - PLESSO GIRASOLE", "XXAA00000X - SCUOLA DELL'INFANZIA GIROTONDO"}));
        // The fixture has no kind-0 site for 2016.
        QVERIFY(d.CaricaSedi(QStringLiteral("2016"), 0).isEmpty());
    }

    // No "Fase A" row is needed, no summary is shown, and the archive holds the
    // descriptor and the six files as written by hand.
    void wholeRunWritesTheArchive()
    {
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        // Moving the working folder into the test's temporary folder lets fileDiLavoro check a
        // known place.
        d.CartellaFlussi = m_dir.filePath(QStringLiteral("flussi"));
        QStringList stati;
        QString stato;
        QMap<QString, int> totali; // the window's "n di N": each of the six steps counts its rows
        d.Contesto.MostraStato = [&](const QString &s, int n) {
            if (n == TDokContesto::kNuovoStato)
                stati << (stato = s);
        };
        // MostraTotale carries no step name, so its total is filed under the step last announced
        // through MostraStato.
        d.Contesto.MostraTotale = [&](int n) { totali[stato] = n; };
        d.Adesso = [] { return QDateTime(QDate(2016, 9, 30), QTime(12, 30)); };
        // Site choice 5 matches the IdSede richiesta picks.
        io.Answer(QString::fromLatin1(TDokDomande::kSceltaSede), 5);
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(true));
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
        // No attendance-summary answer is queued; with zero pending answers at the end, this kind
        // never asks it.
        io.Answer(QStringLiteral("folder"), uscita.path());

        const QString archivio = d.Esporta(richiesta(d));
        const QString nome = QStringLiteral("AVVIOSCUOLAINFANZIA_XXAA00000X_201609301230.zip");
        QCOMPARE(archivio, QDir(uscita.path()).filePath(nome));
        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(stati, (QStringList{"CONTROLLO SEZIONI", "RICHIESTA CODICE PRENOTAZIONE", "001TB_USR_AS",
                                     "004TB_USR_USER", "005TB_USR_SEDI", "006TB_ALU_SEZ_ANAG", "007TB_ALU_ALUNNI",
                                     "008TB_ALU_SIT", "CREAZIONE FILE IN CORSO", "ESPORTAZIONE CONCLUSA"}));
        // QMap sorts its keys, and the numeric prefixes make sorted order match run order; the
        // checks and the booking request report no total.
        QCOMPARE(totali.keys(), (QStringList{"001TB_USR_AS", "004TB_USR_USER", "005TB_USR_SEDI", "006TB_ALU_SEZ_ANAG",
                                             "007TB_ALU_ALUNNI", "008TB_ALU_SIT"}));
        QCOMPARE(totali.value(QStringLiteral("007TB_ALU_ALUNNI")), d.Anagrafe.cdsAluInf.recordCount());
        QCOMPARE(totali.value(QStringLiteral("008TB_ALU_SIT")), d.Anagrafe.cdsCurrInf.recordCount());

        const QString radice = QStringLiteral("XXAA00000XABCDE1005201600FINORV20160401201609301230");
        const QStringList voci{"##" + radice + ".DAT",
                               radice + "001TB_USR_AS.TXT",
                               radice + "004TB_USR_USER.TXT",
                               radice + "005TB_USR_SEDI.TXT",
                               radice + "006TB_ALU_SEZ_ANAG.TXT",
                               radice + "007TB_ALU_ALUNNI.TXT",
                               radice + "008TB_ALU_SIT.TXT"};
        QCOMPARE(TZip::Entries(archivio), voci);
        for (const QString &v : voci) {
            const QByteArray fatto = TZip::Read(archivio, v);
            // Expected files sit in the cases folder under infanzia/expected with the same entry
            // names.
            const QByteArray voluto = leggi(cartellaCasi() + QStringLiteral("infanzia/expected/") + v);
            // Sizes are compared first, then the righe of both, for a readable difference.
            QCOMPARE(fatto.size(), voluto.size());
            QCOMPARE(righe(fatto), righe(voluto));
        }
        QVERIFY(fileDiLavoro(d).isEmpty());

        // The log window says why it opened (no error before it, the run went on);
        // its blocks are the infanzia ones.
        const QStringList messaggi = io.Messages();
        // No message anywhere reports an unfinished run.
        QVERIFY(!messaggi.join(QLatin1Char('|')).contains(QStringLiteral("non conclusa correttamente")));
        QVERIFY(messaggi.last().startsWith(QStringLiteral("Esportazione conclusa correttamente. \r\nIl file: ") + nome));
        QStringList log;
        // Keeps the "Righe" of the last rejected-records question asked.
        for (const auto &q : io.AskedQuestions())
            if (q.Question == QLatin1String(TDokDomande::kDatiNonImportati))
                log = q.Details.value(QStringLiteral("Righe")).toStringList();
        QVERIFY(log.size() > 3);
        // The log opens with the driver's Intestazione, and its third line names
        // 006TB_ALU_SEZ_ANAG as the first block.
        QCOMPARE(log.at(0), d.Intestazione);
        for (const auto &q : io.AskedQuestions())
            if (q.Question == QLatin1String(TDokDomande::kDatiNonImportati))
                QCOMPARE(q.Details.value(QStringLiteral("Messaggio")).toString(), TDokDriver::MessaggioScarti());
        QCOMPARE(log.at(2), QStringLiteral("FLUSSO: 006TB_ALU_SEZ_ANAG"));
        QVERIFY(log.contains(QStringLiteral("FLUSSO: 008TB_ALU_SIT")));

        // The confirmed school type is stored with the site.
        QSqlQuery q(m_conn);
        QVERIFY(q.exec(QStringLiteral("SELECT SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO WHERE SSCODMECC = 'XXAA00000X'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("AA"));
    }

    void cancelAtTheLog()
    {
        // Refusing the rejected-records window cancels before the folder question, which is why no
        // "folder" answer is queued.
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        d.CartellaFlussi = m_dir.filePath(QStringLiteral("flussi"));
        io.Answer(QString::fromLatin1(TDokDomande::kSceltaSede), 5);
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(true));
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), false);
        QCOMPARE(d.Esporta(richiesta(d)), QString());
        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(io.Messages().last(), QStringLiteral("Esportazione annullata."));
        QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("ESPORTAZIONE ANNULLATA"));
        QVERIFY(fileDiLavoro(d).isEmpty());
    }

    // An error of the site builder, or of the section check before it, ends the
    // run: no archive, no working file.
    void builderErrorLeavesNothing_data()
    {
        // Each row's SQL goes into a fresh fixture, and inizio is the expected start of the error
        // text.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("inizio");
        QTest::newRow("sede senza comune") << "UPDATE TSEDINF_SEDEINFO SET ICOMCAPID = NULL WHERE ISEDID = 40;"
                                << "Nelle informazioni sulla sede mancano dei dati obbligatori.";
        // Giving class 4 the same section values as another class makes the sections non-unique
        // within the site.
        QTest::newRow("sezioni doppie")
            << "UPDATE TCLS_CLASSI SET ISEZID = 1, IACSID = 1 WHERE ICLSID = 4;"
            << "Ci sono classi con sezioni non univoche nella stessa sede: ";
    }
    void builderErrorLeavesNothing()
    {
        QFETCH(QString, sql);
        QFETCH(QString, inizio);
        // A fresh database per row keeps the shared m_conn fixture unchanged.
        QSqlDatabase db = database(sql);
        TQxScriptedInteraction io;
        TDokDriver d(db, io);
        d.CartellaFlussi = m_dir.filePath(QStringLiteral("flussi"));
        io.Answer(QString::fromLatin1(TDokDomande::kSceltaSede), 5);
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(true));
        // try/catch rather than QVERIFY_THROWS_EXCEPTION, so the error text can be checked.
        try {
            d.Esporta(richiesta(d));
            // Reached only when Esporta returns normally.
            QFAIL("the run went on");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(inizio), e.what());
        }
        // The failed run must leave the working folder without files, as a successful one does.
        QVERIFY(fileDiLavoro(d).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDriverInfanzia)
#include "test_driver_infanzia.moc"
