// The programs against a Firebird server of the test's own on loopback, as a
// school's office runs them: schooldb and Dok with host/port:path and the
// password from a file, the window login, the login faults, two exports at once.
#include "../CartellaPrivataDiProva.h"
#include "DemoData.h"
#include "FirebirdDatabase.h"
#include "FirebirdServer.h"
#include "Programma.h"
#include "SchoolDatabase.h"
#include "SqlScript.h"
#include "TQxSQLConnection.h"
#include "TQxWidgetInteraction.h"
#include "TZip.h"
#include "TfmQxLogin.h"
#include "../export/FileDiProva.h"
#include "../suite/ModaleDiProva.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

const char kTimbro[] = "201609301230";

// The entries of an archive with the run's time stamp replaced by a fixed one,
// each with its sorted lines.
QMap<QString, QByteArrayList> contenuto(const QString &archivio)
{
    QMap<QString, QByteArrayList> c;
    const QString nome = QFileInfo(archivio).fileName();
    const QString timbro = nome.mid(nome.lastIndexOf(QLatin1Char('_')) + 1, 12);
    for (const QString &voce : TZip::Entries(archivio)) {
        QString chiave = voce;
        chiave.replace(timbro, QString::fromLatin1(kTimbro));
        c.insert(chiave, righe(TZip::Read(archivio, voce)));
    }
    return c;
}

// The pupil codes of a kind-0 archive: the code field of each pupil record and
// the pupil's code in each situation record.
struct CodiciArchivio
{
    QSet<QByteArray> alunni;
    QSet<QByteArray> situazioni;
};

CodiciArchivio codiciArchivio(const QString &archivio)
{
    CodiciArchivio c;
    for (const QString &voce : TZip::Entries(archivio)) {
        QSet<QByteArray> *insieme = nullptr;
        int campo = 0;
        if (voce.endsWith(QLatin1String("TB_ALU_ALUNNI.TXT")))
            insieme = &c.alunni, campo = 23;
        else if (voce.endsWith(QLatin1String("TB_ALU_SIT.TXT")))
            insieme = &c.situazioni, campo = 10;
        else
            continue;
        for (const QByteArray &riga : TZip::Read(archivio, voce).split('\n')) {
            const QByteArrayList campi = riga.trimmed().split('|');
            if (campi.size() > campo)
                insieme->insert(campi.at(campo));
        }
    }
    return c;
}

// The columns of a table that a copy of a row carries, its key left out.
QStringList colonne(const QSqlDatabase &db, const QString &tabella, const QStringList &tranne)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                             "ORDER BY RDB$FIELD_POSITION"));
    q.bindValue(QStringLiteral(":T"), tabella);
    QStringList c;
    if (q.exec())
        while (q.next())
            if (!tranne.contains(q.value(0).toString()))
                c << q.value(0).toString();
    return c;
}

