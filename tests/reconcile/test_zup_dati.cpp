/*
 * Tests TdmZupDati against a simulated registry service. Each case works on its own copy of a
 * fixture database. Operator answers are scripted through TQxScriptedInteraction, and the case
 * then checks what the download, the staging table TCSOG_SOGEITEVO, the association and the
 * updates of TANA_ANAGRAFICHE leave behind. initTestCase builds the model database once, init
 * copies it and builds the data module on the copy, and cleanup tears the module down before the
 * connection is removed. Most cases start with prepara, which queues the login answer before the
 * download asks for it.
 */
#include "TZupElenchi.h"
#include "TdmZupDati.h"
#include "ZupProva.h"

#include <DataPacket.h>
#include <TQxArresto.h>
#include <TQxParam.h>
#include <TQxScriptedInteraction.h>

#include <QSqlDatabase>
#include <QScopeGuard>
#include <QSqlRecord>

using namespace zupprova;
using sidisim::SimInjection;

namespace {
// Site code that every fixture download is made for; a different code, as in
// nessunAlunnoSiFermaPrimaDelloStaging, finds no pupils.
const QString kSede = QStringLiteral("XXIC00000X");
// Year in the form ScaricaDatiSogei and InserisciDatiSogei take; ScaricaSede is given the
// "2016/2017" form instead.
const QString kAnno = QStringLiteral("2016");
}

class TestZupDati : public QObject
{
    Q_OBJECT

    Ambiente m_env;
    // Path of the model database, built once and copied for each case.
    QString m_modello;
    // Connection to the current case's copy, replaced in init and removed in cleanup.
    QSqlDatabase m_db;
    // Incremented in init, so each case gets its own database file and connection name.
    int m_caso = 0;
    // Scripted operator: queued answers, recorded messages, questions and wait-window text.
    std::unique_ptr<TQxScriptedInteraction> m_io;
    // Built on *m_io, so it is always reset before m_io is replaced or destroyed.
    std::unique_ptr<TdmZupDati> m_dati;

