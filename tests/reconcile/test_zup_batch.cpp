/*
 * Drives the Zup program in batch mode as a child process against a SIDI simulator and a copied
 * demo Firebird database, then checks its exit code, its stdout and stderr, and the rows it left
 * behind. Each case works on its own copy of a template database built once in initTestCase, while
 * init restores the simulator's certified pupils so that cases which edit them do not affect the
 * next. avvia builds the command line from opzioni plus the case's options; zup, zupFermato and
 * zupDallaCartella wait by spinning this process's event loop, because the simulator answers from
 * it. v and righe read results through a short-lived connection named "verifica" that is removed
 * after each use.
 */
#include "ZupProva.h"
#include "../TinyProxy.h"

#include <DemoData.h>
#include <ImpostazioniGateway.h>
#include <FirebirdDatabase.h>
#include <FirebirdServer.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlRecord>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace zupprova;

class TestZupBatch : public QObject
{
    Q_OBJECT

    Ambiente m_env;
    // Template database built once by avviaDemo; copia duplicates it for each case so that no case
    // sees another's writes.
    QString m_modello;
    // Path of the SIDI password file passed with --sidi-password-file; scaricoRifiutato points it
    // at a wrong file for one run and then restores it.
    QString m_password;
    // Counter shared by every copy this class makes (demo, grande and bloccato files), so each
    // copy gets a distinct file name in the shared directory.
    int m_caso = 0;
    QList<QHash<QString, QString>> m_certificati; // the demo's, as the cases find them
    QString m_grande;                               // a larger institute, for the stops
    // Certified pupils extracted from m_grande, built the first time arresto runs and reused by
    // its later data rows.
    QList<QHash<QString, QString>> m_certificatiGrande;
    std::unique_ptr<FirebirdServer> m_server; // for the cases that need a second user

    // Outcome of one run: the exit code, plus the whole stdout and stderr as text.
    struct Esito
    {
        // The real exit code, or from zupFermato -1 for a run killed after its time limit and -2
        // for a run that ended before the signal could be sent.
        int uscita;
        QString out;
        QString err;
    };

