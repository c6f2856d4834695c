// Registries and plugins another local user could have written are never
// read nor loaded: dokestrai finds its class through them as a script runs it,
// with a plugin that marks a file as soon as it is loaded.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The class id written under [Classes] in each registry and looked up when dokestrai runs.
const QString kClasse = QStringLiteral("{2C92EFD6-4AFA-4E8D-90A1-23D2356F0419}");
// Used as both uid and gid of another user; the rows that need it run only as root.
constexpr uid_t kNobody = 65534;

// Maps kClasse to plugin in an INI registry, creating its folder first; the status after sync
// reports whether the write reached the file.
bool scriviRegistro(const QString &file, const QString &plugin)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Classes/") + kClasse, plugin);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// Gives a file, a folder or a link (not its target) to nobody.
bool aNobody(const QString &percorso)
{
    // lchown changes the link itself, so a link's target keeps its owner.
    return ::lchown(QFile::encodeName(percorso).constData(), kNobody, kNobody) == 0;
}

// Sets the exact mode given, replacing all permission bits.
bool modo(const QString &percorso, mode_t m)
{
    return ::chmod(QFile::encodeName(percorso).constData(), m) == 0;
}

} // namespace

class TestFileFidati : public QObject
{
    Q_OBJECT

    struct Prova
    {
        // All files of one case live here and disappear with the Prova.
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString lavoro;   // the working folder of the run
        QString plugin;   // the marking plugin, the user's own
        QString registro; // the user's registry, naming it
        // The file the plugin creates when it is loaded; its existence is what the tests check.
        QString marca;

        // Builds a working folder, a private copy of the built plugin and a user registry naming
        // it; the XDG variables point inside the temporary folder, so no registry outside it is
        // read.
        Prova()
        {
            lavoro = dir.filePath(QStringLiteral("lavoro"));
            QDir().mkpath(lavoro);
            plugin = dir.filePath(QStringLiteral("plugin/Marcatore.so"));
            QDir().mkpath(QFileInfo(plugin).absolutePath());
            // A copy is used so its owner and mode can be changed without touching the build.
            QFile::copy(QStringLiteral(MARCATORE_PLUGIN), plugin);
            registro = dir.filePath(QStringLiteral("classes.ini"));
            scriviRegistro(registro, plugin);
            marca = dir.filePath(QStringLiteral("marca"));
            env.insert(QStringLiteral("SIDILINK_MARCATORE"), marca);
            env.insert(QStringLiteral("SIDILINK_CLASSES"), registro);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("vuota")));
            // The password file gets the process's default mode; fileDellaPassword loosens it
            // later.
            QFile p(password());
            p.open(QIODevice::WriteOnly);
            p.write("Pw.2016\n");
        }

        // A system registry in Cartella naming the plugin, and only that.
        void sistema(const QString &cartella)
        {
            // With SIDILINK_CLASSES gone, the lookup falls through to
            // <cartella>/SidiLink/classes.ini via XDG_CONFIG_DIRS.
            env.remove(QStringLiteral("SIDILINK_CLASSES"));
            env.insert(QStringLiteral("XDG_CONFIG_DIRS"), cartella);
            scriviRegistro(QDir(cartella).filePath(QStringLiteral("SidiLink/classes.ini")), plugin);
        }

        QString password() const { return dir.filePath(QStringLiteral("pw.txt")); }

        // Runs a program in lavoro with env; after 120 s it is killed, and a crash or kill returns
        // -1 in place of an exit code.
        int esegui(const QString &programma, const QStringList &argomenti, QString &err)
        {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(lavoro);
            p.start(programma, argomenti);
            if (!p.waitForFinished(120000)) {
                p.kill();
                p.waitForFinished();
            }
            err = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        }

        // dokestrai against a server that is not there: what matters is
        // whether the plugin was loaded, not the extraction.
        int dokestrai(QString &err)
        {
            const QString ini = dir.filePath(QStringLiteral("sidi.ini"));
            QFile f(ini);
            f.open(QIODevice::WriteOnly);
            // The only setting written is a production address on the local machine; the run is
            // expected to fail after the plugin loads.
            f.write("[SIDI]\nProduzione=https://127.0.0.1:9\n");
            f.close();
            return esegui(QStringLiteral(DOKESTRAI_PROGRAM),
                          {QStringLiteral("--code"), QStringLiteral("XXIC00000X"), QStringLiteral("--year"),
                           QStringLiteral("2016"), QStringLiteral("--sidi-user"), QStringLiteral("segreteria"),
                           QStringLiteral("--sidi-password-file"), password(), QStringLiteral("--sidi-config"), ini,
                           QStringLiteral("--output"), dir.filePath(QStringLiteral("alunni.json"))},
                          err);
        }
    };

