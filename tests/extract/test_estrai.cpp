/*
 * Checks the extraction of pupils from SIDI, both through the plugin found via a registry file
 * local to this test and through the command-line program, against an HTTPS simulator running
 * inside this process. initTestCase registers the plugin, starts the simulator, writes its config
 * and a password file, and moves into a bin folder; init clears the simulator's recorded requests
 * and injected faults before each test. estrai drives the plugin in this process with a scripted
 * login, while avvia and esegui start child programs with the registry in their environment, and
 * esegui keeps the event loop spinning so the simulator can answer. The tests cover the decoded
 * data, errors, date parsing, registration, exit codes, the proxy path, stopping by signal, and
 * where the output and the response dump may be written.
 */
#include "../BersagliDiProva.h"
#include "DokSidiLogin.h"
#include "DokUDatiAlunni.h"
#include "EstraiDatiAlunniSogeiWSTrs.h"
#include "HttpTransport.h"
#include "IDokEstraiAlunni.h"
#include "SidiSimulator.h"
#include "../TinyProxy.h"
#include "ImpostazioniGateway.h"
#include "SoapDecoder.h"
#include "TDokEstraiHost.h"
#include "TObjRegistry.h"
#include "TQxScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using sidisim::SidiSimulator;
using sidisim::SimInjection;

namespace {

// The expected column order of the packet, 21 names; rispostaVuotaHaLeColonne and dokestrai check
// that same count.
const QStringList kColonne{QStringLiteral("PER_ANN_SCO"), QStringLiteral("COD_CAP"), QStringLiteral("COD_ALU"),
                           QStringLiteral("COD_FIS"), QStringLiteral("COD_SCU_UTE"), QStringLiteral("COD_FIS_SOG"),
                           QStringLiteral("DES_COG"), QStringLiteral("COD_COM_NAS"), QStringLiteral("COD_COM_RES"),
                           QStringLiteral("DAT_AGG_SOG"), QStringLiteral("DAT_NAS"), QStringLiteral("COD_STA_EST_NAS"),
                           QStringLiteral("COD_ESI"), QStringLiteral("DES_IND_RES"), QStringLiteral("DES_NOM"),
                           QStringLiteral("COD_PRI_CIT"), QStringLiteral("FLG_S2F"), QStringLiteral("COD_SEC_CIT"),
                           QStringLiteral("FLG_SES"), QStringLiteral("COD_STA_ALU"), QStringLiteral("COD_STA_SOG")};

// The default password is the same one written to m_password; errori passes another one to get a
// refusal.
QVariantMap credenziali(const QString &password = QStringLiteral("Pw.2016"))
{
    return {{QStringLiteral("Utente"), QStringLiteral("segreteria")}, {QStringLiteral("Password"), password}};
}

} // namespace

class TestEstrai : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_registry;
    QString m_config;
    QString m_password; // the SIDI password's file
    // A single simulator is shared by every test and reset in init.
    std::unique_ptr<SidiSimulator> m_sim;

    // One extraction through the registry, as a host does it.
    TObjResult estrai(TQxInteraction &io, const QString &codice, const QString &anno, QByteArray &packet,
                      bool impostaProprieta = true)
    {
        // Create resolves the class through m_registry and throws when the class is not registered
        // there, as classeNonRegistrata shows.
        CoDokEstraiAlunni::Instance o = CoDokEstraiAlunni::Create(m_registry);
        TObjSite site;
        site.Interaction = &io;
        site.SidiConfigFile = m_config;
        // The site has to be set before any call, so the plugin reaches the interaction and the
        // SIDI config file.
        o.Site->SetSite(site);
        // Passing false leaves the code and the year unset, which proprietaMaiImpostate relies on.
        if (impostaProprieta) {
            OleCheck(o.Intf->SetCodMiur(codice));
            OleCheck(o.Intf->SetAnnoScolastico(anno));
        }
        // This marker lets a test tell whether EstraiAlunni replaced the packet; an empty packet
        // afterwards means the call cleared it.
        packet = "non toccato";
        return o.Intf->EstraiAlunni(packet);
    }

    // Starts a program that finds the plugin through this test's registry.
    void avvia(QProcess &p, const QString &program, const QStringList &args,
               const QProcessEnvironment &ambiente = QProcessEnvironment())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The plugin is found through SIDILINK_CLASSES; ambiente is inserted afterwards, so any of
        // its keys override the system's and this one.
        env.insert(QStringLiteral("SIDILINK_CLASSES"), m_registry);
        env.insert(ambiente);
        p.setProcessEnvironment(env);
        // That is m_dir/bin, set in initTestCase, as long as nothing changes the current folder.
        p.setWorkingDirectory(QDir::currentPath());
        p.start(program, args);
    }

    int esegui(QProcess &p, const QString &program, const QStringList &args,
               const QProcessEnvironment &ambiente = QProcessEnvironment())
    {
        avvia(p, program, args, ambiente);
        // The simulator answers from this process's event loop.
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(20);
        // exitCode is only meaningful after a normal exit; dokestraiFermato checks exitStatus on
        // its own.
        return p.exitCode();
    }

