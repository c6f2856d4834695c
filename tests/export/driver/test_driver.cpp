// One press of "&Esporta" on the demo institute, driven by the scripted
// interaction: the whole road to the archive, and every way it can end without one.
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TDokDomande.h"
#include "TDokDriver.h"
#include "TQxScriptedInteraction.h"
#include "TZip.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QHash>
#include <QTest>

namespace {

// Site code the demo site's list entry starts with; voce() finds the entry by this prefix, and the
// expected archive name and the TSCOD_CODICETEVO query repeat it.
const QString kSite = QStringLiteral("XXIC00000X");
const QString kYear = QStringLiteral("2016/2017");

// Builds the reply to the school-type question: "Ok" false makes the run cancel there (see
// cancelling), and "Tipo" is the type chosen; the whole run answers "MEDIA" and then finds "MM"
// stored for the site.
QVariantMap tipoScuola(bool ok, const QString &tipo = QStringLiteral("MEDIA"))
{
    return {{QStringLiteral("Ok"), ok}, {QStringLiteral("Tipo"), tipo}};
}

} // namespace

class TestDriver : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    QSqlDatabase m_conn;

    // Lists the kind-0 sites for "2016" through a throwaway driver with its own scripted
    // interaction and returns the text of the first entry starting with kSite, or an empty string
    // when none does; initTestCase refuses to go on in that case.
    QString voce()
    {
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        for (const TDokVoceSede &s : d.CaricaSedi(QStringLiteral("2016"), 0))
            if (s.Testo.startsWith(kSite))
                return s.Testo;
        return QString();
    }

    // Builds a valid kind-0 request for the demo site; IdAnno comes from the year-list entry whose
    // text equals anno and is left untouched when no entry matches.
    TDokDriver::Richiesta richiesta(const QString &anno = kYear)
    {
        TDokDriver::Richiesta r;
        r.Tipo = 0;
        r.VoceSede = voce();
        r.AnnoScolastico = anno;
        TQxScriptedInteraction io;
        // The temporary driver exists only to read the year list and is gone once the loop ends.
        for (const TQxEnumItem &a : TDokDriver(m_conn, io).CaricaAnni())
            if (a.Text == anno)
                r.IdAnno = a.Id; // as the year box carries it
        return r;
    }

    // The working folder of a driver must be empty after any run.
    static QStringList fileDiLavoro(const TDokDriver &d)
    {
        // Counts only regular files directly in CartellaFlussi; subfolders are not listed.
        return QDir(d.CartellaFlussi).entryList(QDir::Files);
    }