    // Runs a single-value query on the current case's database.
    QVariant v(const QString &sql) { return valore(m_db, sql); }
    // Rows in the staging table; a full fixture download stages 14.
    int staged() { return v(QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(); }

    // Download, staging and association of the fixture site, answering the login.
    void prepara()
    {
        // The answer must be queued before the download asks for the login. A failed QVERIFY here
        // returns only from prepara, but the case is still marked failed.
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        QVERIFY(m_dati->ScaricaDatiSogei(kSede, kAnno));
        QVERIFY(m_dati->InserisciDatiSogei(kSede, kAnno));
        m_dati->CreaAssociazione(kSede, kAnno);
    }

    // Sets BANASELECT true for rows whose IANAID is in ids and false for every other row, so any
    // earlier selection is cleared. For example, ids {2} on a grid holding pupils 2 and 7 leaves 2
    // selected and 7 not. Each row is posted before moving to the next.
    void seleziona(dataset::Table &t, const QList<int> &ids)
    {
        for (int n = 1; n <= t.recordCount(); ++n) {
            t.setRecNo(n);
            t.edit();
            t.setValue(QStringLiteral("BANASELECT"), ids.contains(t.asInteger(QStringLiteral("IANAID"))));
            t.post();
        }
    }

    QString ana(int id, const QString &col)
    {
        // col is pasted into the SQL unquoted, so callers may pass an expression such as "A || '|'
        // || B". A null result becomes an empty string.
        return v(QStringLiteral("SELECT %1 FROM TANA_ANAGRAFICHE WHERE IANAID = %2").arg(col).arg(id)).toString();
    }

private slots:
    void initTestCase()
    {
        // The simulated environment is started before the main directory is derived from it.
        m_env.avvia();
        // Set before any data module exists, so FileCache resolves under this directory;
        // scaricoEStaging checks the resulting path.
        TQxParam::SetMainDir(m_env.dir.filePath(QStringLiteral("main")));
        m_modello = m_env.dir.filePath(QStringLiteral("modello.fdb"));
        // Built once; init copies it, so no case sees another case's writes.
        creaDatabase(m_modello);
    }

    // Each case on its own copy of the fixture database.
    void init()
    {
        // The pre-increment gives a new file name each time, and QFile::copy does not overwrite an
        // existing file.
        const QString file = m_env.dir.filePath(QStringLiteral("caso%1.fdb").arg(++m_caso));
        QVERIFY(QFile::copy(m_modello, file));
        m_db = schooldb::openSchoolDatabase(QStringLiteral("caso%1").arg(m_caso), file);
        m_io = std::make_unique<TQxScriptedInteraction>();
        m_dati = std::make_unique<TdmZupDati>(m_db, *m_io);
        // Registry and configuration paths must be set before the first download.
        m_dati->RegistryFile = m_env.registry;
        m_dati->SidiConfigFile = m_env.config;
        // Drops faults injected by an earlier case, so only the faults of this case apply.
        m_env.sim->clearInjections();
        // Cases change the certified pupils: each starts from the fixture's.
        m_env.sim->fixture().certifiedPupils =
            sidisim::SimFixture::fromFile(fixture(QStringLiteral("sidisim.json"))).certifiedPupils;
    }

    void cleanup()
    {
        // The module goes first, then the interaction it was built on.
        m_dati.reset();
        m_io.reset();
        const QString name = m_db.connectionName();
        m_db.close();
        // The handle is cleared before removeDatabase, because Qt warns and keeps the connection
        // while a QSqlDatabase still refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    void scaricoEStaging()
    {
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        QVERIFY(m_dati->ScaricaDatiSogei(kSede, kAnno));
        // All 14 fixture pupils are downloaded; every one of them is staged below.
        QCOMPARE(m_dati->cdsDatiSOGEI.recordCount(), 14);
        QVERIFY(m_dati->InserisciDatiSogei(kSede, kAnno));
        QCOMPARE(staged(), 14);
        // The certified code in SCSOGCODFIS, the supplied one in SCSOGCODFISSOG.
        QCOMPARE(v(QStringLiteral("SELECT SCSOGCODFIS || '/' || SCSOGCODFISSOG FROM TCSOG_SOGEITEVO WHERE SCSOGDESCOG = 'BIANCHI'")).toString(),
                 QStringLiteral("BNCLRA10B41H501Q/BNCLRA10B41H501X"));
        // 31/12/9999 is staged as null.
        QVERIFY(v(QStringLiteral("SELECT DCSOGDATAGGSOG FROM TCSOG_SOGEITEVO WHERE SCSOGDESCOG = 'VERDI'")).isNull());
        // A real date passes through unchanged, unlike the 31/12/9999 case above.
        QCOMPARE(v(QStringLiteral("SELECT DCSOGDATAGGSOG FROM TCSOG_SOGEITEVO WHERE SCSOGDESCOG = 'ROSSI'")).toDate(), QDate(2016, 3, 15));
        QCOMPARE(v(QStringLiteral("SELECT ICSOGCODALU FROM TCSOG_SOGEITEVO WHERE SCSOGDESCOG = 'ROSSI'")).toInt(), 1000001);
        // Every staged row carries a school year of at least 2016, and at least one carries
        // exactly 2016.
        QCOMPARE(v(QStringLiteral("SELECT MIN(ICSOGPERANNSCO) FROM TCSOG_SOGEITEVO")).toInt(), 2016);
        // The cache file holds the download.
        const dataset::Table cache = dataset::Table::fromPacket(leggi(TdmZupDati::FileCache()));
        // The cache file is read back as a packet and holds the same 14 records as the download.
        QCOMPARE(cache.recordCount(), 14);
        QVERIFY(TdmZupDati::FileCache().endsWith(QStringLiteral("/main/VAR/zup/EstraiAlunni.cds")));
    }

    void dueScarichiLascianoIlSecondo()
    {
        // The first run's highest key is kept to compare with the rows of the second run.
        prepara();
        const int primo = v(QStringLiteral("SELECT MAX(ICSOGID) FROM TCSOG_SOGEITEVO")).toInt();
        prepara();
        QCOMPARE(staged(), 14);
        // The count stays 14, and every key is above the first run's maximum, so no row of the
        // first staging survives.
        QVERIFY(v(QStringLiteral("SELECT MIN(ICSOGID) FROM TCSOG_SOGEITEVO")).toInt() > primo);
    }

    void nessunAlunnoSiFermaPrimaDelloStaging()
    {
        // A good staging exists first, so the case can show that the empty download leaves it
        // untouched.
        prepara();
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        // The other site code has no pupils, so the download fails before the staging is touched.
        QVERIFY(!m_dati->ScaricaDatiSogei(QStringLiteral("XXMM00000X"), kAnno));
        QCOMPARE(m_io->Messages().last(),
                 QStringLiteral("ERRORE: DATI NON SCARICATI DA SIDI! Impossibile procedere.\r\r\nNessun dato trovato "
                                "per il codice meccanografico selezionato: XXMM00000X"));
        QCOMPARE(staged(), 14);
    }

    // Each row gives the login password, the simulator fault to inject (empty for none) and text
    // the error message must contain. An empty password stands for a cancelled login.
    void scaricoFallito_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QString>("dettaglio");
        QTest::newRow("credenziali rifiutate") << "sbagliata" << "" << "401";
        QTest::newRow("SOAP fault") << "Pw.2016" << "soap-fault" << "Servizio sospeso";
        QTest::newRow("risposta non XML") << "Pw.2016" << "not-xml" << "";
        QTest::newRow("risposta troncata") << "Pw.2016" << "malformed" << "";
        QTest::newRow("login annullato") << "" << "" << "";
    }

    // A failed download leaves the staging table and the registry as they were.
    void scaricoFallito()
    {
        QFETCH(QString, password);
        QFETCH(QString, guasto);
        QFETCH(QString, dettaglio);
        prepara();
        // Writing the pupils first gives pupil 3 non-empty state and SIDI code to compare after
        // the failure.
        m_dati->AggiornaTutti();
        // Snapshot of pupil 3's registry state and SIDI code before the failed download.
        const QString prima = ana(3, QStringLiteral("SANASTATOSOGEI || SANACODALUSIDI"));
        if (!guasto.isEmpty()) {
            SimInjection inj;
            // The fault name must map to a simulator kind, or the row fails here.
            QVERIFY(SimInjection::kindFromName(guasto, &inj.kind));
            // The same text goes with every injected kind; only the SOAP fault row looks for it in
            // the message.
            inj.text = QStringLiteral("Servizio sospeso");
            m_env.sim->inject(inj);
        }
        // A null answer to the login prompt is how the script cancels it.
        m_io->Answer(QStringLiteral("sidiLogin"), password.isEmpty() ? QVariant() : QVariant(credenziali(password)));
        // Message count taken before the download, so a cancel can be shown to add no message.
        const qsizetype messaggi = m_io->Messages().size();
        QVERIFY(!m_dati->ScaricaDatiSogei(kSede, kAnno));
        if (password.isEmpty()) {
            // The operator's cancel of the login is no error of the download.
            QCOMPARE(m_io->Messages().size(), messaggi);
            QCOMPARE(staged(), 14);
            QCOMPARE(ana(3, QStringLiteral("SANASTATOSOGEI || SANACODALUSIDI")), prima);
            return;
        }
        const QString msg = m_io->Messages().last();
        QVERIFY2(msg.startsWith(QStringLiteral("ERRORE: DATI NON SCARICATI DA SIDI! Impossibile procedere.\r\r\nEseguire "
                                               "nuovamente lo scarico dati verificando utente,password e di aver "
                                               "selezionato\r\nanno scolastico e sede corretti.\r\r\nDETTAGLIO ERRORE: ")),
                 qPrintable(msg));
        // An empty dettaglio matches any message; the next check still requires some detail after
        // the label.
        QVERIFY(msg.contains(dettaglio));
        QVERIFY(!msg.endsWith(QStringLiteral("DETTAGLIO ERRORE: .")));
        QCOMPARE(staged(), 14);
        QCOMPARE(ana(3, QStringLiteral("SANASTATOSOGEI || SANACODALUSIDI")), prima);
    }

    // The staging as the tests read it back: every column of every row, in key order.
    QString staging()
    {
        QSqlQuery q(m_db);
        // On a failed query the text "errore" is returned instead of rows.
        if (!q.exec(QStringLiteral("SELECT * FROM TCSOG_SOGEITEVO ORDER BY ICSOGID")))
            return QStringLiteral("errore");
        QStringList righe;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            righe << r.join(QLatin1Char('|'));
        }
        return righe.join(QLatin1Char('\n'));
    }