private slots:
    void initTestCase()
    {
        // Running from bin makes "../usr" the folder beside the working one, which treAlunni
        // requires to stay absent.
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("bin"))));
        // The response dumps go to the main directory: this test's own, for the plugin too.
        qputenv("SIDILINK_MAIN_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("main"))));
        m_registry = m_dir.filePath(QStringLiteral("classes.ini"));
        QProcess reg;
        // Registration runs in a child process with this test's registry in its environment, and
        // it must exit with 0.
        QCOMPARE(esegui(reg, QStringLiteral(OBJREG_PROGRAM), {QStringLiteral("register"), QStringLiteral(DOKESTRAIALU_PLUGIN)}), 0);
        // The registry must now map the class id to the plugin's absolute path.
        QCOMPARE(TObjRegistry(m_registry).PluginFile(QStringLiteral("{2c92efd6-4afa-4e8d-90a1-23d2356f0419}")),
                 QFileInfo(QStringLiteral(DOKESTRAIALU_PLUGIN)).absoluteFilePath());

        // The fixture is read from the source tree named by SIDILINK_SOURCE_DIR.
        m_sim = std::make_unique<SidiSimulator>(sidisim::SimFixture::fromFile(
            qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/extract/sidisim.json")));
        SidiSimulator::Options options;
        // HTTPS, with the simulator's certificates kept in the temporary folder.
        options.https = true;
        options.certDir = m_dir.filePath(QStringLiteral("cert"));
        m_sim->start(options);
        m_config = m_dir.filePath(QStringLiteral("sidi.ini"));
        // The config written here is what the plugin gets through SidiConfigFile and the program
        // through --sidi-config.
        m_sim->writeConfig(m_config);

        m_password = m_dir.filePath(QStringLiteral("pw.txt"));
        QFile f(m_password);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The program reads this file through --sidi-password-file; it is written with a trailing
        // newline.
        f.write("Pw.2016\n");
    }

    void init()
    {
        // Each test then counts only its own requests, and no fault injected by errori or
        // dokestraiFermato carries over.
        m_sim->clearRequests();
        m_sim->clearInjections();
    }

    // Three pupils in the order of the answer, the columns in their order, the
    // certified and the supplied tax codes apart, both date forms, cut texts.
    void treAlunni()
    {
        TQxScriptedInteraction io;
        // The login question must carry the service URL; QVERIFY is wrapped in a void lambda
        // called at once, because on failure it expands to a bare return, which would not compile
        // in a callback returning QVariant.
        io.AnswerWith(QStringLiteral("sidiLogin"), [](const QVariantMap &d) {
            [&] { QVERIFY(d.value(QStringLiteral("URL")).toString().endsWith(
                      QStringLiteral("/SSANWSTRS/EstraiDatiAlunniSogeiWSTrsSoapHttpPort"))); }();
            return QVariant(credenziali());
        });
        QByteArray packet;
        const TObjResult r = estrai(io, QStringLiteral("XXIC00000X"), QStringLiteral("2016"), packet);
        QVERIFY2(r.Succeeded(), qPrintable(r.Description));
        dataset::Table t = dataset::Table::fromPacket(packet);
        QStringList nomi;
        for (const dataset::Field &f : t.fields())
            nomi << f.name;
        QCOMPARE(nomi, kColonne);
        // DES_COG, index 6, is 60 characters wide, which the cut surname of verdi relies on.
        QCOMPARE(t.field(6).size, 60);
        QCOMPARE(t.field(9).type, dataset::FieldType::Date);
        QCOMPARE(t.recordCount(), 3);
        QStringList codici;
        // recordAt is 1-based here, with n running from 1 to 3.
        for (int n = 1; n <= 3; ++n)
            codici << t.recordAt(n).asString(QStringLiteral("COD_ALU"));
        QCOMPARE(codici, (QStringList{QStringLiteral("1000001"), QStringLiteral("1000002"), QStringLiteral("1000003")}));

        const dataset::Record bianchi = t.recordAt(2);
        QCOMPARE(bianchi.asString(QStringLiteral("COD_FIS")), QStringLiteral("BNCLRA10B41H501Q"));
        QCOMPARE(bianchi.asString(QStringLiteral("COD_FIS_SOG")), QStringLiteral("BNCLRA10B41H501X"));
        // Records 1 and 2 must give the same day, covering both date forms.
        QCOMPARE(bianchi.value(QStringLiteral("DAT_AGG_SOG")).toDate(), QDate(2016, 3, 15));
        QCOMPARE(bianchi.value(QStringLiteral("DAT_NAS")).toDate(), QDate(2010, 2, 1));
        QCOMPARE(t.recordAt(1).value(QStringLiteral("DAT_AGG_SOG")).toDate(), QDate(2016, 3, 15));

        const dataset::Record verdi = t.recordAt(3);
        QCOMPARE(verdi.asString(QStringLiteral("DES_COG")).size(), 60);
        QVERIFY(QStringLiteral("VERDI DELLA GHERARDESCA DI SAN MARTINO IN PENSILIS E CAMPOBASSO AL MARE")
                    .startsWith(verdi.asString(QStringLiteral("DES_COG"))));
        // The far-future date must come through as it is, not as a null date.
        QCOMPARE(verdi.value(QStringLiteral("DAT_AGG_SOG")).toDate(), QDate(9999, 12, 31));
        QCOMPARE(verdi.asString(QStringLiteral("DES_IND_RES")), QString());
        // An empty address stays an empty string and does not become null.
        QVERIFY(!verdi.isNull(QStringLiteral("DES_IND_RES")));

        // The request: the school, the year and the supplier code, with the credentials header.
        QCOMPARE(m_sim->requests().size(), 1);
        const sidisim::RecordedRequest req = m_sim->requests().first();
        QCOMPARE(req.operation, QStringLiteral("estraiAlunni"));
        // QList::value returns a default value past the end, so a missing parameter fails the
        // comparison instead of crashing the test.
        const QList<sidi::Value> par = sidi::SoapDecoder(req.body).parameters(sidi::EstraiDatiAlunniSogeiWSTrs::estraiAlunni());
        QCOMPARE(par.value(0).toString(), QStringLiteral("XXIC00000X"));
        QCOMPARE(par.value(1).toString(), QStringLiteral("2016"));
        QCOMPARE(par.value(2).toString(), QStringLiteral("NORV"));

        // The answer is dumped where only its owner reads it.
        // The answer is dumped in the main directory, never beside the working folder.
        const QString cartella = m_dir.filePath(QStringLiteral("main/usr/Tevo/SogeiCert"));
        const QString dump = cartella + QStringLiteral("/estraiAlunni_SOAPResponse.xml");
        QVERIFY(QFile::exists(dump));
        QVERIFY(!QFileInfo::exists(QStringLiteral("../usr")));
        // The mask 0x7077 keeps the owner, group and other bits of QFileDevice and drops the
        // current-user bits that mirror the owner's, so the dump must be read and write for its
        // owner and nothing for anyone else.
        QCOMPARE(QFile::permissions(dump) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The folder must be read, write and execute for its owner alone.
        QCOMPARE(QFile::permissions(cartella) & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QFile(dump).size() > 0);
    }

    void rispostaVuotaHaLeColonne()
    {
        TQxScriptedInteraction io;
        io.Answer(QStringLiteral("sidiLogin"), credenziali());
        QByteArray packet;
        QVERIFY(estrai(io, QStringLiteral("XXMM00000X"), QStringLiteral("2016"), packet).Succeeded());
        // Even with no pupils the packet is not empty, because it still carries the 21 column
        // definitions.
        QVERIFY(!packet.isEmpty());
        const dataset::Table t = dataset::Table::fromPacket(packet);
        QCOMPARE(t.fieldCount(), 21);
        QCOMPARE(t.recordCount(), 0);
    }

    void proprietaMaiImpostate()
    {
        TQxScriptedInteraction io;
        io.Answer(QStringLiteral("sidiLogin"), credenziali());
        QByteArray packet;
        // With nothing set, empty code and year are sent, and the call still succeeds with no
        // records.
        QVERIFY(estrai(io, QString(), QString(), packet, false).Succeeded());
        const QList<sidi::Value> par = sidi::SoapDecoder(m_sim->requests().first().body)
                                           .parameters(sidi::EstraiDatiAlunniSogeiWSTrs::estraiAlunni());
        QCOMPARE(par.value(0).toString(), QString());
        QCOMPARE(par.value(1).toString(), QString());
        QCOMPARE(dataset::Table::fromPacket(packet).recordCount(), 0);
    }

    void loginAnnullatoDaNull()
    {
        TQxScriptedInteraction io;
        // A null answer to the login means it was cancelled: the call succeeds, the packet is
        // emptied in place of the marker, and no request reaches SIDI.
        io.Answer(QStringLiteral("sidiLogin"), QVariant());
        QByteArray packet;
        const TObjResult r = estrai(io, QStringLiteral("XXIC00000X"), QStringLiteral("2016"), packet);
        QVERIFY(r.Succeeded());
        QVERIFY(packet.isEmpty());
        QVERIFY(m_sim->requests().isEmpty());
    }

    void errori_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QString>("atteso");
        // The wrong password is refused by the simulator, and the description must mention 401.
        QTest::newRow("credenziali rifiutate") << "XXIC00000X" << "sbagliata" << "" << "401";
        QTest::newRow("SOAP fault") << "XXIC00000X" << "Pw.2016" << "soap-fault" << "Servizio sospeso";
        QTest::newRow("HTTP 500") << "XXIC00000X" << "Pw.2016" << "http-500" << "500";
        // An empty expectation matches any text, so this row only needs a failure that carries
        // some description.
        QTest::newRow("risposta troncata") << "XXIC00000X" << "Pw.2016" << "malformed" << "";
        // This school's answer holds a date that cannot exist, and the message must quote it.
        QTest::newRow("data non valida") << "XXEE00001X" << "Pw.2016" << "" << "\"2010-13-01\"";
    }

    void errori()
    {
        QFETCH(QString, codice);
        QFETCH(QString, password);
        QFETCH(QString, guasto);
        QFETCH(QString, atteso);
        if (!guasto.isEmpty()) {
            SimInjection inj;
            // kindFromName turns the row's name into an injection kind; the text matters for
            // faults that carry one, as the SOAP fault row expects.
            QVERIFY(SimInjection::kindFromName(guasto, &inj.kind));
            inj.text = QStringLiteral("Servizio sospeso");
            m_sim->inject(inj);
        }
        TQxScriptedInteraction io;
        io.Answer(QStringLiteral("sidiLogin"), credenziali(password));
        QByteArray packet;
        const TObjResult r = estrai(io, codice, QStringLiteral("2016"), packet);
        // A failure must also leave the packet empty, and OleCheck must throw std::runtime_error
        // for that result.
        QVERIFY(r.Failed);
        QVERIFY(!r.Description.isEmpty());
        QVERIFY2(r.Description.contains(atteso), qPrintable(r.Description));
        QVERIFY(packet.isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, OleCheck(r));
    }

    void date_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QDate>("attesa");
        QTest::addColumn<bool>("errore");
        // Accepted forms are dd/MM/yyyy, optionally with a time, and ISO dates, optionally with a
        // time and an offset; only the date part is kept.
        QTest::newRow("italiana") << "31/12/9999" << QDate(9999, 12, 31) << false;
        QTest::newRow("italiana con ora") << "01/09/2016 00:00:00" << QDate(2016, 9, 1) << false;
        QTest::newRow("xml") << "2016-09-01" << QDate(2016, 9, 1) << false;
        QTest::newRow("xml con ora e fuso") << "2016-09-01T08:30:00.000+02:00" << QDate(2016, 9, 1) << false;
        // Empty text gives a null QDate without any error.
        QTest::newRow("vuota") << "" << QDate() << false;
        // An impossible day, the compact yyyyMMdd form and plain words are all rejected.
        QTest::newRow("giorno inesistente") << "30/02/2016" << QDate() << true;
        QTest::newRow("compatta") << "20160901" << QDate() << true;
        QTest::newRow("testo") << "ieri" << QDate() << true;
    }

    void date()
    {
        QFETCH(QString, testo);
        QFETCH(QDate, attesa);
        QFETCH(bool, errore);
        if (errore) {
            try {
                DokUDatiAlunni::Data(testo, QStringLiteral("DAT_NAS"));
                QFAIL("nessun errore");
            } catch (const std::runtime_error &e) {
                // The error quotes the text in double quotes and names the field.
                QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1Char('"') + testo + QLatin1Char('"')));
                QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("DAT_NAS")));
            }
        } else {
            QCOMPARE(DokUDatiAlunni::Data(testo, QStringLiteral("DAT_NAS")), attesa);
        }
    }

    void classeNonRegistrata()
    {
        // vuoto.ini does not exist yet, so it registers nothing.
        const QString vuoto = m_dir.filePath(QStringLiteral("vuoto.ini"));
        try {
            CoDokEstraiAlunni::Create(vuoto);
            QFAIL("creato senza registrazione");
        } catch (const std::runtime_error &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Classe non registrata")));
        }
        // register, then unregister: the class is gone again.
        TObjRegistry reg(vuoto);
        // Register returns the class id in upper case, and after it Create succeeds with the same
        // file.
        QCOMPARE(reg.Register(QStringLiteral(DOKESTRAIALU_PLUGIN)), QStringLiteral("{2C92EFD6-4AFA-4E8D-90A1-23D2356F0419}"));
        QVERIFY(CoDokEstraiAlunni::Create(vuoto).Intf);
        QCOMPARE(reg.Unregister(QStringLiteral(DOKESTRAIALU_PLUGIN)), QStringLiteral("{2C92EFD6-4AFA-4E8D-90A1-23D2356F0419}"));
        // After Unregister the lookup comes back empty again.
        QVERIFY(reg.PluginFile(QStringLiteral("{2C92EFD6-4AFA-4E8D-90A1-23D2356F0419}")).isEmpty());
        // A file that is not one of our plugins is refused.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reg.Register(m_config));
    }

    // The command-line host, as a script runs it.
    void dokestrai_data()
    {
        // stdout is the pupil count followed by a newline; stderr is only checked to contain the
        // expected text.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<QString>("stdout");
        QTest::addColumn<QString>("stderr");
        QTest::newRow("tre alunni") << QStringList{"--code", "XXIC00000X", "--year", "2016"} << 0 << "3\n" << "";
        QTest::newRow("nessun alunno") << QStringList{"--code", "XXMM00000X", "--year", "2016"} << 0 << "0\n" << "";
        // 64 marks a bad command line found before SIDI is called, 1 a failure during the run.
        QTest::newRow("anno non valido") << QStringList{"--code", "XXIC00000X", "--year", "2016/2017"} << 64 << ""
                                         << "Anno scolastico non valido";
        QTest::newRow("senza codice") << QStringList{"--year", "2016"} << 64 << "" << "Manca l'opzione --code";
        QTest::newRow("data non valida") << QStringList{"--code", "XXEE00001X", "--year", "2016"} << 1 << ""
                                         << "\"2010-13-01\"";
        // A code cut to its column would be another code: the whole answer is refused.
        QTest::newRow("valore troppo lungo")
            << QStringList{"--code", "XXEE00002X", "--year", "2016"} << 1 << ""
            << "Dato certificato troppo lungo per l'alunno ȘTEFĂNESCU ANDREEA (codice fiscale STFNDR10A41Z129X, codice "
               "SIDI 1000012): capRes = \"0018500\", al massimo 5 caratteri";
    }

    void dokestrai()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(int, uscita);
        QFETCH(QString, stdout);
        QFETCH(QString, stderr);
        const QString out = m_dir.filePath(QStringLiteral("alunni.json"));
        // A leftover from an earlier row is removed, so the existence check reflects this run
        // only.
        QFile::remove(out);
        QProcess p;
        const int rc = esegui(p, QStringLiteral(DOKESTRAI_PROGRAM),
                              argomenti + QStringList{QStringLiteral("--sidi-user"), QStringLiteral("segreteria"),
                                                      QStringLiteral("--sidi-password-file"), m_password,
                                                      QStringLiteral("--sidi-config"), m_config,
                                                      QStringLiteral("--output"), out});
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(rc == uscita, qPrintable(err));
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()), stdout);
        QVERIFY2(err.contains(stderr), qPrintable(err));
        // The output file must exist exactly when the exit code is 0.
        QCOMPARE(QFile::exists(out), uscita == 0);
        if (uscita != 0)
            return;
        // Names and tax codes of minors: the user's alone.
        QCOMPARE(int(QFile::permissions(out) & 0x7077), 0x6000);
        QFile j(out);
        QVERIFY(j.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(j.readAll()).object();
        const QJsonArray colonne = doc.value(QStringLiteral("columns")).toArray();
        QCOMPARE(colonne.size(), 21);
        // Each column is described by name, type and size; the date column has size 0, COD_FIS
        // size 16.
        QCOMPARE(colonne.at(9).toObject(), (QJsonObject{{"name", "DAT_AGG_SOG"}, {"type", "date"}, {"size", 0}}));
        QCOMPARE(colonne.at(3).toObject(), (QJsonObject{{"name", "COD_FIS"}, {"type", "string"}, {"size", 16}}));
        const QJsonArray righe = doc.value(QStringLiteral("rows")).toArray();
        // The number of rows must match the count printed on stdout.
        QCOMPARE(righe.size(), stdout.trimmed().toInt());
        if (!righe.isEmpty()) {
            // Row index 1, the second pupil, holds its date as an ISO string and COD_FIS_SOG at
            // column 5.
            QCOMPARE(righe.at(1).toArray().at(9).toString(), QStringLiteral("2016-03-15"));
            QCOMPARE(righe.at(1).toArray().at(5).toString(), QStringLiteral("BNCLRA10B41H501X"));
        }
    }

    // The certified pupils through the school's proxy (tinyproxy with Basic
    // authentication) over HTTPS: credentials in its address or stored once
    // by the user; none; and no_proxy naming SIDI's host with the proxy down.
    void dokestraiThroughTheSchoolProxy_data()
    {
        QTest::addColumn<bool>("nellIndirizzo");
        QTest::addColumn<bool>("memorizzate");
        QTest::addColumn<bool>("proxyAcceso");
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<QString>("errore");  // "" the pupils come
        // This is the message expected when the proxy answers 407.
        const QString rifiuto =
            QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy mancanti o rifiutate");
        QTest::newRow("credenziali nell'indirizzo") << true << false << true << QString() << QString();
        QTest::newRow("credenziali memorizzate") << false << true << true << QString() << QString();
        // With no credentials the proxy demands authentication, and the run fails with 407.
        QTest::newRow("nessuna credenziale") << false << false << true << QString() << rifiuto;
        QTest::newRow("no_proxy, proxy spento") << false << false << false << QStringLiteral("localhost,127.0.0.1")
                                                << QString();
        // A proxy that is down, with no no_proxy to route around it, leaves the connection refused
        // and the exit code at 1.
        QTest::newRow("proxy spento") << false << true << false << QString()
                                      << QStringLiteral("Connessione al proxy rifiutata");
    }

    void dokestraiThroughTheSchoolProxy()
    {
        QFETCH(bool, nellIndirizzo);
        QFETCH(bool, memorizzate);
        QFETCH(bool, proxyAcceso);
        QFETCH(QString, noProxy);
        QFETCH(QString, errore);
        QTemporaryDir cartella;
        TinyProxy proxy;
        QString perche;
        // The proxy is always started, so its address exists even for rows that stop it straight
        // after.
        QVERIFY2(proxy.avvia(cartella.path(), &perche), qPrintable(perche));
        if (!proxyAcceso)
            proxy.ferma();
        QProcessEnvironment ambiente;
        // Both XDG paths point into the temporary folder, so stored credentials are read only from
        // there and never from the user's own config.
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), cartella.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_CONFIG_DIRS"), cartella.filePath(QStringLiteral("xdg")));
        // indirizzo(true) puts the credentials inside the proxy URL itself.
        ambiente.insert(QStringLiteral("https_proxy"), proxy.indirizzo(nellIndirizzo));
        ambiente.insert(QStringLiteral("no_proxy"), noProxy);
        if (memorizzate) {
            QString scritto;
            // The stored credentials go into config/SidiLink under XDG_CONFIG_HOME, with the
            // password encrypted by Cripta.
            QVERIFY2(sidi::ImpostazioniGateway::Scrivi(
                         cartella.filePath(QStringLiteral("config/SidiLink/YbAppDokSrv.ini")),
                         {{QStringLiteral("HTTP/PROXY_USER_NAME"), QString::fromLatin1(TinyProxy::kUtente)},
                          {QStringLiteral("HTTP/PROXY_PASSWORD"),
                           sidi::ImpostazioniGateway::Cripta(QString::fromLatin1(TinyProxy::kPassword))}},
                         &scritto),
                     qPrintable(scritto));
        }
        const QString out = m_dir.filePath(QStringLiteral("alunni-proxy.json"));
        QFile::remove(out);
        QProcess p;
        const int rc = esegui(p, QStringLiteral(DOKESTRAI_PROGRAM),
                              {QStringLiteral("--code"), QStringLiteral("XXIC00000X"), QStringLiteral("--year"),
                               QStringLiteral("2016"), QStringLiteral("--sidi-user"), QStringLiteral("segreteria"),
                               QStringLiteral("--sidi-password-file"), m_password, QStringLiteral("--sidi-config"),
                               m_config, QStringLiteral("--output"), out},
                              ambiente);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (errore.isEmpty()) {
            QVERIFY2(rc == 0, qPrintable(err));
            QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()), QStringLiteral("3\n"));
            // The only request reached the simulator either directly or through the proxy;
            // proxy.connect must be true exactly when noProxy is empty.
            QCOMPARE(m_sim->requests().size(), 1);
            // Through the proxy, unless no_proxy sends it direct.
            QCOMPARE(proxy.connect(m_sim->baseUrl().authority()), noProxy.isEmpty());
        } else {
            QVERIFY2(rc == 1, qPrintable(err));
            QVERIFY2(err.contains(errore), qPrintable(err));
            QVERIFY(!QFile::exists(out));
            // A failed run never reaches the simulator.
            QCOMPARE(m_sim->requests().size(), 0);
        }
        // In every row the proxy password must never appear on stderr.
        QVERIFY(!err.contains(QString::fromLatin1(TinyProxy::kPassword)));
    }

    // A stop while SIDI is answering: the signal's exit code, the message, and
    // no file.
    void dokestraiFermato_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void dokestraiFermato()
    {
        QFETCH(int, segnale);
        SimInjection lento;
        // The slow injection holds the answer for 1.5 s, so the signal arrives while the request
        // is still pending.
        lento.kind = SimInjection::Kind::Slow;
        lento.delayMs = 1500;
        m_sim->inject(lento);
        const QString out = m_dir.filePath(QStringLiteral("fermato.json"));
        QFile::remove(out);
        QProcess p;
        avvia(p, QStringLiteral(DOKESTRAI_PROGRAM),
                {QStringLiteral("--code"), QStringLiteral("XXIC00000X"), QStringLiteral("--year"), QStringLiteral("2016"),
                 QStringLiteral("--sidi-user"), QStringLiteral("segreteria"), QStringLiteral("--sidi-password-file"), m_password,
                 QStringLiteral("--sidi-config"), m_config, QStringLiteral("--output"), out});
        // Waits up to 30 s for the simulator to record the request before sending the signal.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests().isEmpty(), 30000);
        ::kill(pid_t(p.processId()), segnale);
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(20);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The program must exit normally with 128 plus the signal number, for example 143 for
        // SIGTERM (15) or 130 for SIGINT (2).
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 128 + segnale, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Operazione interrotta dall'utente.")), qPrintable(err));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFile::exists(out));
    }

    // --output that is not a plain file of the user: a bad command line, found
    // before SIDI is called; the target stays as it was.
    void dokestraiBersaglioRifiutato_data()
    {
        QTest::addColumn<QString>("bersaglio");
        // One row per entry of kBersagli, each named after its entry.
        for (const QString &b : kBersagli)
            QTest::newRow(qPrintable(b)) << b;
    }
    void dokestraiBersaglioRifiutato()
    {
        QFETCH(QString, bersaglio);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("alunni.json"));
        const QString esca = dir.filePath(QStringLiteral("bashrc"));
        // This bait file is what a planted target may point at; its size is checked at the end.
        QVERIFY(scriviEsca(esca));
        // When the target cannot be planted here, the row is skipped, and the reason given must
        // not be empty.
        if (QString motivo; !piantaBersaglio(out, bersaglio, esca, &motivo)) {
            QVERIFY2(!motivo.isEmpty(), qPrintable(out));
            QSKIP(qPrintable(motivo));
        }
        // The fingerprint taken before the run must match the one taken after it.
        const Impronta prima = impronta(out);
        const qsizetype richieste = m_sim->requests().size();
        QProcess p;
        const int rc = esegui(p, QStringLiteral(DOKESTRAI_PROGRAM),
                              {QStringLiteral("--code"), QStringLiteral("XXIC00000X"), QStringLiteral("--year"),
                               QStringLiteral("2016"), QStringLiteral("--sidi-user"), QStringLiteral("segreteria"),
                               QStringLiteral("--sidi-password-file"), m_password, QStringLiteral("--sidi-config"),
                               m_config, QStringLiteral("--output"), out});
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Exit 64 and no new request reaching the simulator show the target was refused before
        // SIDI was called.
        QVERIFY2(rc == 64, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Impossibile scrivere il file ") + out + QStringLiteral(": ")),
                 qPrintable(err));
        QCOMPARE(m_sim->requests().size(), richieste);
        QVERIFY(impronta(out) == prima);
        // The bait must still be 12 bytes long, so nothing was written through the target.
        QCOMPARE(QFile(esca).size(), qint64(12));
    }

    // Another user's usr/Tevo/SogeiCert, open to all, with the dump's name as a
    // link to the victim's file: beside the working folder it is no longer
    // looked at; planted in the main directory it is not used, and the run
    // says so and stops before SIDI is called. A dump that cannot be written
    // once SIDI has answered is a warning: the call's result stands.
    void dumpNonScrittoAttraversoCartellaPiantata_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("cartella condivisa di lavoro") << "condivisa";
        QTest::newRow("cartella della principale aperta a tutti") << "principale";
        QTest::newRow("nome del dump occupato da una cartella") << "occupato";
    }
    void dumpNonScrittoAttraversoCartellaPiantata()
    {
        QFETCH(QString, caso);
        QTemporaryDir condivisa;
        QVERIFY(condivisa.isValid());
        // The main folder sits apart from the working folder, bin, and the dump path lies under
        // it.
        const QString principale = condivisa.filePath(QStringLiteral("main"));
        const QString dump = principale + QStringLiteral("/usr/Tevo/SogeiCert/estraiAlunni_SOAPResponse.xml");
        // "condivisa" plants the folder beside the working one, which is ../usr from bin; the
        // other cases plant it at the main folder's own dump location.
        const QString piantata = caso == QLatin1String("condivisa")
                                     ? condivisa.filePath(QStringLiteral("usr/Tevo/SogeiCert"))
                                     : principale + QStringLiteral("/usr/Tevo/SogeiCert");
        QVERIFY(QDir().mkpath(piantata));
        const QString bashrc = condivisa.filePath(QStringLiteral("bashrc"));
        QVERIFY(scriviEsca(bashrc));
        if (caso == QLatin1String("occupato")) {
            // In "occupato" the folder is owner-only, but a directory holds the dump's name, so
            // writing the dump fails only after SIDI has answered.
            QVERIFY(::chmod(QFile::encodeName(piantata).constData(), 0700) == 0);
            QVERIFY(QDir().mkdir(dump));
        } else {
            // In the other cases the folder is world-writable and the dump's name is a symbolic
            // link to the bait.
            QVERIFY(::chmod(QFile::encodeName(piantata).constData(), 0777) == 0);
            QVERIFY(QFile::link(bashrc, piantata + QStringLiteral("/estraiAlunni_SOAPResponse.xml")));
        }
        QVERIFY(QDir().mkpath(condivisa.filePath(QStringLiteral("bin"))));

        const QString out = condivisa.filePath(QStringLiteral("alunni.json"));
        const qsizetype richieste = m_sim->requests().size();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SIDILINK_CLASSES"), m_registry);
        // The environment is built here rather than in avvia, so the main folder and the working
        // folder can both be set.
        env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), principale);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(condivisa.filePath(QStringLiteral("bin")));
        p.start(QStringLiteral(DOKESTRAI_PROGRAM),
                {QStringLiteral("--code"), QStringLiteral("XXIC00000X"), QStringLiteral("--year"), QStringLiteral("2016"),
                 QStringLiteral("--sidi-user"), QStringLiteral("segreteria"), QStringLiteral("--sidi-password-file"),
                 m_password, QStringLiteral("--sidi-config"), m_config, QStringLiteral("--output"), out});
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(20);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // In every case the bait is unchanged, and the planted folder still holds its single
        // entry: the link, or the directory at the dump's name.
        QCOMPARE(QFile(bashrc).size(), qint64(12));
        QCOMPARE(QDir(piantata).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
        // "principale": the program refuses with exit 1 and a message naming the folder, sends no
        // request and writes no output.
        if (caso == QLatin1String("principale")) {
            QVERIFY2(p.exitCode() == 1, qPrintable(err));
            QVERIFY2(err.contains(QStringLiteral("La cartella %1 non è dell'utente o altri possono scriverci")
                                      .arg(piantata)),
                     qPrintable(err));
            QCOMPARE(m_sim->requests().size(), richieste);
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        QCOMPARE(p.readAllStandardOutput(), QByteArray("3\n"));
        QVERIFY(QFile::exists(out));
        // "occupato": only a warning is printed, the exit code stays 0, and the directory remains
        // in place.
        if (caso == QLatin1String("occupato")) {
            QVERIFY2(err.contains(QStringLiteral("La risposta di SIDI a estraiAlunni non è stata salvata: "
                                                 "Impossibile scrivere il file %1")
                                      .arg(dump)),
                     qPrintable(err));
            QVERIFY(QFileInfo(dump).isDir());
        } else {
            // "condivisa": the link is neither followed nor removed, and the dump is written under
            // the main folder instead.
            QVERIFY(QFileInfo(piantata + QStringLiteral("/estraiAlunni_SOAPResponse.xml")).isSymLink());
            QVERIFY(QFile(dump).size() > 0);
        }
    }
};

// No widgets are used, so a QCoreApplication event loop is enough for the simulator.
QTEST_GUILESS_MAIN(TestEstrai)
#include "test_estrai.moc"
