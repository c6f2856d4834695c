// Where a class's plugin is found: the user's registry first, then the system
// registries under XDG_CONFIG_DIRS, then the plugins beside the programs (this
// test runs from build/bin, the plugin is in build/lib).
#include "IDokEstraiAlunni.h"
#include "TObjRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const QString m_classe = QString::fromLatin1(CLASS_DokEstraiAlunni::kClassId);
    QString m_costruito; // the plugin of the build, beside this program
    QString m_copia;     // the same plugin under another name

    QString percorso(const QString &chi) const
    {
        if (chi == QLatin1String("costruito"))
            return m_costruito;
        if (chi == QLatin1String("copia"))
            return m_copia;
        if (chi == QLatin1String("sparito"))
            return m_dir.filePath(QStringLiteral("non-ce-piu/DokEstraiAlu.so"));
        return QString();
    }

    // A registry naming `chi` for the class; nothing when `chi` is empty.
    QString registro(const QString &nome, const QString &chi)
    {
        const QString file = m_dir.filePath(nome + QStringLiteral("/SidiLink/classes.ini"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        if (!chi.isEmpty()) {
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Classes/") + m_classe, percorso(chi));
        }
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_costruito = QFileInfo(QStringLiteral(DOKESTRAIALU_PLUGIN)).absoluteFilePath();
        QCOMPARE(QFileInfo(m_costruito).absolutePath(),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")));
        m_copia = m_dir.filePath(QStringLiteral("altrove/Copia.so"));
        QDir().mkpath(QFileInfo(m_copia).absolutePath());
        QVERIFY(QFile::copy(m_costruito, m_copia));
    }

    void cleanup()
    {
        qunsetenv(TObjRegistry::kEnvironmentVariable);
        qunsetenv("XDG_CONFIG_DIRS");
    }

    void lookupOrder_data()
    {
        QTest::addColumn<QString>("utente");
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("nessun registro: accanto ai programmi") << "" << "" << "costruito";
        QTest::newRow("registro di sistema") << "" << "copia" << "copia";
        QTest::newRow("l'utente prima del sistema") << "costruito" << "copia" << "costruito";
        QTest::newRow("registrato dall'utente") << "copia" << "" << "copia";
        QTest::newRow("voce di sistema senza file: si passa oltre") << "" << "sparito" << "costruito";
        // The user's own choice stands, so that its fault is reported.
        QTest::newRow("voce dell'utente senza file") << "sparito" << "copia" << "sparito";
    }
    void lookupOrder()
    {
        QFETCH(QString, utente);
        QFETCH(QString, sistema);
        QFETCH(QString, atteso);
        qputenv(TObjRegistry::kEnvironmentVariable, registro(QStringLiteral("utente"), utente).toLocal8Bit());
        registro(QStringLiteral("sistema"), sistema);
        qputenv("XDG_CONFIG_DIRS", (m_dir.filePath(QStringLiteral("vuota")) + QLatin1Char(':')
                                    + m_dir.filePath(QStringLiteral("sistema")))
                                       .toLocal8Bit());
        QCOMPARE(TObjRegistry().FindPlugin(m_classe), percorso(atteso));
        QCOMPARE(TObjRegistry().FindPlugin(m_classe.toLower()), percorso(atteso));
    }

    // The object comes from the plugin the lookup found.
    void createdWithoutRegistration()
    {
        qputenv(TObjRegistry::kEnvironmentVariable, registro(QStringLiteral("utente"), QString()).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("vuota")).toLocal8Bit());
        const CoDokEstraiAlunni::Instance o = CoDokEstraiAlunni::Create();
        QVERIFY(o.Intf);
        QVERIFY(o.Intf->SetAnnoScolastico(QStringLiteral("2016")).Succeeded());
        QString anno;
        QVERIFY(o.Intf->AnnoScolastico(anno).Succeeded());
        QCOMPARE(anno, QStringLiteral("2016"));
    }

    // A registry file chosen by the caller is the only one read: objreg
    // --registry and callers that want one place get exactly that.
    void givenFileOnly()
    {
        const QString vuoto = registro(QStringLiteral("scelto"), QString());
        QVERIFY(TObjRegistry(vuoto).FindPlugin(m_classe).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CoDokEstraiAlunni::Create(vuoto));
    }

    // An unknown class is still refused, with the message that says what to do.
    void unknownClass()
    {
        qputenv(TObjRegistry::kEnvironmentVariable, registro(QStringLiteral("utente"), QString()).toLocal8Bit());
        const QString ignota = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        QVERIFY(TObjRegistry().FindPlugin(ignota).isEmpty());
        try {
            TObjRegistry().CreateInstance(ignota);
            QFAIL("classe creata");
        } catch (const std::runtime_error &e) {
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Classe non registrata: ") + ignota));
        }
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