    // The certified pupil of the fixture with this surname.
    QHash<QString, QString> &certificato(const QString &cognome)
    {
        // Returns a reference into the simulator's fixture, so an insert or remove changes what
        // the next download serves; init restores the fixture's pupils for each case.
        for (auto &p : m_env.sim->fixture().certifiedPupils)
            if (p.value(QStringLiteral("cognome")) == cognome)
                return p;
        throw std::runtime_error("no such certified pupil");
    }

    void stagingRifiutato_data()
    {
        // Each row gives the certified property to overwrite on VERDI, its new value and the text
        // the final message must contain.
        QTest::addColumn<QString>("proprieta");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        // Refused by the staging, after its checks of every row.
        const QString staging = QStringLiteral("Impossibile popolare tabella dati certificati SOGEI\r\r\nERRORE: Codice "
                                               "alunno SIDI non valido per l'alunno VERDI GIUSEPPE (codice fiscale "
                                               "VRDGPP10C01H501E): ");
        QTest::newRow("codice alunno non numerico") << "codAlunno" << "12A" << staging + "\"12A\"";
        QTest::newRow("codice alunno oltre l'intero") << "codAlunno" << "99999999999" << staging + "\"99999999999\"";
        QTest::newRow("codice alunno negativo") << "codAlunno" << "-5"
                                                << staging + "\"-5\" (atteso un numero intero da 1 fino a 2147483647)";
        QTest::newRow("codice alunno zero") << "codAlunno" << "0" << staging + "\"0\"";
        // Refused in the download: a code cut to its column would be another code.
        const QString lungo = QStringLiteral("Dato certificato troppo lungo per l'alunno VERDI GIUSEPPE (codice fiscale "
                                             "VRDGPP10C01H501E, codice SIDI 1000003): ");
        QTest::newRow("stato di 3 caratteri") << "statoSogei" << "ZZZ" << lungo + "statoSogei = \"ZZZ\", al massimo 2";
        QTest::newRow("codice fiscale di 20") << "codFisSog" << "VRDGPP10C01H501EXXXX"
                                              << lungo + "codFisSog = \"VRDGPP10C01H501EXXXX\", al massimo 16";
        QTest::newRow("CAP di 7 cifre") << "capRes" << "0018500" << lungo + "capRes = \"0018500\", al massimo 5";
        QTest::newRow("sesso XX") << "sesso" << "XX" << lungo + "sesso = \"XX\", al massimo 1";
        // A code is never adapted: "?" in it would make another code.
        QTest::newRow("codice fiscale cirillico") << "codFisSog" << "VRDGPP10C01H501Е"
                                                  << "Dato certificato con caratteri non ammessi dal database per "
                                                     "l'alunno VERDI GIUSEPPE (codice fiscale VRDGPP10C01H501E): COD_FIS = "
                                                     "\"VRDGPP10C01H501Е\".";
    }