    // Zup --batch on the database, against the simulator, with the options of every run and these.
    void avvia(QProcess &p, const QString &db, const QStringList &altri,
               const QProcessEnvironment &ambiente = QProcessEnvironment())
    {
        // Starts from the system environment; QProcessEnvironment::insert of another environment
        // overrides existing keys, so entries in ambiente win over both the system values and
        // SIDILINK_CLASSES.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SIDILINK_CLASSES"), m_env.registry);
        env.insert(ambiente);
        p.setProcessEnvironment(env);
        // The binary is taken from SIDILINK_BIN_DIR; the command line is the common options, then
        // the simulator's config and the main directory, then the case's own options, in that
        // order.
        p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/Zup"),
                opzioni(db)
                    + QStringList{QStringLiteral("--sidi-config"), m_env.config, QStringLiteral("--main-dir"),
                                  m_env.dir.filePath(QStringLiteral("main"))}
                    + altri);
    }

    // The options of every run.
    QStringList opzioni(const QString &db) const
    {
        // Every run is batch mode as SYSDBA for the school year 2016/2017 with SIDI user
        // segreteria; m_password is read at call time, so a temporary swap of it reaches the run.
        return {QStringLiteral("--batch"),   QStringLiteral("--database"),  db,
                QStringLiteral("--user"),    QStringLiteral("SYSDBA"),      QStringLiteral("--year"),
                QStringLiteral("2016/2017"), QStringLiteral("--sidi-user"), QStringLiteral("segreteria"),
                QStringLiteral("--sidi-password-file"), m_password};
    }

    // Runs Zup to completion with no time limit, so a run that never ends also stalls the test.
    Esito zup(const QString &db, const QStringList &altri, const QProcessEnvironment &ambiente = QProcessEnvironment())
    {
        QProcess p;
        avvia(p, db, altri, ambiente);
        // The simulator answers from this process's event loop.
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(20);
        // Both streams are read only after the exit and decoded with the local 8-bit codec,
        // whereas zupFermato decodes stderr as UTF-8 while the run is still going.
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QString copia()
    {
        // The pre-increment gives demo1.fdb on the first call, demo2.fdb on the next, and so on,
        // so copies never overwrite one another.
        const QString file = m_env.dir.filePath(QStringLiteral("demo%1.fdb").arg(++m_caso));
        QFile::copy(m_modello, file);
        return file;
    }

    // Returns what valore yields for the query on the given file, through a connection opened only
    // for this call.
    QVariant v(const QString &file, const QString &sql)
    {
        QVariant r;
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("verifica"), file);
            r = valore(db, sql);
            db.close();
        }
        // The QSqlDatabase handle is destroyed by the inner scope first, because Qt removes a
        // connection cleanly only when no handle to it is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
        return r;
    }

    // Every row of a query, one line each, the values separated by "|".
    QString righe(const QString &file, const QString &sql)
    {
        QStringList out;
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("verifica"), file);
            {
                QSqlQuery q(db);
                // A failed query adds an "errore:" line carrying the SQL instead of stopping, so
                // the returned text still changes and a comparison shows which query failed.
                if (!q.exec(sql))
                    out << QStringLiteral("errore: ") + sql;
                while (q.next()) {
                    QStringList r;
                    for (int i = 0; i < q.record().count(); ++i)
                        r << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                    out << r.join(QLatin1Char('|'));
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
        return out.join(QLatin1Char('\n'));
    }

    // What a download leaves: the staging and the registry's certified columns.
    QString stato(const QString &file)
    {
        // The staging dump and the registry dump are joined by a "--" line; scaricoNonSostituito
        // compares this whole string from before and after a run.
        return righe(file, QStringLiteral("SELECT * FROM TCSOG_SOGEITEVO ORDER BY ICSOGID")) + QStringLiteral("\n--\n")
               + righe(file, QStringLiteral("SELECT IANAID, SANACODALUSIDI, SANASTATOSOGEI, DANAAGGSOGEI, LANAS2F, "
                                            "SANANOME, SANACOGNOME FROM TANA_ANAGRAFICHE ORDER BY IANAID"));
    }

    // Returns a reference into the simulator's fixture, so assigning to it or editing its entries
    // changes what the next download returns.
    QList<QHash<QString, QString>> &certificati() { return m_env.sim->fixture().certifiedPupils; }

    // A run that gets a signal (none when 0) ritardoMs after stderr shows the text.
    Esito zupFermato(const QString &db, const QString &quando, int segnale, const QStringList &altri = {},
                     int ritardoMs = 0)
    {
        QProcess p;
        // Always targets site XXIC00000X; the extra options follow it.
        avvia(p, db, QStringList{QStringLiteral("--site"), QStringLiteral("XXIC00000X")} + altri);
        QString err;
        bool inviato = false;
        QElapsedTimer t;
        t.start();
        // Polls every 2 ms for up to 120 s and keeps adding to stderr, so the trigger text is
        // found even when it arrives split across several reads.
        while (p.state() != QProcess::NotRunning && t.elapsed() < 120000) {
            QTest::qWait(2);
            err += QString::fromUtf8(p.readAllStandardError());
            // The signal is sent at most once, and only after the trigger text has appeared and a
            // further ritardoMs have passed.
            if (segnale && !inviato && err.contains(quando)) {
                QTest::qWait(ritardoMs);
                ::kill(pid_t(p.processId()), segnale);
                inviato = true;
            }
        }
        err += QString::fromUtf8(p.readAllStandardError());
        // Still running after 120 s: the process is killed and the run is reported as exit -1 with
        // empty stdout.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return {-1, QString(), err};
        }
        // If a signal was wanted but never sent, the run ended before the trigger and is reported
        // as -2; with segnale 0 the real exit code is returned.
        return {inviato || !segnale ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()), err};
    }

    // Zup --batch with what the main directory names: the SIDI of its
    // etc/sidi.ini (no --sidi-config), else the built-in one, which a proxy
    // that is not there keeps out of reach.
    Esito zupDallaCartella(const QString &db, const QStringList &altri, const QString &datiUtente)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SIDILINK_CLASSES"), m_env.registry);
        // DOK_SIDI_INI is dropped, so a value from the outer environment cannot reach the run.
        env.remove(QStringLiteral("DOK_SIDI_INI"));
        // Both proxies point at port 9 on the loopback address, which keeps the built-in SIDI out
        // of reach as the comment above says.
        env.insert(QStringLiteral("https_proxy"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
        // XDG_DATA_HOME is the case's data folder, where the link row places its SidiLink link.
        env.insert(QStringLiteral("XDG_DATA_HOME"), datiUtente);
        p.setProcessEnvironment(env);
        // Neither --sidi-config nor a fixed --main-dir is passed here; the case adds --main-dir
        // itself in every row except the link one.
        p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/Zup"),
                opzioni(db) + QStringList{QStringLiteral("--site"), QStringLiteral("XXIC00000X")} + altri);
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(20);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        m_modello = m_env.dir.filePath(QStringLiteral("demo.fdb"));
        // The certified pupils are saved as they stand after avviaDemo, so init can put them back
        // before every case.
        avviaDemo(m_env, m_modello, 80);
        m_certificati = certificati();
        m_password = m_env.dir.filePath(QStringLiteral("pw.txt"));
        QFile pw(m_password);
        QVERIFY(pw.open(QIODevice::WriteOnly));
        // The SIDI password on one line; the file is closed when pw goes out of scope at the end
        // of the function.
        pw.write("Pw.2016\n");
    }

    void init()
    {
        // Runs before every case and every data row, undoing the edits made by
        // scaricoNonSostituito, nomeAdattato and arresto.
        certificati() = m_certificati;
    }

    void percorsoDefault()
    {
        const QString db = copia();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        QVERIFY2(e.uscita == 0, qPrintable(e.err));
        // The default path prints exactly one tab-separated line: the page name tsOK followed by
        // two counts.
        const QStringList righe = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(righe.size(), 1);
        const QStringList campi = righe.first().split(QLatin1Char('\t'));
        QCOMPARE(campi.value(0), QStringLiteral("tsOK"));
        // Counts the staged pupils that match a registry pupil by tax code; both printed counts
        // must equal this number, and it must exceed 10.
        const int associati = v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO c JOIN TANA_ANAGRAFICHE a ON "
                                                   "a.SANACODFISCALE = c.SCSOGCODFISSOG")).toInt();
        QVERIFY(associati > 10);
        QCOMPARE(campi.value(1).toInt(), associati);
        QCOMPARE(campi.value(2).toInt(), associati);
        // The registry must hold as many SIDI codes starting with '5' as there are matched pupils,
        // one per match.
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE SANACODALUSIDI STARTING WITH '5'")).toInt(),
                 associati);
        // Only the bulk update ran: no tax code, name or birth data changed.
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIISANA IS NOT NULL")).toInt(), 0);
        // The progress text on stderr; arresto and rigaBloccata use it as the moment to send a
        // signal.
        QVERIFY(e.err.contains(QStringLiteral("Aggiornamento dati in corso")));
        // The cache holds names and tax codes of minors: the user's alone.
        const QString cache = m_env.dir.filePath(QStringLiteral("main/VAR/zup/EstraiAlunni.cds"));
        QVERIFY(QFile::exists(cache));
        // The 0x7077 mask keeps Qt's owner, group and other permission bits and drops the 0x0700
        // bits that depend on the current user; 0x6000 is then read and write for the owner only,
        // and 0x7000 is read, write and execute for the owner only.
        const auto modo = [](const QString &f) { return int(QFile::permissions(f) & 0x7077); };
        QCOMPARE(modo(cache), 0x6000);
        QCOMPARE(modo(m_env.dir.filePath(QStringLiteral("main/VAR/zup"))), 0x7000);
        QCOMPARE(modo(m_env.dir.filePath(QStringLiteral("main/VAR"))), 0x7000);
        // The main directory --main-dir named, made by the run.
        QCOMPARE(modo(m_env.dir.filePath(QStringLiteral("main"))), 0x7000);
    }

    // A main directory, or its etc/ files, that another user could have
    // written names a server and a certificate the run must not trust: the
    // simulator here stands for that server.
    void cartellaPrincipaleNonSicura_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("serveRoot"); // another user must own something
        QTest::addColumn<int>("uscita");
        QTest::addColumn<QString>("nominato"); // under the case's folder; what the message names
        // Columns: which tampering to apply, whether root is needed, the expected exit, and the
        // path under the temporary folder that stderr must name. Only the user's own folder is
        // expected to succeed.
        QTest::newRow("cartella dell'utente") << "utente" << false << 0 << "";
        QTest::newRow("link a una cartella d'altri") << "link" << true << 1 << "altrui";
        QTest::newRow("cartella scrivibile dal gruppo") << "gruppo" << false << 1 << "principale";
        QTest::newRow("etc d'altri") << "etc" << true << 1 << "principale/etc";
        QTest::newRow("sidi.ini scrivibile da tutti") << "sidi.ini" << false << 1 << "principale/etc/sidi.ini";
        QTest::newRow("sidi.ini d'altri") << "sidi.ini d'altri" << true << 1 << "principale/etc/sidi.ini";
    }
    void cartellaPrincipaleNonSicura()
    {
        QFETCH(QString, caso);
        QFETCH(bool, serveRoot);
        QFETCH(int, uscita);
        QFETCH(QString, nominato);
        // Giving files to another user needs root, so those rows are skipped otherwise.
        if (serveRoot && ::getuid() != 0)
            QSKIP("serve root per dare file e cartelle a un altro utente");
        QTemporaryDir t;
        QVERIFY(t.isValid());
        // Sets the owner and group of the path itself to 65534; lchown does not follow a final
        // symlink.
        const auto aNobody = [](const QString &f) { return ::lchown(QFile::encodeName(f).constData(), 65534, 65534) == 0; };
        // The main directory: "principale", or through the user's data folder a link to "altrui".
        const QString principale = t.filePath(caso == QLatin1String("link") ? QStringLiteral("altrui") : QStringLiteral("principale"));
        QVERIFY(QDir().mkpath(principale + QStringLiteral("/etc")));
        // A valid sidi.ini naming the simulator is written in every row, so only the ownership or
        // mode change separates the refused rows from the accepted one.
        m_env.sim->writeConfig(principale + QStringLiteral("/etc/sidi.ini"));
        const QString dati = t.filePath(QStringLiteral("dati"));
        QVERIFY(QDir().mkpath(dati));
        QStringList altri{QStringLiteral("--main-dir"), principale};
        if (caso == QLatin1String("link")) {
            // The link dati/SidiLink points at altrui, which is then given away; with --main-dir
            // removed, the main directory can only come from the data folder.
            QVERIFY(QFile::link(principale, dati + QStringLiteral("/SidiLink")));
            QVERIFY(aNobody(principale));
            altri.clear();
        } else if (caso == QLatin1String("gruppo")) {
            // 0775 makes the main directory writable by its group.
            QVERIFY(::chmod(QFile::encodeName(principale).constData(), 0775) == 0);
        } else if (caso == QLatin1String("etc")) {
            QVERIFY(aNobody(principale + QStringLiteral("/etc")));
        } else if (caso == QLatin1String("sidi.ini")) {
            QVERIFY(::chmod(QFile::encodeName(principale + QStringLiteral("/etc/sidi.ini")).constData(), 0666) == 0);
        } else if (caso == QLatin1String("sidi.ini d'altri")) {
            QVERIFY(aNobody(principale + QStringLiteral("/etc/sidi.ini")));
        }
        // Requests are cleared first, so an empty list afterwards proves that a refused run never
        // contacted the simulator.
        m_env.sim->clearRequests();
        const Esito e = zupDallaCartella(copia(), altri, dati);
        QVERIFY2(e.uscita == uscita, qPrintable(e.err));
        const QString cache = principale + QStringLiteral("/VAR/zup/EstraiAlunni.cds");
        if (uscita == 0) {
            QVERIFY(!m_env.sim->requests().isEmpty());
            QVERIFY(QFile::exists(cache));
            return;
        }
        // A refused run sent nothing, created no cache, and named the offending path.
        QVERIFY2(m_env.sim->requests().isEmpty(), qPrintable(e.err));
        QVERIFY(!QFile::exists(cache));
        QVERIFY2(e.err.contains(t.filePath(nominato)), qPrintable(e.err));
    }

    // The certified pupils through the school's proxy (tinyproxy with Basic
    // authentication) with the credentials the user stored once; without
    // them the run ends with the proxy's refusal and nothing written.
    void attraversoIlProxy_data()
    {
        QTest::addColumn<bool>("memorizzate");
        QTest::addColumn<int>("uscita");
        QTest::newRow("credenziali memorizzate") << true << 0;
        QTest::newRow("nessuna credenziale") << false << 1;
    }
    void attraversoIlProxy()
    {
        QFETCH(bool, memorizzate);
        QFETCH(int, uscita);
        QTemporaryDir cartella;
        // The proxy runs for this case only and is started in the temporary folder; a failed start
        // reports why.
        TinyProxy proxy;
        QString perche;
        QVERIFY2(proxy.avvia(cartella.path(), &perche), qPrintable(perche));
        QProcessEnvironment ambiente;
        // The XDG config paths point into the temporary folder, so only the credentials written
        // below, if any, can be found.
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), cartella.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_CONFIG_DIRS"), cartella.filePath(QStringLiteral("xdg")));
        ambiente.insert(QStringLiteral("https_proxy"), proxy.indirizzo());
        // An empty no_proxy sends even the local simulator through the proxy.
        ambiente.insert(QStringLiteral("no_proxy"), QString());
        if (memorizzate) {
            QString scritto;
            // Stores the proxy user, and the password encrypted with Cripta, under config/SidiLink
            // in the folder that XDG_CONFIG_HOME now names.
            QVERIFY2(sidi::ImpostazioniGateway::Scrivi(
                         cartella.filePath(QStringLiteral("config/SidiLink/YbAppDokSrv.ini")),
                         {{QStringLiteral("HTTP/PROXY_USER_NAME"), QString::fromLatin1(TinyProxy::kUtente)},
                          {QStringLiteral("HTTP/PROXY_PASSWORD"),
                           sidi::ImpostazioniGateway::Cripta(QString::fromLatin1(TinyProxy::kPassword))}},
                         &scritto),
                     qPrintable(scritto));
        }
        const QString db = copia();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")}, ambiente);
        QVERIFY2(e.uscita == uscita, qPrintable(e.err));
        // Checked in both rows; the proxy's log is printed if the check fails.
        QVERIFY2(proxy.connect(m_env.sim->baseUrl().authority()), qPrintable(proxy.log()));
        if (uscita == 0) {
            QVERIFY(e.out.startsWith(QStringLiteral("tsOK\t")));
        } else {
            // Without credentials, stderr carries the 407 message and stdout stays empty.
            QVERIFY2(e.err.contains(QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del "
                                                   "proxy mancanti o rifiutate")),
                     qPrintable(e.err));
            QVERIFY(e.out.isEmpty());
        }
    }

    void scaricoNonSostituito_data()
    {
        QTest::addColumn<QString>("proprieta");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        // Each row sets one property of one pupil to a value the staging cannot take, and gives
        // the text expected on stderr.
        QTest::newRow("codice alunno non numerico") << "codAlunno" << "12A"
                                                    << "Impossibile popolare tabella dati certificati SOGEI";
        QTest::newRow("codice alunno negativo") << "codAlunno" << "-5" << "Codice alunno SIDI non valido per l'alunno";
        QTest::newRow("stato di 3 caratteri") << "statoSogei" << "ZZZ" << "Dato certificato troppo lungo per l'alunno";
        QTest::newRow("CAP di 7 cifre") << "capRes" << "0018500" << "capRes = \"0018500\"";
    }

    // A second download that cannot be staged whole: exit 1 with the message,
    // the first download and the registry exactly as they were, nothing updated.
    void scaricoNonSostituito()
    {
        QFETCH(QString, proprieta);
        QFETCH(QString, valore);
        QFETCH(QString, messaggio);
        const QString db = copia();
        const Esito primo = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        QVERIFY2(primo.uscita == 0, qPrintable(primo.err));
        const QString prima = stato(db);
        // More than 40 lines shows that the first download really staged and wrote rows before the
        // comparison.
        QVERIFY(prima.count(QLatin1Char('\n')) > 40);
        const QString cache = m_env.dir.filePath(QStringLiteral("main/VAR/zup/EstraiAlunni.cds"));
        const QByteArray cachePrima = leggi(cache);
        QVERIFY(!cachePrima.isEmpty());
        // The second download would change every pupil's SIDI code and state.
        for (auto &p : certificati()) {
            p.insert(QStringLiteral("codAlunno"), QString::number(p.value(QStringLiteral("codAlunno")).toInt() + 7));
            p.insert(QStringLiteral("statoSogei"), QStringLiteral("97"));
        }
        // Index 2, the third pupil, gets the bad value; its surname must appear in the message.
        certificati()[2].insert(proprieta, valore);
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        QVERIFY2(e.uscita == 1, qPrintable(e.err));
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        QVERIFY2(e.err.contains(certificati()[2].value(QStringLiteral("cognome"))), qPrintable(e.err));
        // The bulk update must never start.
        QVERIFY2(!e.err.contains(QStringLiteral("Aggiornamento dati in corso")), qPrintable(e.err));
        QCOMPARE(e.out, QString());
        QCOMPARE(stato(db), prima);
        // The cache still holds the download the staging holds.
        QVERIFY(leggi(cache) == cachePrima);
    }

    void arresto_data()
    {
        QTest::addColumn<QString>("quando");
        QTest::addColumn<int>("segnale");
        QTest::newRow("SIGTERM nell'aggiornamento") << "Aggiornamento dati in corso" << int(SIGTERM);
        QTest::newRow("SIGINT nello staging") << "Inserimento dati SOGEI nel database" << int(SIGINT);
    }

    // A stop is honoured between two rows of whatever step is running: the
    // staging is never half-written, an update ends after the current pupil and
    // says how many it wrote, the exit code is the signal's.
    void arresto()
    {
        QFETCH(QString, quando);
        QFETCH(int, segnale);
        // The large database is created on the first row only, and its certified pupils are
        // derived from it with fixtureDaDatabase for site XXIC00000X and 2016.
        if (m_grande.isEmpty()) {
            m_grande = m_env.dir.filePath(QStringLiteral("grande.fdb"));
            schooldb::createDemoDatabase(m_grande, schooldb::DemoOptions{1200, 11});
            QSqlDatabase g = schooldb::openSchoolDatabase(QStringLiteral("grande"), m_grande);
            const QJsonArray alunni = QJsonDocument::fromJson(fixtureDaDatabase(g, QStringLiteral("XXIC00000X"), 2016))
                                          .object()
                                          .value(QStringLiteral("certifiedPupils"))
                                          .toArray();
            g.close();
            // The handle is reset before removeDatabase so that no copy of the connection is still
            // alive.
            g = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("grande"));
            for (const QJsonValue &a : alunni) {
                QHash<QString, QString> h;
                const QJsonObject o = a.toObject();
                // Every JSON value is flattened to a string; QJsonValue::toString gives an empty
                // string for values that are not strings.
                for (auto it = o.begin(); it != o.end(); ++it)
                    h.insert(it.key(), it.value().toString());
                m_certificatiGrande << h;
            }
        }
        // At least 500 pupils keep each step long enough for the signal to land inside it.
        QVERIFY2(m_certificatiGrande.size() >= 500, qPrintable(QString::number(m_certificatiGrande.size())));
        certificati() = m_certificatiGrande;
        const QString db = m_env.dir.filePath(QStringLiteral("grande%1.fdb").arg(++m_caso));
        QVERIFY(QFile::copy(m_grande, db));

        const Esito e = zupFermato(db, quando, segnale);
        // The exit code is 128 plus the signal number: 143 for SIGTERM (15), 130 for SIGINT (2).
        QVERIFY2(e.uscita == 128 + segnale, qPrintable(QString::number(e.uscita) + QLatin1Char('\n') + e.err));
        QVERIFY2(e.err.contains(QStringLiteral("Operazione interrotta dall'utente.")), qPrintable(e.err));
        QCOMPARE(e.out, QString());
        const int staged = v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt();
        const int aggiornati = v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL")).toInt();
        // The staging is all or nothing: either no rows at all or one per pupil.
        QVERIFY2(staged == 0 || staged == m_certificatiGrande.size(), qPrintable(QString::number(staged)));
        static const QRegularExpression gia(QStringLiteral("Alunni già aggiornati: (\\d+)\\."));
        const QRegularExpressionMatch m = gia.match(e.err);
        // SIGTERM row: the staging is complete, the reported count matches the rows with
        // DANAAGGSIDIIS set, and fewer than half of the staged pupils were updated.
        if (segnale == SIGTERM) {
            // Stopped in the bulk update, well before its end.
            QCOMPARE(staged, m_certificatiGrande.size());
            QVERIFY2(m.hasMatch(), qPrintable(e.err));
            QCOMPARE(m.captured(1).toInt(), aggiornati);
            QVERIFY2(aggiornati < staged / 2, qPrintable(QString::number(aggiornati)));
        } else {
            // SIGINT row: with no "già aggiornati" line, no registry row may be updated.
            QCOMPARE(aggiornati, m.hasMatch() ? m.captured(1).toInt() : 0);
        }
    }

    // A signal at any moment of the first second, the database's attach among
    // them: always the stop's exit code and message, never a database error.
    // The moments count from the reading of the password file, a pipe: the
    // program runs its own code by then.
    void arrestoNelPrimoSecondo_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::addColumn<int>("dopoMs");
        // Nine delays times two signals gives eighteen rows.
        for (int ms : {0, 20, 50, 100, 150, 200, 300, 500, 800}) {
            QTest::addRow("SIGINT a %d ms", ms) << int(SIGINT) << ms;
            QTest::addRow("SIGTERM a %d ms", ms) << int(SIGTERM) << ms;
        }
    }
    void arrestoNelPrimoSecondo()
    {
        QFETCH(int, segnale);
        QFETCH(int, dopoMs);
        const QString db = copia();
        const QString tubo = m_env.dir.filePath(QStringLiteral("password-%1-%2").arg(segnale).arg(dopoMs));
        // A FIFO makes the test's open below block until Zup opens it to read, so the delay starts
        // from that moment.
        QVERIFY(::mkfifo(QFile::encodeName(tubo).constData(), 0600) == 0);
        QProcess p;
        // --password-file names the FIFO; the SIDI password still comes from m_password.
        avvia(p, db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X"), QStringLiteral("--password-file"), tubo});
        QVERIFY(p.waitForStarted());
        {
            QFile password(tubo); // opens when the program opens it to read
            // Blocks until Zup opens the pipe to read; closing at the end of the scope gives it
            // end of file.
            QVERIFY(password.open(QIODevice::WriteOnly));
            password.write("masterkey\n");
        }
        // qSleep does not process events, so the simulator cannot answer during the delay.
        QTest::qSleep(dopoMs);
        // A run that ended within dopoMs would leave the signal nothing to stop.
        QVERIFY2(p.state() == QProcess::Running, "ended before the signal");
        ::kill(pid_t(p.processId()), segnale);
        // The simulator answers from this process's event loop.
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 10000)
            QTest::qWait(20);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            QFAIL("still running");
        }
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // NormalExit means Zup handled the signal and exited by itself rather than being killed by
        // it.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 128 + segnale, qPrintable(QString::number(p.exitCode()) + QLatin1Char('\n') + err));
        QVERIFY2(err.contains(QStringLiteral("Operazione interrotta dall'utente.")), qPrintable(err));
        // No connection-shutdown text from the database may appear, even when the signal lands
        // during the attach.
        QVERIFY2(!err.contains(QStringLiteral("connection shutdown")), qPrintable(err));
    }

    // A Romanian surname: staged with its base letters, the operator told once.
    void nomeAdattato()
    {
        const QString db = copia();
        // The first pupil gets a surname with letters the database's character set cannot hold.
        certificati()[0].insert(QStringLiteral("cognome"), QStringLiteral("ȘTEFĂNESCU"));
        const QString cf = certificati()[0].value(QStringLiteral("codiceFiscale"));
        const QString nome = certificati()[0].value(QStringLiteral("nome"));
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        QVERIFY2(e.uscita == 0, qPrintable(e.err));
        // The notice appears exactly once and shows the old and new full name, joined by an arrow.
        QCOMPARE(e.err.count(QStringLiteral("Nome adattato al set di caratteri del database: ")), 1);
        QVERIFY2(e.err.contains(QStringLiteral("Nome adattato al set di caratteri del database: ȘTEFĂNESCU %1 → STEFANESCU %1")
                                    .arg(nome)),
                 qPrintable(e.err));
        // The staging holds the surname with its base letters.
        QCOMPARE(v(db, QStringLiteral("SELECT SCSOGDESCOG FROM TCSOG_SOGEITEVO WHERE SCSOGCODFISSOG = '%1'").arg(cf)).toString(),
                 QStringLiteral("STEFANESCU"));
    }

    void percorsoAll_data()
    {
        QTest::addColumn<QString>("selezione");
        QTest::newRow("tutti") << "all";
        QTest::newRow("nessuno") << "none";
    }

    void percorsoAll()
    {
        QFETCH(QString, selezione);
        const QString db = copia();
        // --path ALL with --select set to all or none.
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X"), QStringLiteral("--path"),
                                 QStringLiteral("ALL"), QStringLiteral("--select"), selezione});
        QVERIFY2(e.uscita == 0, qPrintable(e.err));
        // What a script sees, in the test log.
        qInfo().noquote() << "stdout:\n" + e.out + "stderr:\n" + e.err;
        const QStringList righe = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList pagine;
        int scritte = 0, elencate = 0;
        for (const QString &r : righe) {
            const QStringList c = r.split(QLatin1Char('\t'));
            // Every output line has exactly three tab-separated fields.
            QCOMPARE(c.size(), 3);
            pagine << c[0];
            // For each page other than tsOK, field 1 counts listed pupils and field 2 counts
            // written pupils; each listed page must list at least one.
            if (c[0] != QLatin1String("tsOK")) {
                scritte += c[2].toInt();
                elencate += c[1].toInt();
                QVERIFY(c[1].toInt() > 0);
            }
        }
        // The pages come out in this fixed order.
        QCOMPARE(pagine, (QStringList{"tsOK", "ts03", "ts16_22", "ts23", "ts99", "tsOtherState_Validate",
                                      "tsOtherState_NotValidate"}));
        // The listed pages together account for the first count on the tsOK line.
        QCOMPARE(elencate, righe.first().split(QLatin1Char('\t'))[1].toInt());
        const int corretti = v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIISANA IS NOT NULL")).toInt();
        QCOMPARE(corretti, scritte);
        // Only --select all writes; with none the pupils are listed but not written.
        QCOMPARE(scritte > 0, selezione == QLatin1String("all"));
    }

    void regoleEErrori_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<QString>("messaggio");
        // Expected exits: 2 for a site with no certified pupils, 1 for an unknown site, 64 for a
        // bad or missing option.
        QTest::newRow("nessun alunno certificato") << QStringList{"--site", "XXAA00000X"} << 2 << "Nessun dato trovato";
        QTest::newRow("sede sconosciuta") << QStringList{"--site", "XXZZ00000X"} << 1 << "non è nell'elenco delle sedi";
        QTest::newRow("percorso non valido") << QStringList{"--site", "XXIC00000X", "--path", "TUTTO"} << 64
                                             << "Valore non valido per --path";
        QTest::newRow("senza sede") << QStringList{} << 64 << "Manca l'opzione --site";
    }

    void regoleEErrori()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(int, uscita);
        QFETCH(QString, messaggio);
        const QString db = copia();
        const Esito e = zup(db, argomenti);
        QVERIFY2(e.uscita == uscita, qPrintable(e.err));
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        QCOMPARE(e.out, QString());
        // In every row nothing is staged.
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
    }

    // A database whose structure is not the program's, found by the staging or
    // by the update: the operator reads in Italian what failed and what to do,
    // the engine's English only after it, as detail; nothing of the step stays.
    void erroreDelDatabase_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QString>("prima");   // what the operator reads first
        QTest::addColumn<QString>("colonna"); // the engine's name of what is missing
        QTest::addColumn<int>("staging");     // rows staged after the run
        const QString struttura = QStringLiteral("Nel database della scuola manca una tabella o una colonna che il "
                                                 "programma usa: aggiornare il database");
        // The staging row drops a staging column and expects no staged rows; the update row drops
        // a registry column and uses -1 to skip the staging check.
        QTest::newRow("staging") << "ALTER TABLE TCSOG_SOGEITEVO DROP SCSOGCODCAP;"
                                 << "Errore: Impossibile popolare tabella dati certificati SOGEI" << "SCSOGCODCAP" << 0;
        QTest::newRow("aggiornamento") << "ALTER TABLE TANA_ANAGRAFICHE DROP DANAAGGSIDIIS;"
                                       << "Errore: " + struttura << "DANAAGGSIDIIS" << -1;
    }
    void erroreDelDatabase()
    {
        QFETCH(QString, guasto);
        QFETCH(QString, prima);
        QFETCH(QString, colonna);
        QFETCH(int, staging);
        const QString db = copia();
        {
            QSqlDatabase c = schooldb::openSchoolDatabase(QStringLiteral("guasto"), db);
            schooldb::runSqlScript(c, guasto);
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
        // LIST joins every pupil's id and SIDI code ("-" when there is none) into one string,
        // compared before and after the run.
        const QString registro = QStringLiteral("SELECT LIST(IANAID || ':' || COALESCE(SANACODALUSIDI, '-'), ',') FROM "
                                                "TANA_ANAGRAFICHE");
        const QString primaDelRun = v(db, registro).toString();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        QVERIFY2(e.uscita == 1, qPrintable(e.err));
        // The Italian headline comes first, then the structure sentence, then a "Dettaglio:" line;
        // only the detail may name the engine's column.
        const qsizetype inizio = e.err.indexOf(prima);
        QVERIFY2(inizio >= 0, qPrintable(e.err));
        const qsizetype frase = e.err.indexOf(QStringLiteral("Nel database della scuola manca una tabella"), inizio);
        const qsizetype dettaglio = e.err.indexOf(QStringLiteral("\nDettaglio: "), inizio);
        QVERIFY2(frase >= inizio && dettaglio > frase, qPrintable(e.err));
        QVERIFY2(e.err.indexOf(colonna, dettaglio) > dettaglio, qPrintable(e.err));
        // None of these English words from the engine may appear before the detail.
        for (const char *inglese : {"Dynamic SQL", "unknown", "Column"})
            QVERIFY2(e.err.left(dettaglio).indexOf(QLatin1String(inglese)) < 0, qPrintable(e.err));
        if (staging >= 0)
            QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), staging);
        // No pupil of the registry was written.
        QCOMPARE(v(db, registro).toString(), primaDelRun);
    }

    // A download refused by SIDI: the message of the download on stderr, exit 1,
    // nothing staged and nothing written.
    void scaricoRifiutato()
    {
        const QString db = copia();
        const QString sbagliata = m_env.dir.filePath(QStringLiteral("sbagliata.txt"));
        QFile f(sbagliata);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A password different from the one in m_password, so SIDI refuses the download.
        f.write("altra\n");
        f.close();
        const QString giusta = m_password;
        m_password = sbagliata;
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        // Restored before any check, so that a failing QCOMPARE cannot leave later cases with the
        // wrong password.
        m_password = giusta;
        QCOMPARE(e.uscita, 1);
        QVERIFY2(e.err.contains(QStringLiteral("ERRORE: DATI NON SCARICATI DA SIDI! Impossibile procedere.")), qPrintable(e.err));
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL")).toInt(), 0);
    }

    // TimeoutRicezione of sidi.ini holds for the download under Zup too, over
    // its own seven minutes: a slow SIDI ends the run after the time set.
    void tempoDiRicezioneDelFileSidi()
    {
        const QString db = copia();
        const QString config = m_env.dir.filePath(QStringLiteral("sidi-lento.ini"));
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(config);
        QVERIFY(QFile::copy(m_env.config, config));
        {
            QSettings ini(config, QSettings::IniFormat);
            // A 1-second receive timeout, written to disk when the QSettings object is destroyed
            // at the end of the scope.
            ini.setValue(QStringLiteral("SIDI/TimeoutRicezione"), 1);
        }
        sidisim::SimInjection lento;
        lento.kind = sidisim::SimInjection::Kind::Slow;
        // The simulator delays the next estraiAlunni answer by 8 s, well past the 1-second
        // timeout.
        lento.delayMs = 8000;
        lento.operation = QStringLiteral("estraiAlunni");
        lento.times = 1;
        m_env.sim->inject(lento);
        const QString prima = m_env.config;
        // Swapped so that avvia passes the slow config; it is restored right after the run, before
        // any check.
        m_env.config = config;
        QElapsedTimer tempo;
        tempo.start();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        m_env.config = prima;
        m_env.sim->clearInjections();
        // Ending under 6 s proves the run stopped on its own timeout rather than waiting out the 8
        // s delay.
        QVERIFY2(tempo.elapsed() < 6000, qPrintable(QStringLiteral("%1 ms").arg(tempo.elapsed())));
        QCOMPARE(e.uscita, 1);
        QVERIFY2(e.err.contains(QStringLiteral("Tempo di attesa scaduto")), qPrintable(e.err));
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
    }

    void rigaBloccata_data()
    {
        QTest::addColumn<int>("segnale"); // 0: no stop, the wait runs out
        QTest::newRow("attesa scaduta") << 0;
        QTest::newRow("SIGTERM durante l'attesa") << int(SIGTERM);
    }

    // Another user holds every pupil's row in an open transaction while Zup
    // updates on the school's server: the wait ends after AttesaBlocco seconds
    // with the pupil named and nothing written to the registry, or at once with
    // a stop.
    void rigaBloccata()
    {
        QFETCH(int, segnale);
        // The server is started on first use and then shared by both rows; cleanupTestCase stops
        // it.
        if (!m_server) {
            m_server = std::make_unique<FirebirdServer>(m_env.dir.filePath(QStringLiteral("fb")));
            QVERIFY2(m_server->Start(), qPrintable(m_server->Error()));
        }
        const QString db = m_server->Database(QStringLiteral("bloccato%1.fdb").arg(++m_caso));
        // The demo of the simulator's certified pupils, now on the server.
        schooldb::createDemoDatabase(db, schooldb::DemoOptions{80, 7}, QString::fromLatin1(schooldb::kDefaultUser),
                                     m_server->Password());
        const QString ini = m_env.dir.filePath(QStringLiteral("main/etc/database.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // AttesaBlocco 2 lets the lock wait run out quickly; 600 in the signal row keeps the
            // wait going far past the 1.5 s delay before the signal.
            f.write(segnale ? "[Database]\nAttesaBlocco=600\n" : "[Database]\nAttesaBlocco=2\n");
        }
        // Removes database.ini when the case returns, even through a failing QVERIFY, so later
        // cases run without it.
        struct Togli
        {
            QString file;
            ~Togli() { QFile::remove(file); }
        } togli{ini};

        Esito e;
        {
            QSqlDatabase altro = schooldb::addConnection(QStringLiteral("altro"), db,
                                                         QString::fromLatin1(schooldb::kDefaultUser), m_server->Password());
            schooldb::openOrThrow(altro);
            // An open transaction that updates every registry row holds their locks until the
            // rollback below.
            QVERIFY(altro.transaction());
            QSqlQuery q(altro);
            QVERIFY2(q.exec(QStringLiteral("UPDATE TANA_ANAGRAFICHE SET SANANOME = SANANOME")),
                     qPrintable(q.lastError().text()));

            // Without a bound the update would wait as long as the transaction lasts;
            // a stop comes well inside the wait for the first pupil's row.
            e = zupFermato(db, QStringLiteral("Aggiornamento dati in corso"), segnale,
                           {QStringLiteral("--password-file"), m_server->PasswordFile()}, 1500);
            // Rolled back only after Zup has ended, so the locks last the whole run.
            altro.rollback();
            altro.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("altro"));

        QCOMPARE(e.out, QString());
        if (segnale) {
            QVERIFY2(e.uscita == 128 + segnale, qPrintable(QString::number(e.uscita) + QLatin1Char('\n') + e.err));
            QVERIFY2(e.err.contains(QStringLiteral("Operazione interrotta dall'utente.")), qPrintable(e.err));
        } else {
            QVERIFY2(e.uscita == 1, qPrintable(QString::number(e.uscita) + QLatin1Char('\n') + e.err));
            // Names a pupil and a 16-character tax code, then reports that no pupil was already
            // updated.
            static const QRegularExpression bloccato(QStringLiteral(
                "Aggiornamento interrotto all'alunno \\S.* \\(codice fiscale [A-Z0-9]{16}\\): i dati dell'alunno sono "
                "in modifica da parte di un altro utente e non sono stati aggiornati; riprovare più tardi\\.\r?\n"
                "Alunni già aggiornati: 0\\."));
            QVERIFY2(bloccato.match(e.err).hasMatch(), qPrintable(e.err));
        }
        // The staging is whole; no pupil's row was written.
        QSqlDatabase verifica = schooldb::addConnection(QStringLiteral("verifica"), db,
                                                        QString::fromLatin1(schooldb::kDefaultUser), m_server->Password());
        schooldb::openOrThrow(verifica);
        // The staging holds every certified pupil of the fixture.
        QCOMPARE(valore(verifica, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(),
                 int(certificati().size()));
        // Neither an update date nor a SIDI code starting with '5' was written to any pupil.
        QCOMPARE(valore(verifica, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL "
                                                 "OR SANACODALUSIDI STARTING WITH '5'"))
                     .toInt(),
                 0);
        verifica.close();
        // The handle is reset before removeDatabase so that no copy of the connection stays alive.
        verifica = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
    }

    void cleanupTestCase()
    {
        if (m_server)
            m_server->Stop();
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, which provides the event loop that
// the simulator answers from.
QTEST_GUILESS_MAIN(TestZupBatch)
#include "test_zup_batch.moc"