private slots:
    // Builds the demo database once in the temporary folder and opens the "driver" connection that
    // every test shares.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        schooldb::createDemoDatabase(m_db, {60, 7});
        m_conn = schooldb::openSchoolDatabase(QStringLiteral("driver"), m_db);
        QVERIFY(m_conn.isOpen());
        // Every request built by richiesta() depends on the demo site being listed.
        QVERIFY(!voce().isEmpty());
    }

    void defaultYear_data()
    {
        QTest::addColumn<QDate>("oggi");
        QTest::addColumn<QString>("anno");
        // The year turns on 1 September: 31 August still belongs to the year that began the
        // previous September, while 1 September already starts 2017/2018.
        QTest::newRow("31 agosto") << QDate(2017, 8, 31) << "2016/2017";
        QTest::newRow("1 settembre") << QDate(2017, 9, 1) << "2017/2018";
        QTest::newRow("marzo") << QDate(2017, 3, 15) << "2016/2017";
        QTest::newRow("dicembre") << QDate(2016, 12, 31) << "2016/2017";
    }
    void defaultYear()
    {
        QFETCH(QDate, oggi);
        QFETCH(QString, anno);
        // AnnoPredefinito is static, so neither driver nor database is needed.
        QCOMPARE(TDokDriver::AnnoPredefinito(oggi), anno);
    }

    void wholeRunWritesTheArchiveAndNoWorkingFile()
    {
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        QStringList stati;
        // Only calls carrying kNuovoStato announce a new step; calls with any other n report
        // progress and are ignored here.
        d.Contesto.MostraStato = [&stati](const QString &s, int n) {
            if (n == TDokContesto::kNuovoStato)
                stati << s;
        };
        // The fixed clock yields 201609301230, which ends both the archive name and the entry
        // root.
        d.Adesso = [] { return QDateTime(QDate(2016, 9, 30), QTime(12, 30)); };
        // Replies are queued by question name; "folder" picks the output folder, and the
        // attendance summary accepts an empty QVariant and lets the run go on.
        io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(true));
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
        io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), QVariant());
        io.Answer(QStringLiteral("folder"), uscita.path());

        const QString archivio = d.Esporta(richiesta());
        const QString nome = QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_201609301230.zip");
        QCOMPARE(archivio, QDir(uscita.path()).filePath(nome));
        QVERIFY(QFile::exists(archivio));
        // Zero pending answers means each scripted question was really asked.
        QCOMPARE(io.PendingAnswers(), 0);
        // Checks and the booking request come first, then one status per flow in file-number
        // order, then archive creation and the closing status.
        QCOMPARE(stati, (QStringList{"CONTROLLO SEZIONI", "RICHIESTA CODICE PRENOTAZIONE",
                                     "CONTROLLO INDIRIZZI DI STUDIO", "001TB_USR_USER", "002TB_ALU_ALUNNI",
                                     "003TB_ALU_SIT", "CREAZIONE FILE IN CORSO", "ESPORTAZIONE CONCLUSA"}));
        const QString radice = QStringLiteral("XXIC00000XABCDE1005201600NFNORV20160930201609301230");
        // The "##" descriptor entry comes first, then one .TXT per flow, in the same order as the
        // flows' statuses.
        QCOMPARE(TZip::Entries(archivio),
                 (QStringList{"##" + radice + ".DAT", radice + "001TB_USR_USER.TXT",
                              radice + "002TB_ALU_ALUNNI.TXT", radice + "003TB_ALU_SIT.TXT"}));
        QVERIFY(fileDiLavoro(d).isEmpty());

        // The operator saw the rejected records (the window says why, no error
        // before it), the summary and where the archive went.
        const QStringList messaggi = io.Messages();
        // The rejected-records window is a question rather than a message, so the only message is
        // the closing notice naming the archive.
        QCOMPARE(messaggi.size(), 1);
        QVERIFY(messaggi.last().startsWith(QStringLiteral("Esportazione conclusa correttamente. \r\nIl file: ")
                                           + nome));
        // The school type the operator confirmed is stored with the site.
        QSqlQuery q(m_conn);
        // DISTINCT collapses repeated rows of the site; only the first value read is checked.
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO "
                                      "WHERE SSCODMECC = 'XXIC00000X'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("MM"));
    }

    // The window's "n di N": each step that walks rows first says how many; the
    // running number never passes it, and the files are the same whether the
    // rows were counted or not.
    void progressCountsTheRowsOfEachStep()
    {
        // Indexed by the bool: [0] holds the entries of the run without MostraTotale, [1] those of
        // the run with it.
        QByteArrayList contenuti[2];
        QHash<QString, int> totali, ultimi;
        for (const bool conta : {false, true}) {
            QTemporaryDir uscita;
            TQxScriptedInteraction io;
            TDokDriver d(m_conn, io);
            QString stato;
            bool oltre = false;
            // A progress number for a step with no total, or one reaching its total, sets oltre,
            // so numbers must run from 0 to N-1; with 50 rows, 49 passes and 50 fails.
            d.Contesto.MostraStato = [&](const QString &s, int n) {
                if (n == TDokContesto::kNuovoStato)
                    stato = s;
                else if (n >= 0) {
                    ultimi[stato] = n;
                    oltre = oltre || !totali.contains(stato) || n >= totali.value(stato);
                }
            };
            if (conta)
                d.Contesto.MostraTotale = [&](int totale) {
                    // A step may announce its total only once; the failing step's name is printed.
                    QVERIFY2(!totali.contains(stato), qPrintable(stato));
                    totali[stato] = totale;
                };
            d.Adesso = [] { return QDateTime(QDate(2016, 9, 30), QTime(12, 30)); };
            io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(true));
            io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
            io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), QVariant());
            io.Answer(QStringLiteral("folder"), uscita.path());
            const QString archivio = d.Esporta(richiesta());
            QVERIFY(QFile::exists(archivio));
            for (const QString &voce : TZip::Entries(archivio))
                contenuti[conta] << TZip::Read(archivio, voce);
            // In the uncounted run totali is empty, so any progress number sets oltre; only the
            // counted run is checked.
            if (!conta)
                continue;
            QVERIFY(!oltre);
            QCOMPARE(totali.value(QStringLiteral("001TB_USR_USER")), d.Anagrafe.cdsScuola.recordCount());
            QCOMPARE(totali.value(QStringLiteral("002TB_ALU_ALUNNI")), d.Anagrafe.cdsAlunni.recordCount());
            QCOMPARE(totali.value(QStringLiteral("003TB_ALU_SIT")), d.Anagrafe.cdsCurriculum.recordCount());
            QVERIFY(d.Anagrafe.cdsAlunni.recordCount() > 10);
            // The pupils step ends at count minus one, so with numbers below the total, the last
            // row is reached with zero-based numbering.
            QCOMPARE(ultimi.value(QStringLiteral("002TB_ALU_ALUNNI")), d.Anagrafe.cdsAlunni.recordCount() - 1);
            QCOMPARE(totali.size(), 3); // SIDI's answer and the checks: no total, a busy bar
        }
        // The flow files are byte-identical whether or not totals are reported.
        QCOMPARE(contenuti[1], contenuti[0]);
    }

    // Every question the operator can cancel ends the run the same way: one
    // notice, the cancelled status, neither archive nor working file.
    void cancelling_data()
    {
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("ultimoMessaggio");
        QTest::newRow("tipo scuola") << TDokDomande::kTipoScuola << "Esportazione annullata.";
        QTest::newRow("dati non importati") << TDokDomande::kDatiNonImportati << "Esportazione annullata.";
        QTest::newRow("cartella") << "folder" << "Esportazione annullata.";
    }
    void cancelling()
    {
        // Answers are queued up to the question under test, which alone gets the refusal (Ok
        // false, false, or an empty folder path); every earlier question is accepted.
        QFETCH(QString, domanda);
        QFETCH(QString, ultimoMessaggio);
        QTemporaryDir uscita;
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        const QString tipo = QString::fromLatin1(TDokDomande::kTipoScuola);
        const QString scarti = QString::fromLatin1(TDokDomande::kDatiNonImportati);
        io.Answer(tipo, tipoScuola(domanda != tipo));
        if (domanda != tipo) {
            io.Answer(scarti, domanda != scarti);
            if (domanda != scarti) {
                io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), QVariant());
                io.Answer(QStringLiteral("folder"), QString());
            }
        }
        // An empty result marks a run that wrote no archive.
        QCOMPARE(d.Esporta(richiesta()), QString());
        QCOMPARE(io.PendingAnswers(), 0);
        QCOMPARE(io.Messages().last(), ultimoMessaggio);
        QVERIFY(fileDiLavoro(d).isEmpty());
        QVERIFY(QDir(uscita.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("ESPORTAZIONE ANNULLATA"));
        // The last question asked is the cancellation notice, of type "Informazione".
        QCOMPARE(io.AskedQuestions().last().Details.value(QStringLiteral("type")).toString(),
                 QStringLiteral("Informazione"));
        // The notice is shown once, not repeated by each step that ends.
        QCOMPARE(int(io.Messages().count(ultimoMessaggio)), 1);
    }

    void choicesMissing_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("sede");
        QTest::addColumn<bool>("alunni");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("nessun tipo") << -1 << true << true
                                     << "Non è stato selezionato il tipo di esportazione da\r\neseguire: nessuna "
                                        "operazione da eseguire.";
        QTest::newRow("nessuna sede") << 0 << false << true
                                      << "Non è stata selezionata una sede: nessuna operazione da eseguire.";
        QTest::newRow("nessun alunno")
            << 0 << true << false
            << "Non è stato selezionato alcun tipo di alunni da esportare: nessuna operazione da eseguire.";
    }
    void choicesMissing()
    {
        // Each row breaks exactly one choice of an otherwise valid request: kind -1, no site text,
        // or all three pupil kinds off.
        QFETCH(int, tipo);
        QFETCH(bool, sede);
        QFETCH(bool, alunni);
        QFETCH(QString, messaggio);
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        TDokDriver::Richiesta r = richiesta();
        r.Tipo = tipo;
        if (!sede)
            r.VoceSede.clear();
        // The chained assignment sets all three pupil kinds to the same flag.
        r.Frequentanti = r.Ritirati = r.Trasferiti = alunni;
        QCOMPARE(d.Esporta(r), QString());
        QCOMPARE(io.Messages(), QStringList{messaggio});
        // The refusal comes before any of the run's questions; the single question asked is the
        // notice itself.
        QCOMPARE(io.AskedQuestions().size(), 1);
    }

    void faseARefused()
    {
        TQxScriptedInteraction io;
        TDokDriver d(m_conn, io);
        // No answers are queued: the run for 2021/2022 must stop at the Fase A refusal without
        // needing any reply.
        QCOMPARE(d.Esporta(richiesta(QStringLiteral("2021/2022"))), QString());
        QCOMPARE(io.Messages(),
                 QStringList{"Per effettuare l' invio del Flusso \"Avvio anno scolastico\" deve essere stata "
                             "eseguita su SIDI la \"Fase A\"  e successivamente un \"Confronta dati SIDI\" da "
                             "programma alunni SENZA ERRORI. Conclusa con esito positivo questa operazione, "
                             "andranno associati i Quadri Orario ai piani di studio.\r\r\nImpossibile creare il "
                             "flusso"});
    }

    // A column the flows need is missing: the run ends with the database's error
    // and leaves no working file.
    void databaseErrorLeavesNothingBehind()
    {
        // A copy keeps the schema change away from the shared database the other tests use.
        const QString copia = m_dir.filePath(QStringLiteral("rotto.fdb"));
        QVERIFY(QFile::copy(m_db, copia));
        {
            QSqlDatabase rotto = schooldb::openSchoolDatabase(QStringLiteral("rotto"), copia);
            QSqlQuery q(rotto);
            // Dropping SANANOME makes the pupils flow's query fail.
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE TANA_ANAGRAFICHE DROP SANANOME")));
            TQxScriptedInteraction io;
            TDokDriver d(rotto, io);
            io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(true));
            // The database error leaves Esporta as an exception, not as an empty result.
            QVERIFY_THROWS_EXCEPTION(std::exception, d.Esporta(richiesta()));
            QVERIFY(fileDiLavoro(d).isEmpty());
            // StatoEsportazione keeps the name of the step that failed, so the first flow had
            // already finished.
            QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("002TB_ALU_ALUNNI"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rotto"));
    }
};

// Runs the slots in order without a GUI application.
QTEST_GUILESS_MAIN(TestDriver)
#include "test_driver.moc"
