// Dok --batch as a script runs it: a real process on a demo database, its exit
// codes, its stdout and stderr, and what it leaves on disk.
#include "../../CartellaPrivataDiProva.h"
#include "../../TinyProxy.h"
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "SqlScript.h"
#include "TZip.h"
#include "../FileDiProva.h"
#include "DokInBatch.h"
#include "ImpostazioniGateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>


using Esito = EsitoDok;

// Each slot runs Dok as a separate process through dok() and judges it from outside by its exit
// code, stdout, stderr and what it leaves on disk. The codes checked are 64 for a bad command
// line, 0 for an archive written, 1 for an error and 2 for a run that ends without archive. Slots
// that alter stored data, or need a broken database, work on a copy of m_db.
class TestDokBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built once in initTestCase and shared by every slot; the copies that slots make start from
    // it.
    QString m_db;
    QString m_tmp; // the program's temporary folder, so its working files can be checked

    // Every run gets the same temporary folder and the "main" folder under m_dir as its main
    // directory. bookingCodeFromSidi later looks there for the SIDI answers the run kept.
    Esito dok(const QStringList &opzioni, const QString &cartellaLavoro = QString(),
              const QProcessEnvironment &ambiente = QProcessEnvironment())
    {
        return dokInBatch(opzioni, m_tmp, m_dir.filePath(QStringLiteral("main")), cartellaLavoro, ambiente);
    }

    // The smallest option set for an export. It has no --on-rejected, so a run with these alone
    // cancels on rejected records and ends with 2. Callers change the database, kind or output by
    // writing at indexOf(option) + 1.
    QStringList base(const QString &uscita, const QString &sede = QStringLiteral("XXIC00000X"),
                     const QString &anno = QStringLiteral("2016/2017"))
    {
        return {"--batch", "--database", m_db, "--user", "SYSDBA", "--year", anno, "--kind", "0",
                "--site", sede, "--output", uscita};
    }

    // The Flussi folder inside the program's private folder under m_tmp. Slots require it to be
    // empty after the run, whether the run ended with an archive or without one.
    QStringList fileDiLavoro() const
    {
        return QDir(cartellaPrivataDiProva(m_tmp) + QStringLiteral("/Flussi")).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        m_tmp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        schooldb::createDemoDatabase(m_db, {80, 3});
    }

    // Togli lists strings that are removed one by one from base()'s options, and aggiungi lists
    // strings appended after them. So {"--site", "XXIC00000X"} drops the option together with its
    // value, and {"--kind", "0"} followed by {"--kind", "9"} replaces the kind.
    void badCommandLine_data()
    {
        QTest::addColumn<QStringList>("togli");
        QTest::addColumn<QStringList>("aggiungi");
        QTest::addColumn<QString>("errore");
        QTest::newRow("senza sede") << QStringList{"--site", "XXIC00000X"} << QStringList{}
                                    << "Manca l'opzione --site";
        QTest::newRow("tipo 9") << QStringList{"--kind", "0"} << QStringList{"--kind", "9"}
                                << "Tipo di esportazione non valido: 9";
        QTest::newRow("anno") << QStringList{"--year", "2016/2017"} << QStringList{"--year", "2016"}
                              << "Anno scolastico non valido: 2016";
        QTest::newRow("scarti") << QStringList{} << QStringList{"--on-rejected", "maybe"}
                                << "Valore non valido per --on-rejected: maybe";
        QTest::newRow("opzione ignota") << QStringList{} << QStringList{"--colour"} << "colour";
        QTest::newRow("password sidi senza utente") << QStringList{} << QStringList{"--sidi-password-file", "x"}
                                                    << "--sidi-password-file richiede --sidi-user";
    }
    void badCommandLine()
    {
        QFETCH(QStringList, togli);
        QFETCH(QStringList, aggiungi);
        QFETCH(QString, errore);
        QStringList opzioni = base(m_dir.filePath(QStringLiteral("out")));
        // removeOne matches whole strings, so "0" removes only the kind's value and never a path
        // that merely contains a zero.
        for (const QString &t : togli)
            opzioni.removeOne(t);
        opzioni += aggiungi;
        const Esito e = dok(opzioni);
        // Every bad command line ends with 64, names the fault, prints the usage text on stderr
        // and writes nothing to stdout.
        QCOMPARE(e.codice, 64);
        QVERIFY2(e.err.contains(errore), qPrintable(e.err));
        QVERIFY(e.err.contains(QStringLiteral("Uso: Dok --batch")));
        QVERIFY(e.out.isEmpty());
    }

    // An unknown school type is a bad command line, found before the database is
    // opened: the stored type stays for the next run. A known type in lower case
    // is that type, and is stored.
    void schoolTypeIsCheckedBeforeTheDatabase()
    {
        // A copy, because the runs below store a school type in it and m_db must keep its own for
        // the other slots.
        const QString copia = m_dir.filePath(QStringLiteral("tiposcuola.fdb"));
        QVERIFY(QFile::copy(m_db, copia));
        QStringList opzioni = base(m_dir.filePath(QStringLiteral("tipo")));
        // The value follows its option, so indexOf("--database") + 1 is the database path.
        opzioni[opzioni.indexOf(QStringLiteral("--database")) + 1] = copia;
        Esito e = dok(opzioni + QStringList{"--school-type", "LICEO"});
        QCOMPARE(e.codice, 64);
        QVERIFY2(e.err.contains(QString::fromUtf8("Tipo scuola non valido: \"LICEO\"")), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());

        // Before the database: one that does not exist is not what is reported.
        QStringList senzaBase = opzioni;
        // A database that does not exist tells the two checks apart by their exit codes.
        senzaBase[senzaBase.indexOf(copia)] = m_dir.filePath(QStringLiteral("inesistente.fdb"));
        // "Liceo" is no known type in any case, so the run ends with 64 before the missing
        // database matters. "media " with a trailing space is taken as MEDIA, so the run goes on,
        // fails to open the database and ends with 1.
        QCOMPARE(dok(senzaBase + QStringList{"--school-type", "Liceo"}).codice, 64);
        QCOMPARE(dok(senzaBase + QStringList{"--school-type", "media "}).codice, 1);

        // The stored type is still there: a run without the option takes it.
        e = dok(opzioni);
        QVERIFY2(e.err.contains(QStringLiteral("Tipo scuola: MEDIA")), qPrintable(e.err));
        QVERIFY(!e.err.contains(QStringLiteral("Selezionare il tipo scuola")));

        // The type is given in lower case; it is reported in upper case and stored in the
        // database.
        e = dok(opzioni + QStringList{"--school-type", "elementare"});
        QVERIFY2(e.err.contains(QStringLiteral("Tipo scuola: ELEMENTARE")), qPrintable(e.err));
        QStringList tipi;
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("tipo"), copia);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO WHERE SSCODMECC = 'XXIC00000X'")));
            while (q.next())
                tipi << q.value(0).toString();
            db.close();
        }
        // removeDatabase runs after the block, once the QSqlDatabase handle is destroyed; while a
        // handle is still alive, Qt warns that the connection is in use.
        QSqlDatabase::removeDatabase(QStringLiteral("tipo"));
        QVERIFY(!tipi.isEmpty());
        // filter keeps the entries that contain "EE", so the comparison holds only when every
        // stored row for the site has it. The QVERIFY above keeps an empty list from passing.
        QCOMPARE(tipi.filter(QStringLiteral("EE")), tipi);
    }

    void continueWritesTheArchiveAndTheLog()
    {
        // With --on-rejected continue the rejected records go to the log in --log-dir, and the run
        // still writes its archive.
        const QString uscita = m_dir.filePath(QStringLiteral("continua"));
        const QString log = m_dir.filePath(QStringLiteral("log"));
        const Esito e = dok(base(uscita) + QStringList{"--on-rejected", "continue", "--log-dir", log});
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // Stdout holds exactly one line, the archive's path, so a script can read it as it is.
        const QString archivio = e.out.trimmed();
        QVERIFY(archivio.startsWith(uscita + QStringLiteral("/NUOVOAVVIOSCUOLA_XXIC00000X_")));
        QVERIFY(archivio.endsWith(QStringLiteral(".zip")));
        QCOMPARE(e.out.count(QLatin1Char('\n')), 1);
        const QStringList voci = TZip::Entries(archivio);
        QCOMPARE(voci.size(), 4);
        // The first entry is the header file, named by "##" followed by the site, the booking code
        // and the school id, as bookingCodeFromSidi checks field by field.
        QVERIFY(voci.at(0).startsWith(QStringLiteral("##XXIC00000XABCDE1005201600NFNORV20160930")));
        QVERIFY(voci.at(3).endsWith(QStringLiteral("003TB_ALU_SIT.TXT")));
        QVERIFY(fileDiLavoro().isEmpty());
        // The folders the run made hold pupils' data: the group and the others cannot look in.
        for (const QString &cartella : {uscita, log})
            QVERIFY2((QFileInfo(cartella).permissions() & 0x0077) == 0, qPrintable(cartella));

        // The log of the rejected records, and the run's steps and messages on stderr.
        QFile f(QDir(log).filePath(QStringLiteral("TevoExport.Log")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray testo = f.readAll();
        // The log uses CRLF line endings, while stderr uses LF. SIDILINK_VERSION is pasted in as a
        // string literal, so the build must define it as one.
        QVERIFY(testo.startsWith("Versione: " SIDILINK_VERSION "\r\n\r\nFLUSSO: 008TB_ALU_ALUNNI\r\n"));
        // Stderr carries both the steps, such as "CREAZIONE FILE IN CORSO", and the messages
        // prefixed "Avviso:" or "Informazione:".
        for (const char *riga : {"CONTROLLO SEZIONI\n", "RICHIESTA CODICE PRENOTAZIONE\n", "001TB_USR_USER\n",
                                 "CREAZIONE FILE IN CORSO\n", "ESPORTAZIONE CONCLUSA\n",
                                 "Avviso: Esportazione non conclusa correttamente: ",
                                 "Informazione: Esportazione conclusa correttamente. "})
            QVERIFY2(e.err.contains(QString::fromUtf8(riga)), riga);
    }

    // Base options alone: the demo data has rejected records, so the default choice cancels. The
    // run ends with 2, leaves no file in the output folder and prints nothing on stdout.
    void rejectedRecordsCancelByDefault()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("annulla"));
        const Esito e = dok(base(uscita));
        QCOMPARE(e.codice, 2);
        QVERIFY(e.out.isEmpty());
        QVERIFY(e.err.contains(QStringLiteral("Esportazione annullata.")));
        QVERIFY(QDir(uscita).entryList(QDir::Files).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // The hand-written record files of the fixture institute, through the whole
    // program: gate, checks, stored booking code and school type, flows, writer
    // and archive.
    void archiveHoldsTheExpectedRecordFiles()
    {
        // SIDILINK_SOURCE_DIR points at the source tree, where fixture.sql and the expected record
        // files live.
        const QString casi = qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/export/avvio/");
        const QString db = m_dir.filePath(QStringLiteral("avvio.fdb"));
        const QString script = QString::fromUtf8(leggi(casi + QStringLiteral("fixture.sql")));
        // The fixture links two local study addresses to one SIDI address on purpose;
        // the option "CORSI : Usa come ID il codice SIDI indirizzo" lets the run past
        // the study-address check.
        schooldb::createSchoolDatabase(db, schooldb::kDefaultUser, QString(), [&](QSqlDatabase &c) {
            schooldb::runSqlScript(c, script);
            schooldb::runSqlScript(c, QStringLiteral("INSERT INTO TPRM_PARAM (IPRMID, SPRMPROG, SPRMCOD, IPRMVAL) "
                                                     "VALUES (4100, 'kbd', 'bUseIdSidiInd', 1);"));
        });
        const QString uscita = m_dir.filePath(QStringLiteral("avvio"));
        // The fixture gives its code to a second site too: the chooser is answered.
        QStringList opzioni = base(uscita) + QStringList{"--on-rejected", "continue", "--site-id", "5"};
        opzioni[opzioni.indexOf(QStringLiteral("--database")) + 1] = db;
        const Esito e = dok(opzioni);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        const QString archivio = e.out.trimmed();

        // Names: the expected ones with the run's own time stamp.
        const QString nome = QFileInfo(archivio).fileName();
        // The 12 characters after the fixed prefix are the run's time stamp. The next line checks
        // that nothing follows it but ".zip".
        const QString timbro = nome.mid(QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_").size(), 12);
        QCOMPARE(nome, QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_") + timbro + QStringLiteral(".zip"));
        const QStringList attesi = QDir(casi + QStringLiteral("expected")).entryList(QDir::Files, QDir::Name);
        QStringList voci = TZip::Entries(archivio);
        QCOMPARE(voci.size(), attesi.size());
        for (int i = 0; i < voci.size(); ++i) {
            QString atteso = voci.at(i);
            // Entry names carry the same stamp; replacing it with the fixed stamp of the expected
            // files turns each entry name into the name of its expected file.
            atteso.replace(timbro, QStringLiteral("201609301230"));
            QVERIFY2(attesi.contains(atteso), qPrintable(voci.at(i)));
            // Each entry's text is compared with its expected file through righe() on both sides.
            QCOMPARE(righe(TZip::Read(archivio, voci.at(i))), righe(leggi(casi + QStringLiteral("expected/") + atteso)));
        }
        QVERIFY(voci.first().startsWith(QStringLiteral("##")));
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // The booking code asked of SIDI: the simulator over HTTPS, the SIDI login
    // answered by the options; a code of the wrong length ends without archive.
    // The demo stores ABCDE (FGHIJ for the pre-primary school): only a new code
    // replaces it, a refused login or an answer that is no code leave it.
    void bookingCodeFromSidi_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("registrato");
        // Columns: the code the simulator hands out, the expected exit code, the export kind, the
        // SIDI password in the file, and the code stored afterwards. Only "Pw.2016" matches the
        // simulator's user, so "Sbagliata" is refused; a 4-character code for kind 0 and a
        // 6-character one for kind 1 are rejected with 2.
        QTest::newRow("codice valido") << "ZZ9ZZ" << 0 << 0 << "Pw.2016" << "ZZ9ZZ";
        QTest::newRow("codice di 4 caratteri") << "ZZ9Z" << 2 << 0 << "Pw.2016" << "ABCDE";
        QTest::newRow("password rifiutata") << "ZZ9ZZ" << 1 << 0 << "Sbagliata" << "ABCDE";
        QTest::newRow("infanzia, codice valido") << "ZZ8ZZ" << 0 << 1 << "Pw.2016" << "ZZ8ZZ";
        QTest::newRow("infanzia, codice di 6 caratteri") << "ZZ8ZZZ" << 2 << 1 << "Pw.2016" << "FGHIJ";
    }
    void bookingCodeFromSidi()
    {
        QFETCH(QString, codice);
        QFETCH(int, uscita);
        QFETCH(int, tipo);
        QFETCH(QString, password);
        QFETCH(QString, registrato);
        // The pre-primary school of the demo for kind 1.
        const QString sede = tipo == 1 ? QStringLiteral("XXAA00000X") : QStringLiteral("XXIC00000X");
        const QString idScuola = tipo == 1 ? QStringLiteral("1006") : QStringLiteral("1005");
        QTemporaryDir sim;
        QFile fixture(sim.filePath(QStringLiteral("fixture.json")));
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        // The simulator's fixture gives the one user "segreteria" its password and maps the chosen
        // site to the code this row expects.
        fixture.write(QStringLiteral(R"({ "users": { "segreteria": "Pw.2016" }, "bookingCodes": { "%1": "%2" } })")
                          .arg(sede, codice)
                          .toUtf8());
        fixture.close();
        QFile fileDellaPassword(sim.filePath(QStringLiteral("sidi.pw")));
        QVERIFY(fileDellaPassword.open(QIODevice::WriteOnly));
        fileDellaPassword.write(password.toUtf8() + "\n");
        fileDellaPassword.close();

        QProcess simulatore;
        // --write-config has the simulator write the sidi.ini that Dok then reads through
        // --sidi-config. The first line on its stdout is its HTTPS address, waited for up to 30
        // seconds.
        simulatore.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/sidisim"),
                         {"--https", "--cert-dir", sim.filePath(QStringLiteral("cert")), "--fixture",
                          fixture.fileName(), "--write-config", sim.filePath(QStringLiteral("sidi.ini"))});
        QVERIFY(simulatore.waitForReadyRead(30000));
        QVERIFY(simulatore.readLine().startsWith("https://127.0.0.1:"));

        const QString lavoro = sim.filePath(QStringLiteral("lavoro/bin"));
        QVERIFY(QDir().mkpath(lavoro));
        // Each row gets its own fresh copy, named after its kind and exit code, which differ from
        // row to row. Any copy left over from an earlier run is removed first.
        const QString copia = m_dir.filePath(QStringLiteral("prenota-%1-%2.fdb").arg(tipo).arg(uscita));
        QFile::remove(copia);
        QVERIFY(QFile::copy(m_db, copia));
        QStringList opzioni = base(m_dir.filePath(QStringLiteral("prenota")), sede)
                              + QStringList{"--force-booking", "--on-rejected", "continue", "--sidi-user",
                                            "segreteria", "--sidi-password-file", fileDellaPassword.fileName(),
                                            "--sidi-config", sim.filePath(QStringLiteral("sidi.ini"))};
        opzioni[opzioni.indexOf(QStringLiteral("--database")) + 1] = copia;
        opzioni[opzioni.indexOf(QStringLiteral("--kind")) + 1] = QString::number(tipo);
        const Esito e = dok(opzioni, lavoro);
        // The simulator is stopped only after Dok has ended; the checks below need nothing more
        // from it.
        simulatore.kill();
        simulatore.waitForFinished();

        QVERIFY2(e.codice == uscita, qPrintable(e.err));
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("prenota"), copia);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT SSCODPRENOTAZIONE FROM TSCOD_CODICETEVO WHERE SSCODMECC = '%1' "
                                          "AND IANSID = 2").arg(sede)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), registrato);
            // finish releases the query's result before the connection is closed.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prenota"));
        // An exit of 0 must put the new code in the archive's header entry. An exit of 1 is the
        // refused login, with HTTP 401 on stderr. Any other exit is a code of the wrong length,
        // reported in Italian with the site.
        if (uscita == 0) {
            const QStringList voci = TZip::Entries(e.out.trimmed());
            QVERIFY(voci.first().startsWith(QStringLiteral("##") + sede + codice + idScuola));
        } else if (uscita == 1) {
            QVERIFY2(e.err.contains(QStringLiteral("401")), qPrintable(e.err));
            QVERIFY(e.out.isEmpty());
            QVERIFY(fileDiLavoro().isEmpty());
            // A refused login ends here, before the check on the kept SIDI answer, which only the
            // other rows make.
            return;
        } else {
            QVERIFY(e.err.contains(QStringLiteral("Errore: IMPOSSIBILE ACQUISIRE IL CODICE PRENOTAZIONE DA SIDI. "
                                                  "PER LA SEDE AVENTE\nCODICE MECCANOGRAFICO ")
                                   + sede + QLatin1Char('.')));
            QVERIFY(e.out.isEmpty());
        }
        // Every SIDI answer is kept in the main directory, nothing beside the working folder.
        QVERIFY(QFile::exists(
            m_dir.filePath(QStringLiteral("main/usr/Tevo/SogeiCert/getCodicePrenotazione_SOAPResponse.xml"))));
        QVERIFY(!QFileInfo::exists(sim.filePath(QStringLiteral("lavoro/usr"))));
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // The booking code through the school's proxy (tinyproxy with Basic
    // authentication), with the proxy credentials the user stored once.
    void bookingCodeThroughTheSchoolProxy_data()
    {
        // Password is the proxy password stored, encrypted, in the user's settings. Only
        // TinyProxy::kPassword is accepted; a proxy that is stopped refuses the connection.
        QTest::addColumn<QString>("password");  // stored
        QTest::addColumn<bool>("proxyAcceso");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<QString>("errore");
        QTest::newRow("credenziali memorizzate") << QString::fromLatin1(TinyProxy::kPassword) << true << 0 << QString();
        QTest::newRow("credenziali rifiutate")
            << QStringLiteral("Sbagliata-1") << true << 1
            << QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy mancanti o rifiutate");
        QTest::newRow("proxy spento") << QString::fromLatin1(TinyProxy::kPassword) << false << 1
                                      << QStringLiteral("Connessione al proxy rifiutata");
    }
    void bookingCodeThroughTheSchoolProxy()
    {
        QFETCH(QString, password);
        QFETCH(bool, proxyAcceso);
        QFETCH(int, uscita);
        QFETCH(QString, errore);
        QTemporaryDir sim;
        QFile fixture(sim.filePath(QStringLiteral("fixture.json")));
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        fixture.write(R"({ "users": { "segreteria": "Pw.2016" }, "bookingCodes": { "XXIC00000X": "ZZ7ZZ" } })");
        fixture.close();
        QFile sidiPw(sim.filePath(QStringLiteral("sidi.pw")));
        QVERIFY(sidiPw.open(QIODevice::WriteOnly));
        sidiPw.write("Pw.2016\n");
        sidiPw.close();
        QProcess simulatore;
        simulatore.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/sidisim"),
                         {"--https", "--cert-dir", sim.filePath(QStringLiteral("cert")), "--fixture",
                          fixture.fileName(), "--write-config", sim.filePath(QStringLiteral("sidi.ini"))});
        QVERIFY(simulatore.waitForReadyRead(30000));
        const QUrl indirizzoSidi(QString::fromLatin1(simulatore.readLine().trimmed()));
        TinyProxy proxy;
        QString perche;
        // Perche receives the reason when tinyproxy cannot be started, and that reason becomes the
        // failure message.
        QVERIFY2(proxy.avvia(sim.path(), &perche), qPrintable(perche));
        if (!proxyAcceso)
            proxy.ferma();
        QProcessEnvironment ambiente;
        // The XDG folders point into sim, so Dok reads the settings file written below and none of
        // the user's own.
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), sim.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_CONFIG_DIRS"), sim.filePath(QStringLiteral("xdg")));
        ambiente.insert(QStringLiteral("https_proxy"), proxy.indirizzo());
        // The proxy comes from https_proxy. An empty no_proxy replaces any inherited value, so a
        // system setting cannot let the run bypass the proxy.
        ambiente.insert(QStringLiteral("no_proxy"), QString());
        QString scritto;
        // The proxy credentials are stored as a user would have them: the user name in clear, the
        // password through Cripta.
        QVERIFY2(sidi::ImpostazioniGateway::Scrivi(
                     sim.filePath(QStringLiteral("config/SidiLink/YbAppDokSrv.ini")),
                     {{QStringLiteral("HTTP/PROXY_USER_NAME"), QString::fromLatin1(TinyProxy::kUtente)},
                      {QStringLiteral("HTTP/PROXY_PASSWORD"), sidi::ImpostazioniGateway::Cripta(password)}},
                     &scritto),
                 qPrintable(scritto));

        const QString lavoro = sim.filePath(QStringLiteral("lavoro/bin"));
        QVERIFY(QDir().mkpath(lavoro));
        const QString copia = m_dir.filePath(QStringLiteral("proxy-%1.fdb").arg(QTest::currentDataTag()));
        QFile::remove(copia);
        QVERIFY(QFile::copy(m_db, copia));
        QStringList opzioni = base(m_dir.filePath(QStringLiteral("proxy")))
                              + QStringList{"--force-booking", "--on-rejected", "continue", "--sidi-user",
                                            "segreteria", "--sidi-password-file", sidiPw.fileName(),
                                            "--sidi-config", sim.filePath(QStringLiteral("sidi.ini"))};
        opzioni[opzioni.indexOf(QStringLiteral("--database")) + 1] = copia;
        const Esito e = dok(opzioni, lavoro, ambiente);
        simulatore.kill();
        simulatore.waitForFinished();
        QVERIFY2(e.codice == uscita, qPrintable(e.err));
        if (uscita == 0) {
            QVERIFY(TZip::Entries(e.out.trimmed()).first().startsWith(QStringLiteral("##XXIC00000XZZ7ZZ")));
            // Besides the code in the header, the proxy itself must have carried the connection to
            // the simulator's host and port; its log becomes the failure message otherwise.
            QVERIFY2(proxy.connect(indirizzoSidi.authority()), qPrintable(proxy.log()));
        } else {
            QVERIFY2(e.err.contains(errore), qPrintable(e.err));
            // Whatever the failure, the stored proxy password never appears on stderr.
            QVERIFY(!e.err.contains(password));
        }
    }

    // XXIS00000X has more than one site in the demo. Without --site-id the run ends with 1 and
    // lists the choices 7 and 8 as options a script can pass.
    void severalSitesNeedTheSiteId()
    {
        const QString uscita = m_dir.filePath(QStringLiteral("sedi"));
        const Esito e = dok(base(uscita, QStringLiteral("XXIS00000X")));
        QCOMPARE(e.codice, 1);
        QVERIFY2(e.err.contains(QStringLiteral("--site-id 7")) && e.err.contains(QStringLiteral("--site-id 8")),
                 qPrintable(e.err));
    }

    // A database whose structure is not the program's, found while the run
    // reads it: the script's operator reads in Italian what failed and what to
    // do, the engine's English after it as detail, and no archive is made.
    void databaseErrorReadsInItalian_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QStringList>("altre");
        QTest::addColumn<QString>("motore");
        QTest::newRow("colonna tolta, esportazione")
            << "ALTER TABLE TANA_ANAGRAFICHE DROP LANACODFISFITT;" << QStringList{} << "LANACODFISFITT";
        QTest::newRow("colonna tolta, verifica")
            << "ALTER TABLE TANA_ANAGRAFICHE DROP LANACODFISFITT;" << QStringList{"--check-only"} << "LANACODFISFITT";
        QTest::newRow("tabella tolta") << "DROP TABLE TSCOD_CODICETEVO;" << QStringList{} << "TSCOD_CODICETEVO";
    }
    void databaseErrorReadsInItalian()
    {
        QFETCH(QString, guasto);
        QFETCH(QStringList, altre);
        QFETCH(QString, motore);
        // The counter gives each row its own database copy and output folder; a QFile::copy onto
        // an existing file would fail.
        static int n = 0;
        const QString copia = m_dir.filePath(QStringLiteral("guasta%1.fdb").arg(++n));
        QVERIFY(QFile::copy(m_db, copia));
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("guasto"), copia);
            schooldb::runSqlScript(db, guasto);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
        const QString uscita = m_dir.filePath(QStringLiteral("guasta%1").arg(n));
        QStringList opzioni = base(uscita);
        opzioni[opzioni.indexOf(QStringLiteral("--database")) + 1] = copia;
        // Check-only runs take no output: mid keeps the options before --output, which drops both
        // the option and its value, since base() puts them last.
        if (altre.contains(QStringLiteral("--check-only")))
            opzioni = opzioni.mid(0, opzioni.indexOf(QStringLiteral("--output")));
        const Esito e = dok(opzioni + altre + QStringList{"--on-rejected", "continue", "--school-type", "MEDIA"});
        QCOMPARE(e.codice, 1);
        const QString frase = QStringLiteral("Errore: Nel database della scuola manca una tabella o una colonna che il "
                                             "programma usa: aggiornare il database alla versione richiesta dal "
                                             "programma o rivolgersi all'assistenza.\nDettaglio: ");
        const qsizetype dove = e.err.indexOf(frase);
        QVERIFY2(dove >= 0, qPrintable(e.err));
        // The engine's detail must start after the Italian sentence begins, with the name of the
        // dropped column or table.
        QVERIFY2(e.err.indexOf(motore, dove) > dove, qPrintable(e.err));
        // Nothing of the engine's English before the sentence.
        for (const char *inglese : {"Dynamic SQL", "unknown", "Column", "Table"})
            QVERIFY2(e.err.left(dove).indexOf(QLatin1String(inglese)) < 0, qPrintable(e.err));
        // A run stopped by the database error either never made its output folder or left it
        // empty.
        QVERIFY(!QFileInfo::exists(uscita) || QDir(uscita).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
    }

    void faseAGateEndsWithoutArchive()
    {
        // For the 2021/2022 year the run stops at the gate with 2 and the warning about sending
        // the flow.
        const Esito e = dok(base(m_dir.filePath(QStringLiteral("fasea")), QStringLiteral("XXIC00000X"),
                                 QStringLiteral("2021/2022")));
        QCOMPARE(e.codice, 2);
        QVERIFY(e.err.contains(QStringLiteral("Avviso: Per effettuare l' invio del Flusso")));
    }
};

// No GUI application is needed here; every Dok run is a separate process.
QTEST_GUILESS_MAIN(TestDokBatch)
#include "test_dok_batch.moc"