    // A download that cannot be staged whole leaves the previous one exactly as
    // it was, and nothing after it runs.
    void stagingRifiutato()
    {
        QFETCH(QString, proprieta);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        prepara();
        // Full snapshot of the good staging, to prove it is unchanged after the refusal.
        const QString prima = staging();
        QCOMPARE(staged(), 14);
        certificato(QStringLiteral("VERDI")).insert(proprieta, valore);
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        // ScaricaSede runs the download, the staging and the association together; it takes the
        // site with its " - SEDE" suffix and the year as "2016/2017".
        const bool fatto = m_dati->ScaricaSede(kSede + QStringLiteral(" - SEDE"), QStringLiteral("2016/2017"));
        QVERIFY(!fatto);
        // The module's own flag also records that the staging did not succeed.
        QVERIFY(!m_dati->StagingRiuscito);
        const QString msg = m_io->Messages().last();
        QVERIFY2(msg.contains(messaggio), qPrintable(msg));
        QCOMPARE(staging(), prima);
        // No association was opened on what the staging holds.
        QVERIFY(!m_io->WaitLog().join(QLatin1Char('\n')).contains(QStringLiteral("Creazione associazione")));
    }

    // The database itself refuses the third row, after the previous rows were
    // deleted and two new ones inserted: all of it is undone.
    void stagingRifiutatoDalDatabase()
    {
        prepara();
        const QString prima = staging();
        // A check constraint makes the database itself refuse the VERDI row, so the failure comes
        // from the insert and not from the staging's own checks.
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral(
            "ALTER TABLE TCSOG_SOGEITEVO ADD CONSTRAINT CK_PROVA CHECK (SCSOGDESCOG <> 'VERDI')")));
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        QVERIFY(!m_dati->ScaricaSede(kSede + QStringLiteral(" - SEDE"), QStringLiteral("2016/2017")));
        const QString msg = m_io->Messages().last();
        QVERIFY2(msg.startsWith(QStringLiteral("Impossibile popolare tabella dati certificati SOGEI\r\r\nERRORE: alunno "
                                               "VERDI GIUSEPPE (codice fiscale VRDGPP10C01H501E): ")),
                 qPrintable(msg));
        // Equal snapshots show the deletion of the old rows and the inserted rows were all rolled
        // back.
        QCOMPARE(staging(), prima);
    }

    // The first download of a site refused by its third pupil stages nothing.
    void stagingRifiutatoPrimoScarico()
    {
        // No prepara here: this is the site's first download, and one bad pupil keeps all 14 rows
        // out.
        certificato(QStringLiteral("VERDI")).insert(QStringLiteral("codAlunno"), QStringLiteral("12A"));
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        const bool fatto = m_dati->ScaricaSede(kSede + QStringLiteral(" - SEDE"), QStringLiteral("2016/2017"));
        QVERIFY(!fatto);
        QCOMPARE(staged(), 0);
    }

    // A letter the database cannot hold is written as its base letter and the
    // operator is told once for the pupil.
    void nomeAdattato()
    {
        // After the rename the pupil is found by its new surname, which is why the next lines look
        // up "ȘTEFĂNESCU".
        certificato(QStringLiteral("VERDI")).insert(QStringLiteral("cognome"), QStringLiteral("ȘTEFĂNESCU"));
        certificato(QStringLiteral("ȘTEFĂNESCU")).insert(QStringLiteral("nome"), QStringLiteral("ŐRSÉG ŁUCJA"));
        certificato(QStringLiteral("ȘTEFĂNESCU")).insert(QStringLiteral("indirizzoRes"), QStringLiteral("ȘOSEAUA 1"));
        m_io->Answer(QStringLiteral("sidiLogin"), credenziali());
        const bool fatto = m_dati->ScaricaSede(kSede + QStringLiteral(" - SEDE"), QStringLiteral("2016/2017"));
        QVERIFY(fatto);
        QCOMPARE(staged(), 14);
        // The expected value shows É kept, the other accented letters reduced to their base
        // letter, and Ł written as "?".
        QCOMPARE(v(QStringLiteral("SELECT SCSOGDESCOG || '|' || SCSOGDESNOM FROM TCSOG_SOGEITEVO WHERE "
                                  "SCSOGCODFISSOG = 'VRDGPP10C01H501E'")).toString(),
                 QStringLiteral("STEFANESCU|ORSÉG ?UCJA"));
        const QString avviso = QStringLiteral("Nome adattato al set di caratteri del database: ȘTEFĂNESCU ŐRSÉG ŁUCJA → "
                                              "STEFANESCU ORSÉG ?UCJA");
        // Messages are joined and split on CRLF, so each warning line is counted on its own:
        // exactly one for the name and one for the address.
        const QStringList righe = m_io->Messages().join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
        QCOMPARE(righe.filter(QStringLiteral("Nome adattato")), QStringList{avviso});
        QCOMPARE(righe.filter(QStringLiteral("Indirizzo adattato")),
                 QStringList{QStringLiteral("Indirizzo adattato al set di caratteri del database per l'alunno ȘTEFĂNESCU "
                                            "ŐRSÉG ŁUCJA (codice fiscale VRDGPP10C01H501E): ȘOSEAUA 1 → SOSEAUA 1")});
        QCOMPARE(v(QStringLiteral("SELECT SCSOGDESINDRES FROM TCSOG_SOGEITEVO WHERE SCSOGCODFISSOG = 'VRDGPP10C01H501E'"))
                     .toString(),
                 QStringLiteral("SOSEAUA 1"));
        // The pairing still finds the pupil by the tax code the school supplied.
        QVERIFY(m_dati->cdsquSelDati.locate(QStringLiteral("IANAID"), 3));
    }

    void stato03SenzaNome_data()
    {
        // Columns: the local pupil's id, the certified surname to look up, certified fields to
        // remove, whether the local names are cleared, the expected page, and the expected
        // "surname|name|key" after the update (empty means no update is made).
        QTest::addColumn<int>("ianaid");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QStringList>("tolti");
        QTest::addColumn<bool>("localiVuoti");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("scritto");
        QTest::newRow("03 senza nome") << 4 << "NERI" << QStringList{"nome"} << false << int(ts03) << "NERI|ANNA|NERI ANNA";
        QTest::newRow("03 senza cognome né nome") << 4 << "NERI" << QStringList{"cognome", "nome"} << false << int(ts03)
                                                         << "NERI|ANNA|NERI ANNA";
        // With names empty on both sides there is nothing to compare, so the pupil falls to
        // tsOtherState_Validate and no update is made.
        QTest::newRow("03 nomi vuoti da entrambe le parti") << 4 << "NERI" << QStringList{"cognome", "nome"} << true
                                                           << int(tsOtherState_Validate) << "";
        // Certified GRECO without a surname keeps the local GRECCO; compare aggiorna23, where the
        // certified GRECO is written.
        QTest::newRow("23 senza cognome") << 13 << "GRECO" << QStringList{"cognome"} << false << int(ts23)
                                          << "GRECCO|ANTONIO|GRECCO ANTONIO";
    }

    // A pupil the registry certified without a name: placed by its names, and a
    // correction never writes the missing name over the local one.
    void stato03SenzaNome()
    {
        QFETCH(int, ianaid);
        QFETCH(QString, cognome);
        QFETCH(QStringList, tolti);
        QFETCH(bool, localiVuoti);
        QFETCH(int, pagina);
        QFETCH(QString, scritto);
        // Local names are cleared before prepara, so the association sees them empty.
        if (localiVuoti)
            QVERIFY(QSqlQuery(m_db).exec(
                QStringLiteral("UPDATE TANA_ANAGRAFICHE SET SANACOGNOME = NULL, SANANOME = NULL WHERE IANAID = %1").arg(ianaid)));
        QHash<QString, QString> &c = certificato(cognome);
        for (const QString &t : tolti)
            c.remove(t);
        prepara();
        QVERIFY(m_dati->cdsquSelDati.locate(QStringLiteral("IANAID"), ianaid));
        const dataset::Record r = m_dati->cdsquSelDati.current();
        // Walks every page from ts03 to tsOtherState_NotValidate; InGruppo must be true only for
        // the expected page.
        for (int p = ts03; p <= tsOtherState_NotValidate; ++p)
            QCOMPARE(TdmZupDati::InGruppo(TZupPagina(p), r), p == pagina);
        if (scritto.isEmpty())
            return;
        m_dati->CaricaGriglia(TZupPagina(pagina));
        seleziona(m_dati->Griglia(TZupPagina(pagina)), {ianaid});
        // Answers yes to the confirmation the update asks before writing.
        m_io->Answer(QStringLiteral("message"), mrYes);
        if (pagina == ts03)
            m_dati->Aggiorna03();
        else
            m_dati->Aggiorna23();
        QCOMPARE(m_dati->RigheAggiornate, 1);
        QCOMPARE(ana(ianaid, QStringLiteral("SANACOGNOME || '|' || SANANOME || '|' || SANACOGNOMENOMEIDX")), scritto);
        // The update also stamps the pupil's name-update date.
        QVERIFY(!v(QStringLiteral("SELECT DANAAGGSIDIISANA FROM TANA_ANAGRAFICHE WHERE IANAID = %1").arg(ianaid)).isNull());
    }

    void associazioneEGruppi_data()
    {
        // Each row pairs a local pupil with the page its certified state should place it on; the
        // row name gives the state.
        QTest::addColumn<int>("ianaid");
        QTest::addColumn<int>("pagina");
        QTest::newRow("00") << 1 << int(tsOtherState_Validate);
        QTest::newRow("16") << 2 << int(ts16_22);
        QTest::newRow("03 nome diverso") << 3 << int(ts03);
        QTest::newRow("03 nomi uguali") << 4 << int(tsOtherState_Validate);
        QTest::newRow("23 sesso") << 5 << int(ts23);
        QTest::newRow("22") << 7 << int(ts16_22);
        QTest::newRow("99") << 8 << int(ts99);
        QTest::newRow("50") << 9 << int(tsOtherState_NotValidate);
        QTest::newRow("97") << 10 << int(tsOtherState_Validate);
        // Pupil 11 is outside the certified list and lands among the states that are not
        // validated.
        QTest::newRow("fuori elenco") << 11 << int(tsOtherState_NotValidate);
    }

    // Each state lands on its page and on no other.
    void associazioneEGruppi()
    {
        QFETCH(int, ianaid);
        QFETCH(int, pagina);
        prepara();
        // 14 pupils are downloaded but one has no local match, so the association holds 13.
        QCOMPARE(m_dati->cdsquSelDati.recordCount(), 13); // the pupil unknown locally is left out
        QVERIFY(m_dati->cdsquSelDati.locate(QStringLiteral("IANAID"), ianaid));
        const dataset::Record r = m_dati->cdsquSelDati.current();
        for (int p = ts03; p <= tsOtherState_NotValidate; ++p)
            QCOMPARE(TdmZupDati::InGruppo(TZupPagina(p), r), p == pagina);
        // Besides the group test, the pupil must appear in its page's grid, matched by tax code.
        m_dati->CaricaGriglia(TZupPagina(pagina));
        QVERIFY(m_dati->Griglia(TZupPagina(pagina)).locate(QStringLiteral("SANACODFISCALE"),
                                                          r.value(QStringLiteral("SANACODFISCALE"))));
    }

    void aggiornaTutti()
    {
        prepara();
        m_dati->AggiornaTutti();
        // All 13 associated pupils are written.
        QCOMPARE(m_dati->RigheAggiornate, 13);
        QCOMPARE(ana(1, QStringLiteral("SANACODALUSIDI")), QStringLiteral("1000001"));
        QCOMPARE(ana(1, QStringLiteral("SANASTATOSOGEI")), QStringLiteral("00"));
        QCOMPARE(ana(1, QStringLiteral("LANAS2F")), QStringLiteral("1"));
        // Pupil 9 gets flag 0 while pupil 1 gets 1, so both values of the staged flag are checked.
        QCOMPARE(ana(9, QStringLiteral("LANAS2F")), QStringLiteral("0"));
        QCOMPARE(v(QStringLiteral("SELECT DANAAGGSOGEI FROM TANA_ANAGRAFICHE WHERE IANAID = 1")).toDate(), QDate(2016, 3, 15));
        // Pupil 3 is VERDI, whose 31/12/9999 date was staged as null, so the null carries through
        // here.
        QVERIFY(v(QStringLiteral("SELECT DANAAGGSOGEI FROM TANA_ANAGRAFICHE WHERE IANAID = 3")).isNull());
        // Every written pupil is stamped with the current date.
        QCOMPARE(v(QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS = CURRENT_DATE")).toInt(), 13);
        QVERIFY(m_io->WaitLog().join(QLatin1Char('\n')).contains(QStringLiteral("Aggiornamento dati in corso")));
    }

    // The wait window's Interrompi during the bulk update stops it as a signal
    // does: the pupils written stay written, the next is not, and the stop says
    // how many they are.
    void aggiornaTuttiInterrotto()
    {
        // Scripted interaction that calls InterrompiLavoro from inside the wait window's progress
        // step, as the Interrompi button would.
        struct Interrompe : TQxScriptedInteraction
        {
            int dopo = 0; // steps of the update before the stop; 0: none
            void WaitStep(int by, const QString &text) override
            {
                TQxScriptedInteraction::WaitStep(by, text);
                // Zero means never stop; otherwise the counter is decremented on each step, and
                // the step that reaches zero stops the update. With dopo = 3, the third step stops
                // it.
                if (dopo > 0 && --dopo == 0)
                    TQxArresto::InterrompiLavoro();
            }
        };
        // The module built on the old interaction goes first.
        m_dati.reset();
        auto io = std::make_unique<Interrompe>();
        // Reference kept because io is moved into m_io on the next line.
        Interrompe &interrompe = *io;
        m_io = std::move(io);
        m_dati = std::make_unique<TdmZupDati>(m_db, *m_io);
        m_dati->RegistryFile = m_env.registry;
        m_dati->SidiConfigFile = m_env.config;
        prepara();
        // Clears the stop on every exit from the case, so later cases are not interrupted.
        const auto riprendi = qScopeGuard([] { TQxArresto::RiprendiLavoro(); });
        // Set only after prepara, so the wait steps of the download and association are not
        // counted.
        interrompe.dopo = 3;
        try {
            m_dati->AggiornaTutti();
            QFAIL("nessuna interruzione");
        } catch (const TQxInterruzione &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Operazione interrotta dall'utente.\r\nAlunni già aggiornati: 3."));
        }
        // The three pupils written before the stop stay written, matching the count in the
        // message.
        QCOMPARE(m_dati->RigheAggiornate, 3);
        QCOMPARE(v(QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL")).toInt(), 3);
    }

    // A flag that is not a number stops the bulk update at that pupil; the rows
    // before it stay written and the message says how many they are.
    void aggiornaTuttiS2FNonNumerico()
    {
        prepara();
        // FERRARI's staged flag is made non-numeric; the result of exec is not checked.
        QSqlQuery(m_db).exec(QStringLiteral("UPDATE TCSOG_SOGEITEVO SET SCSOGFLGS2F = 'X' WHERE SCSOGDESCOG = 'FERRARI'"));
        // The association is rebuilt so it reads the altered staging.
        m_dati->CreaAssociazione(kSede, kAnno);
        try {
            m_dati->AggiornaTutti();
            QFAIL("nessun errore");
        } catch (const std::runtime_error &e) {
            const QString msg = QString::fromUtf8(e.what());
            // Read inside the handler so the count in the message can be compared with what the
            // database holds.
            const int scritti = v(QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL")).toInt();
            QVERIFY2(msg.contains(QStringLiteral("FERRARI PAOLO (codice fiscale FRRPLA10M01H501B)")), qPrintable(msg));
            QVERIFY2(msg.contains(QStringLiteral("\"X\"")), qPrintable(msg));
            QVERIFY2(msg.endsWith(QStringLiteral("Alunni già aggiornati: %1.").arg(scritti)), qPrintable(msg));
            // Pupil 8's state was never written.
            QVERIFY(ana(8, QStringLiteral("SANASTATOSOGEI")).isEmpty());
        }
    }

    // Certified names are written whole, with their name key.
    void aggiorna03()
    {
        prepara();
        m_dati->AggiornaTutti();
        m_dati->CaricaGriglia(ts03);
        dataset::Table &g = m_dati->cdsGriglia_03;
        // After the full update, two pupils remain whose certified names differ: 3 and 12.
        QCOMPARE(g.recordCount(), 2);
        seleziona(g, {3, 12});
        m_io->Answer(QStringLiteral("message"), mrYes);
        m_dati->Aggiorna03();
        QCOMPARE(m_dati->RigheAggiornate, 2);
        QCOMPARE(m_io->Messages().last(), QStringLiteral("Vuoi applicare gli aggiornamenti per le anagrafiche selezionate?"));
        QCOMPARE(ana(3, QStringLiteral("SANANOME")), QStringLiteral("GIUSEPPE"));
        QCOMPARE(ana(3, QStringLiteral("SANACOGNOMENOMEIDX")), QStringLiteral("VERDI GIUSEPPE"));
        QCOMPARE(ana(12, QStringLiteral("SANACOGNOME")), QStringLiteral("D'ANGELO DELLA ROVERE DI SAN GIOVANNI IN FIORE"));
        // The name key drops the apostrophe and the spaces inside the surname and keeps one space
        // before the first name, as in "DANGELODELLAROVERE...INFIORE MARIA".
        QCOMPARE(ana(12, QStringLiteral("SANACOGNOMENOMEIDX")), QStringLiteral("DANGELODELLAROVEREDISANGIOVANNIINFIORE MARIA"));
        QCOMPARE(v(QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIISANA IS NOT NULL")).toInt(), 2);
        // The grid is left unfiltered after the update.
        QVERIFY(!g.isFiltered());
    }

    void aggiorna23ListaSet_data()
    {
        QTest::addColumn<int>("ianaid");
        QTest::addColumn<QString>("lista");
        // Each piece of the SET list is " ana.COL = :PARAM, ", and pieces are concatenated, so
        // fields that follow one another are separated by two spaces.
        QTest::newRow("solo il sesso") << 5 << " ana.ISEXID = :ISEXID, ";
        // A local place that is missing counts as different, so only the place is set.
        QTest::newRow("luogo locale mancante") << 6 << " ana.ISRPCID = :ISRPCID, ";
        QTest::newRow("tutto diverso") << 13
                                       << " ana.SANACOGNOME = :COGNOME,  ana.SANACOGNOMENOMEIDX = :SANACOGNOMENOMEIDX,  "
                                          "ana.DANANASCITA = :DATANASCITA,  ana.ISRPCID = :ISRPCID,  ana.ISEXID = :ISEXID, ";
    }

    void aggiorna23ListaSet()
    {
        QFETCH(int, ianaid);
        QFETCH(QString, lista);
        prepara();
        m_dati->CaricaGriglia(ts23);
        QVERIFY(m_dati->cdsGriglia_23_ANA.locate(QStringLiteral("IANAID"), ianaid));
        // Compared character for character, spacing included.
        QCOMPARE(m_dati->ListaSet23(m_dati->cdsGriglia_23_ANA.current()).Lista, lista);
    }

    void aggiorna23()
    {
        prepara();
        m_dati->CaricaGriglia(ts23);
        seleziona(m_dati->cdsGriglia_23_ANA, {5, 6, 13});
        m_io->Answer(QStringLiteral("message"), mrYes);
        m_dati->Aggiorna23();
        QCOMPARE(m_dati->RigheAggiornate, 3);
        QCOMPARE(ana(5, QStringLiteral("ISEXID")), QStringLiteral("1"));
        // Pupil 6 receives the certified place, which was missing locally.
        QCOMPARE(ana(6, QStringLiteral("ISRPCID")), QStringLiteral("2"));
        QCOMPARE(ana(13, QStringLiteral("SANACOGNOME || '|' || SANANOME || '|' || SANACOGNOMENOMEIDX || '|' || DANANASCITA || '|' || ISRPCID || '|' || ISEXID")),
                 QStringLiteral("GRECO|ANTONIO|GRECO ANTONIO|2010-01-02|2|1"));
        // The update of page 23 leaves the tax code as it was.
        QCOMPARE(ana(13, QStringLiteral("SANACODFISCALE")), QStringLiteral("GRCNTN11A01F205G"));
    }

    void aggiorna16_22SoloISelezionati()
    {
        prepara();
        m_dati->CaricaGriglia(ts16_22);
        // Page 16_22 holds pupils 2 and 7; only 2 is selected.
        QCOMPARE(m_dati->cdsGriglia_16_22.recordCount(), 2);
        seleziona(m_dati->cdsGriglia_16_22, {2});
        m_io->Answer(QStringLiteral("message"), mrYes);
        m_dati->Aggiorna16_22();
        // Pupil 2 is BIANCHI, who receives the certified code in place of the supplied one ending
        // in X, while pupil 7 keeps its own.
        QCOMPARE(ana(2, QStringLiteral("SANACODFISCALE")), QStringLiteral("BNCLRA10B41H501Q"));
        QCOMPARE(ana(7, QStringLiteral("SANACODFISCALE")), QStringLiteral("CSTLNE10L41H501A"));
    }

    void nessunaSelezioneNonChiede()
    {
        prepara();
        m_dati->CaricaGriglia(ts16_22);
        // Question count taken before the update, so the case can show that no question is asked
        // when nothing is selected.
        const int domande = m_io->AskedQuestions().size();
        m_dati->Aggiorna16_22();
        QCOMPARE(m_io->AskedQuestions().size(), domande);
        QCOMPARE(m_dati->RigheAggiornate, 0);
    }

    void rispostaNoNonScrive()
    {
        prepara();
        m_dati->CaricaGriglia(ts16_22);
        seleziona(m_dati->cdsGriglia_16_22, {2, 7});
        m_io->Answer(QStringLiteral("message"), mrNo);
        m_dati->Aggiorna16_22();
        // After a No, pupil 2 still has the supplied code.
        QCOMPARE(ana(2, QStringLiteral("SANACODFISCALE")), QStringLiteral("BNCLRA10B41H501X"));
        QCOMPARE(m_dati->RigheAggiornate, 0);
    }

    void annoCorrente_data()
    {
        QTest::addColumn<QDate>("giorno");
        QTest::addColumn<QString>("anno");
        // The school year changes on 1 September: 31 August 2017 is still 2016/2017, 1 September
        // starts 2017/2018, and January belongs to the year that began the previous September.
        QTest::newRow("31 agosto") << QDate(2017, 8, 31) << "2016/2017";
        QTest::newRow("1 settembre") << QDate(2017, 9, 1) << "2017/2018";
        QTest::newRow("gennaio") << QDate(2017, 1, 10) << "2016/2017";
    }

    void annoCorrente()
    {
        QFETCH(QDate, giorno);
        QFETCH(QString, anno);
        QCOMPARE(TZupElenchi::AnnoCorrente(giorno), anno);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestZupDati)
#include "test_zup_dati.moc"