private slots:
    // caricato says whether the marker must appear; serveRoot rows are skipped unless running as
    // root.
    void caricamento_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("serveRoot"); // another user must own something
        QTest::addColumn<bool>("caricato");
        QTest::newRow("registro e plugin dell'utente") << "utente" << false << true;
        QTest::newRow("registro di sistema") << "sistema" << false << true;
        QTest::newRow("plugin raggiunto da un link dell'utente") << "link dell'utente" << false << true;
        QTest::newRow("registro d'altri") << "registro d'altri" << true << false;
        QTest::newRow("registro scrivibile dal gruppo") << "registro del gruppo" << false << false;
        QTest::newRow("registro di sistema d'altri") << "sistema d'altri" << true << false;
        QTest::newRow("registro di sistema in una cartella scrivibile da tutti") << "sistema comune" << false << false;
        QTest::newRow("XDG_CONFIG_DIRS relativo") << "XDG_CONFIG_DIRS relativo" << false << false;
        QTest::newRow("XDG_CONFIG_HOME relativo") << "XDG_CONFIG_HOME relativo" << false << false;
        QTest::newRow("plugin d'altri") << "plugin d'altri" << true << false;
        QTest::newRow("plugin scrivibile da tutti") << "plugin di tutti" << false << false;
        QTest::newRow("plugin in una cartella scrivibile da tutti") << "cartella di tutti" << false << false;
        QTest::newRow("plugin attraverso un link a una cartella d'altri") << "link d'altri" << true << false;
        // The plugin is swapped for another user's copy after objreg has registered it, so the
        // check must happen again at load time.
        QTest::newRow("plugin sostituito dopo objreg register") << "sostituito" << true << false;
        // A link counts by its target, and by who can put another in its place.
        QTest::newRow("link d'altri in una cartella dell'utente") << "link d'altri qui" << true << true;
        QTest::newRow("link d'altri in una cartella comune") << "link d'altri in comune" << true << false;
    }
    // Each branch shapes the setup for one row; rows expected to load leave nominato empty, since
    // it is checked only on refusal.
    void caricamento()
    {
        QFETCH(QString, caso);
        QFETCH(bool, serveRoot);
        QFETCH(bool, caricato);
        if (serveRoot && ::getuid() != 0)
            QSKIP("serve root per dare file e cartelle a un altro utente");
        Prova t;
        QVERIFY(t.dir.isValid());
        QString nominato; // what the message must name
        if (caso == QLatin1String("sistema")) {
            t.sistema(t.dir.filePath(QStringLiteral("sistema")));
        } else if (caso == QLatin1String("link dell'utente")) {
            const QString link = t.dir.filePath(QStringLiteral("collegamento"));
            // The link and its target both belong to the user, so the plugin is still expected to
            // load.
            QVERIFY(QFile::link(QFileInfo(t.plugin).absolutePath(), link));
            QVERIFY(scriviRegistro(t.registro, link + QStringLiteral("/Marcatore.so")));
        } else if (caso == QLatin1String("registro d'altri")) {
            QVERIFY(aNobody(t.registro));
            nominato = t.registro;
        } else if (caso == QLatin1String("registro del gruppo")) {
            // 0664 adds group write, which alone is enough for refusal.
            QVERIFY(modo(t.registro, 0664));
            nominato = t.registro;
        } else if (caso == QLatin1String("sistema d'altri")) {
            const QString cartella = t.dir.filePath(QStringLiteral("sistema"));
            t.sistema(cartella);
            // Only the top folder goes to nobody, with SidiLink and the file left to the user, yet
            // the registry below it must still be refused.
            QVERIFY(aNobody(cartella));
            nominato = cartella + QStringLiteral("/SidiLink/classes.ini");
        } else if (caso == QLatin1String("sistema comune")) {
            const QString cartella = t.dir.filePath(QStringLiteral("comune"));
            t.sistema(cartella);
            // 0777 without the sticky bit lets anyone replace SidiLink inside it.
            QVERIFY(modo(cartella, 0777));
            nominato = cartella + QStringLiteral("/SidiLink/classes.ini");
        } else if (caso == QLatin1String("XDG_CONFIG_DIRS relativo")) {
            // A registry of the user's own, but found only from the working folder.
            t.sistema(QDir(t.lavoro).filePath(QStringLiteral("xdg")));
            t.env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("xdg"));
            nominato = QStringLiteral("XDG_CONFIG_DIRS contiene un percorso relativo, ignorato: xdg");
        } else if (caso == QLatin1String("XDG_CONFIG_HOME relativo")) {
            t.env.remove(QStringLiteral("SIDILINK_CLASSES"));
            QVERIFY(scriviRegistro(QDir(t.lavoro).filePath(QStringLiteral("cfg/SidiLink/classes.ini")), t.plugin));
            // "cfg" would resolve from lavoro, where a valid registry was written, yet it must be
            // ignored with the message below.
            t.env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("cfg"));
            nominato = QStringLiteral("XDG_CONFIG_HOME contiene un percorso relativo, ignorato: cfg");
        } else if (caso == QLatin1String("plugin d'altri")) {
            QVERIFY(aNobody(t.plugin));
            nominato = t.plugin;
        } else if (caso == QLatin1String("plugin di tutti")) {
            QVERIFY(modo(t.plugin, 0666));
            nominato = t.plugin;
        } else if (caso == QLatin1String("cartella di tutti")) {
            // World-writable without the sticky bit, the folder lets anyone swap Marcatore.so even
            // though the file is the user's.
            QVERIFY(modo(QFileInfo(t.plugin).absolutePath(), 0777));
            nominato = t.plugin;
        } else if (caso == QLatin1String("link d'altri")) {
            const QString altrui = t.dir.filePath(QStringLiteral("altrui"));
            QVERIFY(QDir().mkpath(altrui));
            QVERIFY(QFile::copy(t.plugin, altrui + QStringLiteral("/Marcatore.so")));
            // The copy is identical to the user's plugin, and only its folder's owner differs.
            QVERIFY(aNobody(altrui));
            const QString link = t.dir.filePath(QStringLiteral("collegamento"));
            QVERIFY(QFile::link(altrui, link));
            QVERIFY(scriviRegistro(t.registro, link + QStringLiteral("/Marcatore.so")));
            nominato = link + QStringLiteral("/Marcatore.so");
        } else if (caso.startsWith(QLatin1String("link d'altri "))) {
            QString cartella = t.dir.path();
            if (caso.endsWith(QLatin1String("in comune"))) {
                cartella = t.dir.filePath(QStringLiteral("comune"));
                QVERIFY(QDir().mkpath(cartella));
                QVERIFY(modo(cartella, 01777));
            }
            const QString link = cartella + QStringLiteral("/Marcatore.so");
            QVERIFY(QFile::link(t.plugin, link));
            QVERIFY(aNobody(link));
            QVERIFY(scriviRegistro(t.registro, link));
            nominato = link;
        } else if (caso == QLatin1String("sostituito")) {
            // The registry is rebuilt by objreg so that the entry is exactly what registration
            // writes.
            QFile::remove(t.registro);
            QString err;
            QCOMPARE(t.esegui(QStringLiteral(OBJREG_PROGRAM),
                              {QStringLiteral("register"), t.plugin, QStringLiteral("--registry"), t.registro}, err),
                     0);
            // Another user's file in its place, as one who could write there would leave it.
            QVERIFY(QFile::remove(t.plugin));
            QVERIFY(QFile::copy(QStringLiteral(MARCATORE_PLUGIN), t.plugin));
            QVERIFY(aNobody(t.plugin));
            nominato = t.plugin;
        }

        QString err;
        // The exit code is ignored: only the marker and stderr decide the result.
        t.dokestrai(err);
        QVERIFY2(QFile::exists(t.marca) == caricato, qPrintable(err));
        // A refusal must name the file or variable it rejected.
        if (!caricato)
            QVERIFY2(err.contains(nominato), qPrintable(err));
    }

    // The operator named the password file: a warning, and the run goes on.
    void fileDellaPassword()
    {
        Prova t;
        QVERIFY(t.dir.isValid());
        // 0666 lets others write the password file, which must draw only a warning.
        QVERIFY(modo(t.password(), 0666));
        // The package's plugin, which reads the password at the SIDI login.
        t.env.remove(QStringLiteral("SIDILINK_CLASSES"));
        QString err;
        t.dokestrai(err);
        // The warning names the exact password file path.
        QVERIFY2(err.contains(QStringLiteral("Avviso: altri utenti potrebbero aver scritto ") + t.password()),
                 qPrintable(err));
    }

    // objreg writes the path that is loaded, and refuses a plugin another user
    // could have written, leaving the registry as it was.
    void registrazione_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("uscita");
        QTest::newRow("plugin dell'utente") << "utente" << 0;
        QTest::newRow("attraverso un link") << "link" << 0;
        QTest::newRow("plugin scrivibile dal gruppo") << "gruppo" << 1;
        QTest::newRow("plugin in una cartella scrivibile da tutti") << "cartella di tutti" << 1;
    }
    void registrazione()
    {
        QFETCH(QString, caso);
        QFETCH(int, uscita);
        Prova t;
        QVERIFY(t.dir.isValid());
        // Starting without a registry lets a refused registration prove that no key was written.
        QFile::remove(t.registro);
        QString nome = t.plugin;
        if (caso == QLatin1String("link")) {
            nome = t.dir.filePath(QStringLiteral("collegamento.so"));
            // The link target is relative to the link's own folder, so it resolves to the user's
            // plugin.
            QVERIFY(QFile::link(QStringLiteral("plugin/Marcatore.so"), nome));
        } else if (caso == QLatin1String("gruppo")) {
            QVERIFY(modo(t.plugin, 0664));
        } else if (caso == QLatin1String("cartella di tutti")) {
            QVERIFY(modo(QFileInfo(t.plugin).absolutePath(), 0777));
        }
        // Named from the working folder, as an installer may do.
        t.lavoro = t.dir.path();
        QString err;
        // The plugin is passed as a path relative to the temporary folder, which is now the
        // working folder.
        const int rc = t.esegui(QStringLiteral(OBJREG_PROGRAM),
                                {QStringLiteral("register"), QDir(t.dir.path()).relativeFilePath(nome),
                                 QStringLiteral("--registry"), t.registro},
                                err);
        QVERIFY2(rc == uscita, qPrintable(err));
        const QSettings ini(t.registro, QSettings::IniFormat);
        if (uscita == 0) {
            // The stored value is the canonical path, absolute with links resolved, so the link
            // row stores the real plugin file.
            QCOMPARE(ini.value(QStringLiteral("Classes/") + kClasse).toString(), QFileInfo(t.plugin).canonicalFilePath());
        } else {
            // On refusal the key must be absent and the message must name the plugin file.
            QVERIFY(!ini.contains(QStringLiteral("Classes/") + kClasse));
            QVERIFY2(err.contains(QStringLiteral("non si registra")) && err.contains(QStringLiteral("Marcatore.so")),
                     qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileFidati)
#include "test_file_fidati.moc"
