// The stop path inside one process: our handlers win over the embedded engine's,
// a signal becomes a request that the event loop hears of and the connection
// survives, and errors of the engine's own shutdown read in our words. The
// functions run in order: the first signal stays recorded, and the last one
// shuts the engine of this process down.
#include "ConnessioneDiProva.h"
#include "DemoData.h"
#include "FirebirdDatabase.h"
#include "LoadEnumValues.h"
#include "TQxArresto.h"
#include "TQxScriptedInteraction.h"
#include "TQxSQLConnection.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <ibase.h>

#include <csignal>

class TestArresto : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;

private slots:
    void initTestCase()
    {
        // As a program does: ours first, then the engine's first call installs its own.
        TQxArresto::Installa();
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        schooldb::createDemoDatabase(m_db, {schooldb::kDemoMinimumPupils, 1});
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::addColumn<QString>("testo");
        const QString interrotta = QStringLiteral("Connessione al database interrotta.");
        QTest::newRow("connessione chiusa dal motore") << "connection shutdown" << interrotta;
        QTest::newRow("motore spento") << "connection shutdown\nEngine is shutdown." << interrotta;
        QTest::newRow("database chiuso dall'amministratore") << "database /d/scuola.fdb shutdown" << interrotta;
        QTest::newRow("connessione già tolta") << "invalid database handle (no active connection)" << interrotta;
        QTest::newRow("server perso") << "Error reading data from the connection."
                                      << "Il collegamento al database si è interrotto (server fermo o rete assente). "
                                         "Controllare che il server del database sia acceso e raggiungibile, poi "
                                         "ripetere l'operazione.\r\nDettaglio: Error reading data from the "
                                         "connection. Could not prepare statement";
        QTest::newRow("altro errore") << "Table unknown\nTSIT"
                                      << "Nel database della scuola manca una tabella o una colonna che il programma "
                                         "usa: aggiornare il database alla versione richiesta dal programma o "
                                         "rivolgersi all'assistenza.\r\nDettaglio: Table unknown\nTSIT Could not "
                                         "prepare statement";
    }
    void errorTexts()
    {
        QFETCH(QString, motore);
        QFETCH(QString, testo);
        const QSqlError e(QStringLiteral("Could not prepare statement"), motore, QSqlError::StatementError,
                          QStringLiteral("-902"));
        QCOMPARE(TQxSQLConnection::TestoErrore(e), testo);
    }

    // The engine installs its handlers at its first call; the connection puts
    // ours back, so a SIGTERM no longer cuts the connection under the program.
    void signalBecomesARequestAndTheConnectionLives()
    {
        QVERIFY(!TQxArresto::Richiesto());
        TQxScriptedInteraction io;
        auto conn = ConnessioneDiProva(io, m_db);
        QVERIFY(conn->Open(io));

        QSignalSpy richieste(TQxArresto::Notifica(), &TQxArresto::Richiesta);
        std::raise(SIGTERM);
        QVERIFY(TQxArresto::Richiesto()); // at once, for a run without an event loop
        QCOMPARE(TQxArresto::Segnale(), int(SIGTERM));
        QCOMPARE(TQxArresto::CodiceUscita(), 143);
        QVERIFY(richieste.wait(5000));
        QCOMPARE(richieste.size(), 1);
        QCOMPARE(richieste.first().first().toInt(), int(SIGTERM));
        QVERIFY_THROWS_EXCEPTION(TQxInterruzione, TQxArresto::Controlla());

        QVERIFY(!LoadEnumValues(conn->Connection(), QStringLiteral("SELECT IANSID, SANSANNODESC FROM VANS_ANNISCOLAST"))
                     .isEmpty());
    }

    // Last: the engine of this process goes down under an open connection.
    void engineShutdownReadsInOurWords()
    {
        TQxScriptedInteraction io;
        auto conn = ConnessioneDiProva(io, m_db);
        QVERIFY(conn->Open(io));
        QCOMPARE(fb_shutdown(2000, fb_shutrsn_app_stopped), 0);
        try {
            LoadEnumValues(conn->Connection(), QStringLiteral("SELECT IANSID, SANSANNODESC FROM VANS_ANNISCOLAST"));
            QFAIL("the query ran on a connection the engine had shut down");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Connessione al database interrotta."));
        }
    }
};

QTEST_MAIN(TestArresto)
#include "test_arresto.moc"
