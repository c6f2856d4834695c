// The Debian package as a school gets it: made by CPack from this build, judged
// by lintian, unpacked into a scratch root and its programs run from there with
// no manual step. On the CI machine (CI=true, root) it is also installed for
// real with apt-get, used, and purged.
#include "Programma.h"
#include "TObjRegistry.h"
#include "../reconcile/ZupProva.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString kClasse = QStringLiteral("{2C92EFD6-4AFA-4E8D-90A1-23D2356F0419}");

// Every option and command each program accepts, as its manual page must name it.
struct Programma
{
    const char *nome;
    QStringList opzioni;
};

const QList<Programma> &programmi()
{
    static const QList<Programma> elenco = {
        {"Dok", {"--batch", "--database", "--user", "--password-file", "--year", "--kind", "--site", "--site-id",
                 "--output", "--force-booking", "--school-type", "--on-rejected", "--log-dir", "--sidi-user",
                 "--sidi-password-file", "--sidi-config", "--session", "--classes", "--religion-map", "--check-only", "--report", "-h", "--help"}},
        {"Zup", {"--batch", "--database", "--user", "--password-file", "--year", "--site", "--sidi-user",
                 "--sidi-password-file", "--sidi-config", "--main-dir", "--path", "--select", "-h", "--help"}},
        {"YbAppDokSrv", {"--embedding", "-Embedding", "--listen", "--sidi-config", "--proxy-user",
                         "--proxy-password-file", "-h", "--help"}},
        {"doksrv-call", {"esegui", "download", "--user", "--password-file", "--input", "--output", "--messages",
                         "--output-dir", "-h", "--help"}},
        {"dokpacket", {"to-cbor", "to-json", "-h", "--help"}},
        {"dokestrai", {"--code", "--year", "--sidi-user", "--sidi-password-file", "--sidi-config", "--output", "-h",
                       "--help"}},
        {"objreg", {"register", "unregister", "--registry", "-h", "--help"}},
        {"schooldb", {"create", "demo", "--pupils", "--seed", "--user", "--password-file", "-h", "--help", "-v",
                      "--version"}},
        {"sidisim", {"--port", "--https", "--cert-dir", "--fixture", "--write-config", "--inject", "--fault-text",
                     "--delay", "--multiref", "--log", "-h", "--help", "-v", "--version"}},
    };
    return elenco;
}