// What the school-management program does while an export runs, in a process
// of its own: every few milliseconds, in one transaction each, a pupil enrolled
// with a situation (a copy of one of the site), one of those withdrawn again, or
// a pupil of the site withdrawn or back, until the file `fine` appears. Prints
// the transactions committed.
int scrittore(const QString &database, const QString &fileParola, const QString &fine)
{
    QFile f(fileParola);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QString parola = QString::fromUtf8(f.readLine()).trimmed();
    int confermate = 0;
    {
        QSqlDatabase db = schooldb::addConnection(QStringLiteral("scrittore"), database, QStringLiteral("SYSDBA"), parola);
        schooldb::openOrThrow(db);
        const QStringList ana = colonne(db, QStringLiteral("TANA_ANAGRAFICHE"), {QStringLiteral("IANAID")});
        const QStringList sit =
            colonne(db, QStringLiteral("TSIT_SITUAZIONI"), {QStringLiteral("ISITID"), QStringLiteral("IANAID")});
        QList<QPair<int, int>> origini; // situation, pupil
        {
            QSqlQuery q(db);
            // The situations a kind-0 run of the site reads: their copies land in its files.
            if (!q.exec(QStringLiteral(
                    "SELECT sit.ISITID, sit.IANAID FROM TSIT_SITUAZIONI sit JOIN TCLSPST cp ON cp.ICLSPSTID = "
                    "sit.ICLSPSTID JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID JOIN TDWGSED ds ON ds.IDWGSEDID = "
                    "cls.IDWGSEDID JOIN TSEDINF_SEDEINFO si ON si.ISEDID = ds.ISEDID WHERE si.SSEDINFCODMECC = "
                    "'XXIS00000X' AND sit.ISITORDINE = 1 AND sit.DSTART = '2016-09-01' AND sit.IPOSATTID = 1")))
                return 1;
            while (q.next())
                origini.append({q.value(0).toInt(), q.value(1).toInt()});
        }
        if (origini.isEmpty())
            return 1;
        const QString sqlAna = QStringLiteral("INSERT INTO TANA_ANAGRAFICHE (IANAID, %1) SELECT CAST(:NUOVO AS INTEGER), "
                                              "%1 FROM TANA_ANAGRAFICHE WHERE IANAID = :ORIGINE")
                                   .arg(ana.join(QStringLiteral(", ")));
        const QString sqlSit = QStringLiteral("INSERT INTO TSIT_SITUAZIONI (ISITID, IANAID, %1) SELECT CAST(:NUOVA AS "
                                              "INTEGER), CAST(:ALUNNO AS INTEGER), %1 FROM TSIT_SITUAZIONI WHERE ISITID = "
                                              ":ORIGINE")
                                   .arg(sit.join(QStringLiteral(", ")));
        QList<int> iscritti;
        int prossimo = 9000000;
        QRandomGenerator caso(7);
        while (!QFileInfo::exists(fine)) {
            if (!db.transaction())
                return 1;
            // Made inside the transaction, so that they run in it.
            QSqlQuery primo(db), secondo(db);
            const int azione = caso.bounded(3);
            if (azione == 0) {
                // A pupil of the site stops attending, or attends again.
                primo.prepare(QStringLiteral("UPDATE TSIT_SITUAZIONI SET IPOSATTID = CASE WHEN IPOSATTID = 1 THEN 9 "
                                             "ELSE 1 END WHERE ISITID = :SIT"));
                primo.bindValue(QStringLiteral(":SIT"), origini.at(caso.bounded(int(origini.size()))).first);
                secondo.prepare(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            } else if (azione == 1 || iscritti.isEmpty()) {
                const auto [origineSit, origineAna] = origini.at(caso.bounded(int(origini.size())));
                const int nuovo = prossimo++;
                primo.prepare(sqlAna);
                primo.bindValue(QStringLiteral(":NUOVO"), nuovo);
                primo.bindValue(QStringLiteral(":ORIGINE"), origineAna);
                secondo.prepare(sqlSit);
                secondo.bindValue(QStringLiteral(":NUOVA"), nuovo);
                secondo.bindValue(QStringLiteral(":ALUNNO"), nuovo);
                secondo.bindValue(QStringLiteral(":ORIGINE"), origineSit);
                iscritti.append(nuovo);
            } else {
                const int alunno = iscritti.takeAt(caso.bounded(int(iscritti.size())));
                primo.prepare(QStringLiteral("DELETE FROM TSIT_SITUAZIONI WHERE IANAID = :ALUNNO"));
                primo.bindValue(QStringLiteral(":ALUNNO"), alunno);
                secondo.prepare(QStringLiteral("DELETE FROM TANA_ANAGRAFICHE WHERE IANAID = :ALUNNO"));
                secondo.bindValue(QStringLiteral(":ALUNNO"), alunno);
            }
            if (!primo.exec() || !secondo.exec()) {
                qWarning("%s", qPrintable(primo.lastError().text() + secondo.lastError().text()));
                db.rollback();
                return 1;
            }
            if (!db.commit())
                return 1;
            ++confermate;
            QThread::msleep(1);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scrittore"));
    printf("%d\n", confermate);
    return 0;
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FirebirdServer> m_server;
    QString m_demo;       // the demo institute on the server
    QString m_demoLocale; // the same institute in an embedded file

    QString percorso(const QString &nome) const { return m_dir.filePath(nome); }

    QStringList esporta(const QString &database, const QString &sede, const QString &uscita) const
    {
        return {"--batch", "--database", database, "--user", "SYSDBA", "--password-file", m_server->PasswordFile(),
                "--year", "2016/2017", "--kind", "0", "--site", sede, "--output", uscita,
                "--on-rejected", "continue"};
    }

    // The SIDI simulator with the user segreteria and the given booking codes
    // (a JSON object by site); the options that make Dok ask it for a new code,
    // none when it did not start.
    static QStringList avviaSimulatore(QProcess &simulatore, const QTemporaryDir &sim, const QByteArray &codici)
    {
        const QString fixture = sim.filePath(QStringLiteral("fixture.json"));
        const QString parola = sim.filePath(QStringLiteral("sidi.pw"));
        const QString config = sim.filePath(QStringLiteral("sidi.ini"));
        if (!scriviFile(fixture, R"({ "users": { "segreteria": "Pw.2016" }, "bookingCodes": )" + codici + " }")
            || !scriviFile(parola, "Pw.2016\n"))
            return {};
        simulatore.start(programma(QStringLiteral("sidisim")), {"--fixture", fixture, "--write-config", config});
        if (!simulatore.waitForReadyRead(30000))
            return {};
        return {"--force-booking", "--sidi-user", "segreteria", "--sidi-password-file", parola, "--sidi-config", config};
    }

    QStringList fileDiLavoro() const
    {
        return QDir(cartellaPrivataDiProva(percorso(QStringLiteral("tmp"))) + QStringLiteral("/Flussi")).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(percorso(QStringLiteral("tmp"))));
        m_server = std::make_unique<FirebirdServer>(percorso(QStringLiteral("fb")));
        QVERIFY2(m_server->Start(), qPrintable(m_server->Error()));

        // The tool builds the demo institute on the server, as a school's technician would.
        m_demo = m_server->Database(QStringLiteral("demo.fdb"));
        const Esito e = esegui(QStringLiteral("schooldb"),
                               {"demo", m_demo, "--pupils", "80", "--seed", "3", "--password-file",
                                m_server->PasswordFile()},
                               m_dir.path());
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY(QFileInfo::exists(m_server->DataFolder() + QStringLiteral("/demo.fdb")));
        m_demoLocale = percorso(QStringLiteral("demo-locale.fdb"));
        schooldb::createDemoDatabase(m_demoLocale, {80, 3});
    }

    void cleanupTestCase()
    {
        m_server->Stop();
    }

    void schooldbOnTheServer_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("create") << QStringList{"create", "vuoto.fdb", "--password-file", "PW"} << 0 << QString();
        QTest::newRow("senza password") << QStringList{"create", "altro.fdb"} << 64
                                        << "Un database su server richiede --password-file.";
        QTest::newRow("password sbagliata") << QStringList{"create", "altro.fdb", "--password-file", "BAD"} << 1
                                            << "Impossibile creare il database";
        QTest::newRow("esiste già") << QStringList{"create", "demo.fdb", "--password-file", "PW"} << 1
                                    << "Impossibile creare il database";
    }
    void schooldbOnTheServer()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(int, uscita);
        QFETCH(QString, messaggio);
        const QString sbagliata = percorso(QStringLiteral("sbagliata.pw"));
        QVERIFY(scriviFile(sbagliata, "sbagliata\n"));
        argomenti[1] = m_server->Database(argomenti.at(1));
        argomenti.replaceInStrings(QRegularExpression(QStringLiteral("^PW$")), m_server->PasswordFile());
        argomenti.replaceInStrings(QRegularExpression(QStringLiteral("^BAD$")), sbagliata);
        const Esito e = esegui(QStringLiteral("schooldb"), argomenti, m_dir.path());
        QVERIFY2(e.codice == uscita, qPrintable(e.err));
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        if (uscita == 0) {
            // The new database is a school database the programs accept.
            TQxSQLConnection c;
            c.DatabaseVersion = QStringLiteral("6.95.13");
            c.Database = argomenti.at(1);
            TQxWidgetInteraction io;
            onNextModal([this](QWidget *w) {
                auto *login = qobject_cast<TfmQxLogin *>(w);
                QVERIFY(login);
                login->edPassword->setText(m_server->Password());
                login->buOk->click();
            });
            QVERIFY2(c.Open(io), qPrintable(c.LastError()));
        }
    }

    // The hand-written record files of the fixture institute, now read through the server.
    void recordFilesAsOnTheEmbeddedFile()
    {
        const QString casi =
            qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/export/avvio/");
        const QString script = QString::fromUtf8(leggi(casi + QStringLiteral("fixture.sql")));
        const QString db = m_server->Database(QStringLiteral("avvio.fdb"));
        schooldb::createSchoolDatabase(db, schooldb::kDefaultUser, m_server->Password(), [&](QSqlDatabase &c) {
            schooldb::runSqlScript(c, script);
            schooldb::runSqlScript(c, QStringLiteral("INSERT INTO TPRM_PARAM (IPRMID, SPRMPROG, SPRMCOD, IPRMVAL) "
                                                     "VALUES (4100, 'kbd', 'bUseIdSidiInd', 1);"));
        });
        const Esito e = esegui(QStringLiteral("Dok"),
                               esporta(db, QStringLiteral("XXIC00000X"), percorso(QStringLiteral("avvio")))
                                   + QStringList{"--site-id", "5"},
                               m_dir.path());
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QMap<QString, QByteArrayList> c = contenuto(e.out.trimmed());
        const QStringList attesi = QDir(casi + QStringLiteral("expected")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(c.keys(), attesi);
        for (const QString &nome : attesi)
            QCOMPARE(c.value(nome), righe(leggi(casi + QStringLiteral("expected/") + nome)));
        QVERIFY(fileDiLavoro().isEmpty());
    }

    void loginFaults_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("password sbagliata")
            << QStringLiteral("demo.fdb") << QByteArray("sbagliata\n")
            << QStringLiteral("Errore: Utente o password non validi per il database ");
        QTest::newRow("porta senza server")
            << QStringLiteral("PORTA") << QByteArray()
            << QStringLiteral("Errore: Il server del database non risponde all'indirizzo 127.0.0.1/");
        QTest::newRow("database non nostro")
            << QStringLiteral("altro.fdb") << QByteArray()
            << QStringLiteral("Errore: Il database %1 non è un database della scuola oppure è di una versione troppo "
                              "vecchia.\n");
        QTest::newRow("percorso inesistente")
            << QStringLiteral("manca.fdb") << QByteArray()
            << QStringLiteral("Errore: Il database %1 non esiste sul server o non si può aprire.");
    }
    void loginFaults()
    {
        QFETCH(QString, database);
        QFETCH(QByteArray, password);
        QFETCH(QString, messaggio);
        QString indirizzo = m_server->Database(database);
        if (database == QLatin1String("altro.fdb") && !QFileInfo::exists(m_server->DataFolder() + QStringLiteral("/altro.fdb")))
            schooldb::createDatabaseFile(indirizzo, schooldb::kDefaultUser, m_server->Password());
        if (database == QLatin1String("PORTA")) {
            QTcpServer libera; // a port nobody listens on once it is closed
            QVERIFY(libera.listen(QHostAddress::LocalHost, 0));
            indirizzo = QStringLiteral("127.0.0.1/%1:%2/demo.fdb").arg(libera.serverPort()).arg(m_server->DataFolder());
        }
        messaggio.replace(QStringLiteral("%1"), indirizzo);
        QStringList opzioni = esporta(indirizzo, QStringLiteral("XXIC00000X"), percorso(QStringLiteral("login")));
        if (!password.isEmpty()) {
            const QString file = percorso(QStringLiteral("login.pw"));
            QVERIFY(scriviFile(file, password));
            opzioni[opzioni.indexOf(QStringLiteral("--password-file")) + 1] = file;
        }
        const Esito e = esegui(QStringLiteral("Dok"), opzioni, m_dir.path());
        QCOMPARE(e.codice, 1);
        // Only the program's own line: no warning of the SQL driver around it.
        QVERIFY2(e.err.startsWith(messaggio), qPrintable(e.err));
        QCOMPARE(e.err.count(QLatin1Char('\n')), 1);
        QVERIFY(e.out.isEmpty());
        QVERIFY(!QFileInfo::exists(m_server->DataFolder() + QStringLiteral("/manca.fdb")));
    }

    // The window login: the password asked for the server, the connection opened
    // with it; a wrong one is told in a message and leaves the connection closed.
    void windowLogin()
    {
        for (const QString &password : {QStringLiteral("sbagliata"), m_server->Password()}) {
            TQxSQLConnection c;
            c.DatabaseVersion = QStringLiteral("6.95.13");
            c.Database = m_demo;
            TQxWidgetInteraction io;
            QString avviso;
            onNextModal([&](QWidget *w) {
                auto *login = qobject_cast<TfmQxLogin *>(w);
                QVERIFY(login);
                QCOMPARE(login->edDatabase->text(), m_demo);
                QCOMPARE(login->edUser->text(), QStringLiteral("SYSDBA"));
                QTest::keyClicks(login->edPassword, password);
                if (password != m_server->Password())
                    onNextModal([&avviso](QWidget *box) {
                        avviso = static_cast<QMessageBox *>(box)->text();
                        box->close();
                    });
                login->buOk->click();
            });
            const bool aperto = c.Open(io);
            QCOMPARE(aperto, password == m_server->Password());
            if (aperto) {
                QSqlQuery q(c.Connection());
                QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM TSED_SEDI")) && q.next());
                QVERIFY(q.value(0).toInt() > 0);
            } else {
                QVERIFY2(avviso.startsWith(QStringLiteral("Utente o password non validi")), qPrintable(avviso));
            }
        }
    }

    // Two sites exported at the same time from one server: each archive is the one
    // the embedded file gives. The booking code one run asks of SIDI and stores is
    // the code the next run of that site finds.
    void twoExportsAtOnceAndTheStoredBookingCode()
    {
        QTemporaryDir sim;
        QProcess simulatore;
        const QStringList prenota = avviaSimulatore(simulatore, sim, R"({ "XXIC00000X": "QW7RT" })");
        QVERIFY(!prenota.isEmpty());
        QProcess a, b;
        avvia(a, QStringLiteral("Dok"),
              esporta(m_demo, QStringLiteral("XXIC00000X"), percorso(QStringLiteral("a"))) + prenota, m_dir.path());
        avvia(b, QStringLiteral("Dok"),
              esporta(m_demo, QStringLiteral("XXIS00000X"), percorso(QStringLiteral("b")))
                  + QStringList{"--site-id", "7"},
              m_dir.path());
        const Esito ea = attendi(a);
        const Esito eb = attendi(b);
        simulatore.kill();
        simulatore.waitForFinished();
        QVERIFY2(ea.codice == 0, qPrintable(ea.err));
        QVERIFY2(eb.codice == 0, qPrintable(eb.err));

        // The same export of the embedded file.
        const Esito lb = esegui(QStringLiteral("Dok"),
                                esporta(m_demoLocale, QStringLiteral("XXIS00000X"), percorso(QStringLiteral("lb")))
                                    + QStringList{"--site-id", "7"},
                                m_dir.path());
        QVERIFY2(lb.codice == 0, qPrintable(lb.err));
        const auto cb = contenuto(eb.out.trimmed());
        QVERIFY(!cb.isEmpty());
        QCOMPARE(cb, contenuto(lb.out.trimmed()));

        // Without SIDI: the code stored by the first run, and the same records.
        const Esito c = esegui(QStringLiteral("Dok"),
                               esporta(m_demo, QStringLiteral("XXIC00000X"), percorso(QStringLiteral("c"))),
                               m_dir.path());
        QVERIFY2(c.codice == 0, qPrintable(c.err));
        const auto ca = contenuto(ea.out.trimmed());
        QVERIFY(ca.firstKey().startsWith(QStringLiteral("##XXIC00000XQW7RT")));
        QCOMPARE(contenuto(c.out.trimmed()), ca);
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // The site's booking-code row held by another user's open transaction: the
    // code SIDI gives cannot be stored; after AttesaBlocco seconds the run ends
    // with the site named, and the stored code is the one it was.
    void bookingCodeHeldByAnotherUser()
    {
        QTemporaryDir sim;
        QProcess simulatore;
        const QStringList prenota = avviaSimulatore(simulatore, sim, R"({ "XXIS00000X": "ZZ9ZZ" })");
        QVERIFY(!prenota.isEmpty());
        const QString ini = percorso(QStringLiteral("main/etc/database.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QVERIFY(scriviFile(ini, "[Database]\nAttesaBlocco=2\n"));
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const QString db = m_server->Database(QStringLiteral("prenotazione.fdb"));
        schooldb::createDemoDatabase(db, {80, 3}, QString::fromLatin1(schooldb::kDefaultUser), m_server->Password());
        const auto codice = [&](QSqlDatabase &c) {
            QSqlQuery q(c);
            return q.exec(QStringLiteral("SELECT SSCODPRENOTAZIONE FROM TSCOD_CODICETEVO WHERE SSCODMECC = "
                                         "'XXIS00000X'"))
                           && q.next()
                       ? q.value(0).toString()
                       : QStringLiteral("<nessuno>");
        };
        Esito e;
        QString prima, dopo;
        {
            QSqlDatabase altro = schooldb::addConnection(QStringLiteral("altro"), db,
                                                         QString::fromLatin1(schooldb::kDefaultUser), m_server->Password());
            schooldb::openOrThrow(altro);
            prima = codice(altro);
            QVERIFY(altro.transaction());
            QSqlQuery q(altro);
            QVERIFY(q.exec(QStringLiteral("UPDATE TSCOD_CODICETEVO SET SSCODPRENOTAZIONE = SSCODPRENOTAZIONE")));
            QVERIFY(q.numRowsAffected() > 0);
            e = esegui(QStringLiteral("Dok"),
                       esporta(db, QStringLiteral("XXIS00000X"), percorso(QStringLiteral("prenotazione")))
                           + QStringList{"--site-id", "7"} + prenota,
                       m_dir.path());
            altro.rollback();
            dopo = codice(altro);
            altro.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("altro"));
        QFile::remove(ini);
        simulatore.kill();
        simulatore.waitForFinished();
        QVERIFY2(e.codice == 1, qPrintable(QString::number(e.codice) + QLatin1Char('\n') + e.err));
        QVERIFY2(e.err.contains(QStringLiteral("Impossibile salvare il codice prenotazione della sede XXIS00000X: un "
                                               "altro utente lo sta modificando. Riprovare più tardi.")),
                 qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        QCOMPARE(dopo, prima);
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // Another secretary enrols and withdraws pupils while kind-0 exports run: each
    // archive is one state of the database, every situation's pupil in the pupil
    // file and every pupil with its situation, however the writes fall.
    void exportsWhileAnotherUserWrites()
    {
        const QString db = m_server->Database(QStringLiteral("concorrenza.fdb"));
        const Esito demo = esegui(QStringLiteral("schooldb"),
                                  {"demo", db, "--pupils", "3000", "--seed", "5", "--password-file",
                                   m_server->PasswordFile()},
                                  m_dir.path());
        QVERIFY2(demo.codice == 0, qPrintable(demo.err));

        const QString fine = percorso(QStringLiteral("fine-scrittore"));
        QProcess scrittore;
        scrittore.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        scrittore.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--scrittore"), db, m_server->PasswordFile(), fine});
        QVERIFY(scrittore.waitForStarted());

        constexpr int kEsportazioni = 6;
        for (int n = 0; n < kEsportazioni; ++n) {
            const Esito e = esegui(QStringLiteral("Dok"),
                                   esporta(db, QStringLiteral("XXIS00000X"), percorso(QStringLiteral("conc%1").arg(n)))
                                       + QStringList{"--site-id", "7"},
                                   m_dir.path());
            QVERIFY2(e.codice == 0, qPrintable(e.err));
            const CodiciArchivio c = codiciArchivio(e.out.trimmed());
            QVERIFY(c.alunni.size() > 100);
            QCOMPARE(c.situazioni - c.alunni, QSet<QByteArray>());
            QCOMPARE(c.alunni - c.situazioni, QSet<QByteArray>());
            // A situation may be rejected with its pupil (the writer's copies have
            // no address), never because its pupil was not read at all.
            static const QRegularExpression senzaAlunno(
                QStringLiteral("Relazioni dipendenza errate: +IDAlunno - +valore: \\S+\\r?\\n +Alunno: *\\r?\\n"));
            QVERIFY2(!senzaAlunno.match(e.err).hasMatch(), qPrintable(e.err));
        }
        QVERIFY(scriviFile(fine, ""));
        QVERIFY(scrittore.waitForFinished(60000));
        QCOMPARE(scrittore.exitCode(), 0);
        // Enough writes to have landed in the middle of every run.
        const int scritture = scrittore.readAllStandardOutput().trimmed().toInt();
        QVERIFY2(scritture > 10 * kEsportazioni, qPrintable(QString::number(scritture)));
        QVERIFY(fileDiLavoro().isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--scrittore") == 0) {
        QCoreApplication app(argc, argv);
        return scrittore(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    TestServer test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_server.moc"