bool nomina(const QString &testo, const QString &parola)
{
    return QRegularExpression(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(parola)
                              + QStringLiteral("(?![\\w-])"))
        .match(testo)
        .hasMatch();
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root; // the scratch root the package is unpacked into
    QString m_deb;

    Esito comando(const QString &programma, const QStringList &argomenti, int ms = 180000,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programma, argomenti);
        return attendi(p, ms);
    }

    // A program that talks to the in-process simulator: its event loop must run.
    Esito conSimulatore(const QString &programma, const QStringList &argomenti, const QProcessEnvironment &env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programma, argomenti);
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 180000)
            QTest::qWait(20);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // An environment with no user registry, no system registry of this machine
    // and no main directory: what a user who has just installed the package has.
    QProcessEnvironment nuovoUtente(const QString &nome)
    {
        const QString casa = m_dir.filePath(nome);
        QDir().mkpath(casa);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), casa);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), casa + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), casa + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        env.remove(QStringLiteral("SIDILINK_CLASSES"));
        env.remove(QStringLiteral("SIDILINK_MAIN_DIR"));
        env.remove(QStringLiteral("DOK_SIDI_INI"));
        return env;
    }

    // Zup --batch and dokestrai against the simulator, with the programs under
    // `bin` and nothing registered: both must find the certified-pupil class.
    void zupEDokestrai(const QString &bin, const QProcessEnvironment &env)
    {
        zupprova::Ambiente sim;
        const QString db = sim.dir.filePath(QStringLiteral("demo.fdb"));
        zupprova::avviaDemo(sim, db, 40);
        const QString pw = sim.dir.filePath(QStringLiteral("pw.txt"));
        QVERIFY(scriviFile(pw, "Pw.2016\n"));

        const Esito zup = conSimulatore(
            bin + QStringLiteral("/Zup"),
            {"--batch", "--database", db, "--user", "SYSDBA", "--year", "2016/2017", "--site", "XXIC00000X",
             "--sidi-user", "segreteria", "--sidi-password-file", pw, "--sidi-config", sim.config},
            env);
        QVERIFY2(zup.codice == 0, qPrintable(zup.err));
        QVERIFY2(zup.out.startsWith(QStringLiteral("tsOK\t")), qPrintable(zup.out));

        const QString json = sim.dir.filePath(QStringLiteral("alunni.json"));
        const Esito estrai = conSimulatore(bin + QStringLiteral("/dokestrai"),
                                           {"--code", "XXIC00000X", "--year", "2016", "--sidi-user", "segreteria",
                                            "--sidi-password-file", pw, "--sidi-config", sim.config, "--output", json},
                                           env);
        QVERIFY2(estrai.codice == 0, qPrintable(estrai.err));
        QVERIFY(estrai.out.trimmed().toInt() > 10);
        QVERIFY(QFileInfo(json).size() > 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString build = QFileInfo(qEnvironmentVariable("SIDILINK_BIN_DIR")).absolutePath();
        const Esito pack = comando(QStringLiteral("cpack"),
                                   {"-G", "DEB", "--config", build + QStringLiteral("/CPackConfig.cmake"), "-B",
                                    m_dir.filePath(QStringLiteral("pkg"))});
        QVERIFY2(pack.codice == 0, qPrintable(pack.out + pack.err));
        const QStringList debs = QDir(m_dir.filePath(QStringLiteral("pkg"))).entryList({"sidilink_*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = m_dir.filePath(QStringLiteral("pkg/") + debs.first());
        m_root = m_dir.filePath(QStringLiteral("root"));
        const Esito x = comando(QStringLiteral("dpkg-deb"), {"-x", m_deb, m_root});
        QVERIFY2(x.codice == 0, qPrintable(x.err));
    }

    // Debian's own checker finds nothing to say: no error, no warning.
    void lintianHasNothingToSay()
    {
        const Esito l = comando(QStringLiteral("lintian"), {"--fail-on", "error,warning", m_deb}, 400000);
        QVERIFY2(l.codice == 0, qPrintable(l.out + l.err));
        QVERIFY2(l.out.trimmed().isEmpty(), qPrintable(l.out));
    }

    void layoutUnderOnePrefix_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"usr/bin/Dok", "usr/bin/schooldb", "usr/bin/sidisim",
                              "usr/share/applications/sidilink-dok.desktop", "usr/share/sidilink/etc/database.ini",
                              "usr/share/sidilink/etc/sidi.ini", "usr/share/sidilink/Doc/Tevo",
                              "usr/bin/YbAppDokSrv", "usr/bin/doksrv-call", "usr/bin/dokpacket",
                              "usr/share/applications/sidilink-doksrv.desktop",
                              "usr/share/sidilink/interfaces/DokSrv.IDokWS.xml",
                              "usr/bin/Zup", "usr/bin/dokestrai", "usr/bin/objreg",
                              "usr/share/applications/sidilink-zup.desktop",
                              "usr/lib/sidilink/plugins/DokEstraiAlu.so",
                              "usr/share/doc/sidilink/copyright", "usr/share/doc/sidilink/changelog.gz",
                              "etc/xdg/SidiLink/classes.ini", "etc/xdg/SidiLink/YbAppDokSrv.ini"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void layoutUnderOnePrefix()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo::exists(m_root + QLatin1Char('/') + file), qPrintable(file));
    }

    // What the programs load at run time is not seen by the library scan: the
    // package names it.
    void dependsOnWhatIsLoadedAtRunTime()
    {
        const Esito f = comando(QStringLiteral("dpkg-deb"), {"-f", m_deb, "Depends"});
        QCOMPARE(f.codice, 0);
        for (const char *p : {"libqt6sql6-ibase", "firebird3.0-server-core", "libqt6core6", "libzip4"})
            QVERIFY2(f.out.contains(QString::fromLatin1(p)), p);
    }

    // The system registry names the installed plugin, and dpkg keeps it as
    // configuration: a purge removes it.
    void systemRegistryIsConfiguration()
    {
        const TObjRegistry sistema(m_root + QStringLiteral("/etc/xdg/SidiLink/classes.ini"));
        QCOMPARE(sistema.PluginFile(kClasse), QStringLiteral("/usr/lib/sidilink/plugins/DokEstraiAlu.so"));
        const QString controllo = m_dir.filePath(QStringLiteral("control"));
        QCOMPARE(comando(QStringLiteral("dpkg-deb"), {"-e", m_deb, controllo}).codice, 0);
        QFile conffiles(controllo + QStringLiteral("/conffiles"));
        QVERIFY(conffiles.open(QIODevice::ReadOnly));
        QCOMPARE(conffiles.readAll().trimmed(),
                 QByteArray("/etc/xdg/SidiLink/classes.ini\n/etc/xdg/SidiLink/YbAppDokSrv.ini"));
    }

    // Each program explains itself in Italian and exits 0; its manual page,
    // made from that text, renders and names every option the program accepts.
    void helpAndManualPage_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("opzioni");
        for (const Programma &p : programmi())
            QTest::newRow(p.nome) << QString::fromLatin1(p.nome) << p.opzioni;
    }
    void helpAndManualPage()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, opzioni);
        QProcessEnvironment env = nuovoUtente(QStringLiteral("aiuto"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const Esito aiuto = comando(m_root + QStringLiteral("/usr/bin/") + nome, {"--help"}, 30000, env);
        QCOMPARE(aiuto.codice, 0);
        QVERIFY2(aiuto.out.startsWith(QStringLiteral("Uso: ") + nome + QLatin1Char(' ')), qPrintable(aiuto.out));
        for (const char *titolo : {"\nOpzioni:\n", "\nStato di uscita:\n", "\nEsempi:\n  $ "})
            QVERIFY2(aiuto.out.contains(QString::fromUtf8(titolo)), titolo);
        QVERIFY(!aiuto.out.contains(QStringLiteral("Usage:")) && !aiuto.out.contains(QStringLiteral("Options:")));
        QVERIFY(aiuto.err.isEmpty());
        QCOMPARE(comando(m_root + QStringLiteral("/usr/bin/") + nome, {"-h"}, 30000, env).out, aiuto.out);

        const QString pagina = m_root + QStringLiteral("/usr/share/man/man1/") + nome + QStringLiteral(".1.gz");
        QVERIFY2(QFileInfo::exists(pagina), qPrintable(pagina));
        QProcessEnvironment man = QProcessEnvironment::systemEnvironment();
        man.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        man.insert(QStringLiteral("MANWIDTH"), QStringLiteral("250"));
        man.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
        const Esito resa = comando(QStringLiteral("man"), {"--warnings", "-l", pagina}, 60000, man);
        QCOMPARE(resa.codice, 0);
        QVERIFY2(resa.err.isEmpty(), qPrintable(resa.err));
        // groff prints hyphens and minus signs as their Unicode characters.
        QString testo = resa.out;
        testo.replace(QChar(0x2010), QLatin1Char('-')).replace(QChar(0x2212), QLatin1Char('-'));
        for (const char *sezione : {"NOME", "SINTASSI", "DESCRIZIONE", "OPZIONI", "Stato di uscita:", "ESEMPI"})
            QVERIFY2(testo.contains(QString::fromUtf8(sezione)), sezione);
        QVERIFY2(testo.contains(nome + QStringLiteral(" - ")), qPrintable(testo.left(300)));
        for (const QString &o : opzioni)
            QVERIFY2(nomina(testo, o), qPrintable(o + QStringLiteral(" non è nella pagina di ") + nome));
    }

    void installedProgramsRun()
    {
        const QString bin = m_root + QStringLiteral("/usr/bin/");
        const Esito sdb = comando(bin + QStringLiteral("schooldb"), {"--help"});
        QCOMPARE(sdb.codice, 0);
        QVERIFY2(sdb.out.contains(QStringLiteral("create")), qPrintable(sdb.out));

        // And the real work, with the installed programs only, for a user who
        // has never started one: the main directory is made from the template.
        const QString db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        const Esito demo = comando(bin + QStringLiteral("schooldb"), {"demo", db, "--pupils", "40"});
        QVERIFY2(demo.codice == 0, qPrintable(demo.err));
        const QProcessEnvironment env = nuovoUtente(QStringLiteral("primo"));
        const QString main = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/SidiLink");
        const QStringList esporta = {"--batch", "--database", db, "--user", "SYSDBA", "--year", "2016/2017",
                                     "--kind", "0", "--site", "XXIC00000X", "--output",
                                     m_dir.filePath(QStringLiteral("out")), "--on-rejected", "continue"};
        const Esito e = comando(bin + QStringLiteral("Dok"), esporta, 180000, env);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY(QFileInfo::exists(e.out.trimmed()));

        // The owner's, the group's and the others' bits (the "user" ones repeat one of them).
        const QFileDevice::Permissions kNonUtente = QFileDevice::Permissions::fromInt(0x7077);
        const QFileDevice::Permissions privata = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        for (const char *f : {"etc/database.ini", "etc/sidi.ini"}) {
            const QFileInfo i(main + QLatin1Char('/') + QString::fromLatin1(f));
            QVERIFY2(i.isFile(), f);
            QCOMPARE(i.permissions() & kNonUtente, privata);
            QCOMPARE(i.ownerId(), ::getuid());
        }
        for (const char *d : {"", "/Doc", "/Doc/Tevo"})
            QCOMPARE(QFileInfo(main + QString::fromLatin1(d)).permissions() & kNonUtente,
                     privata | QFileDevice::ExeOwner);
        QVERIFY(!QFileInfo::exists(main + QStringLiteral("/interfaces")));

        // What the user changed stays at the next start.
        QVERIFY(scriviFile(main + QStringLiteral("/etc/database.ini"), "[Database]\nDatabase=mio.fdb\n"));
        QCOMPARE(comando(bin + QStringLiteral("Dok"), esporta, 180000, env).codice, 0);
        QFile ini(main + QStringLiteral("/etc/database.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[Database]\nDatabase=mio.fdb\n"));
    }

    // Straight after unpacking, nothing registered: the class is found beside
    // the programs (the system registry of the scratch root names /usr, where
    // this machine may have no plugin).
    void certifiedPupilsWithoutRegistration()
    {
        QProcessEnvironment env = nuovoUtente(QStringLiteral("senza-registro"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_root + QStringLiteral("/etc/xdg"));
        zupEDokestrai(m_root + QStringLiteral("/usr/bin"), env);
    }

    // The CI machine installs the package for real, uses it with no manual
    // step, and takes it away again.
    void realInstallation()
    {
        if (qEnvironmentVariable("CI") != QLatin1String("true") || ::getuid() != 0)
            QSKIP("only on the CI machine (CI=true, root)");
        // apt's download user must be able to read the file.
        const QString deb = QStringLiteral("/tmp/") + QFileInfo(m_deb).fileName();
        QFile::remove(deb);
        QVERIFY(QFile::copy(m_deb, deb));
        QFile::setPermissions(deb, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                       | QFileDevice::ReadGroup);
        QProcessEnvironment apt = QProcessEnvironment::systemEnvironment();
        apt.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
        const Esito inst = comando(QStringLiteral("apt-get"), {"install", "-y", "-q", deb}, 400000, apt);
        QFile::remove(deb);
        QVERIFY2(inst.codice == 0, qPrintable(inst.out + inst.err));

        const Esito verifica = comando(QStringLiteral("dpkg"), {"--verify", "sidilink"});
        QVERIFY2(verifica.codice == 0 && verifica.out.isEmpty(), qPrintable(verifica.out + verifica.err));
        QStringList files;
        for (const QString &f : comando(QStringLiteral("dpkg"), {"-L", "sidilink"}).out.split(QLatin1Char('\n')))
            if (QFileInfo(f).isFile())
                files << f;
        QVERIFY(files.contains(QStringLiteral("/usr/bin/Zup")));

        zupEDokestrai(QStringLiteral("/usr/bin"), nuovoUtente(QStringLiteral("installato")));

        // The configuration files (the system registry, the gateway's settings)
        // stay after a removal, as conffiles do, and go with the purge.
        const QStringList configurazione{QStringLiteral("/etc/xdg/SidiLink/classes.ini"),
                                         QStringLiteral("/etc/xdg/SidiLink/YbAppDokSrv.ini")};
        QCOMPARE(comando(QStringLiteral("apt-get"), {"remove", "-y", "-q", "sidilink"}, 400000, apt).codice, 0);
        for (const QString &f : files)
            QVERIFY2(configurazione.contains(f) || !QFileInfo::exists(f), qPrintable(f));
        for (const QString &f : configurazione)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        QCOMPARE(comando(QStringLiteral("apt-get"), {"purge", "-y", "-q", "sidilink"}, 400000, apt).codice, 0);
        for (const QString &f : files)
            QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
