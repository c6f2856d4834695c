/*
 * Maps class identifiers to plugin files and loads those plugins. Register and Unregister read the
 * whole ini file, change its [Classes] section and write it all back, while PluginFile reads one
 * key of that section through QSettings. FindPlugin looks first in this instance's own file.
 * Unless the caller named that file, it then looks in each system registry and in the .so files of
 * the plugin folders. CreateInstance takes that answer, checks the file's ownership and metadata
 * again, and asks the plugin's factory for a new object. Every failure leaves through fail as
 * std::runtime_error.
 */
#include "TObjRegistry.h"

#include "IObjClassFactory.h"

#include <CartellaPrivata.h>
#include <CartelleXdg.h>
#include <FileIni.h>
#include <FileFidati.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSettings>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &text)
{
    // The text is encoded as UTF-8, so a caller that decodes what() with fromUtf8, as objreg does,
    // gets the accented letters back.
    throw std::runtime_error(text.toUtf8().toStdString());
}

QString normalised(const QString &classId)
{
    // Identifiers are stored and compared in this form, so an id given in lower case or with stray
    // spaces still finds the upper-case entry that Register wrote.
    return classId.trimmed().toUpper();
}

// kSection is the QSettings key prefix used by PluginFile, and kClasses is the section name used
// by the read-modify-write path; both address the same [Classes] section.
const QString kSection = QStringLiteral("Classes/");
const QString kClasses = QStringLiteral("Classes");

[[noreturn]] void failWrite(const QString &file, const QString &why)
{
    fail(QStringLiteral("Impossibile scrivere il registro delle classi %1: %2").arg(QDir::toNativeSeparators(file), why));
}

// The whole registry is read so that an update keeps every other entry and section; a read failure
// is reported as a write failure because nothing gets written.
sidi::SezioniIni readForUpdate(const QString &file)
{
    sidi::SezioniIni sections;
    QString why;
    if (!sidi::LeggiIni(file, sections, &why))
        failWrite(file, why);
    return sections;
}

// The registry written whole, 0600, through the programs' one writer; its
// folder made 0700 when missing.
void write(const QString &file, const sidi::SezioniIni &sections)
{
    QString why;
    if (!sidi::CreaCartella(QFileInfo(file).absolutePath(), &why) || !sidi::ScriviFilePrivato(file, sidi::TestoIni(sections).toUtf8(), &why))
        failWrite(file, why);
}

} // namespace

// m_onlyFile records that the caller named the file before the fallbacks fill m_file, and
// FindPlugin then reads nothing else. The order is the given file, then SIDILINK_CLASSES, then the
// user's configuration folder.
TObjRegistry::TObjRegistry(const QString &file) : m_file(file), m_onlyFile(!file.isEmpty())
{
    if (m_file.isEmpty())
        m_file = qEnvironmentVariable(kEnvironmentVariable);
    if (m_file.isEmpty())
        m_file = QDir(sidi::CartelleXdg::ConfigUtente()).filePath(QStringLiteral("SidiLink/classes.ini"));
}

QString TObjRegistry::ClassIdOf(const QString &pluginFile)
{
    if (!QFileInfo(pluginFile).isFile())
        fail(QStringLiteral("Libreria non trovata: %1").arg(QDir::toNativeSeparators(pluginFile)));
    // A relative name would be looked for in the library paths, not here.
    QPluginLoader loader(QFileInfo(pluginFile).absoluteFilePath());
    const QJsonObject meta = loader.metaData();
    // The id sits under the MetaData object of the plugin's metadata. A missing key yields an
    // empty string, and that fails the pattern below.
    const QString id = normalised(meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("ClassId")).toString());
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    // Both the factory IID and a well-formed braced GUID are required. The loader's error text is
    // appended only when it has one, for example when the file cannot be loaded as a library.
    if (meta.value(QLatin1String("IID")).toString() != QLatin1String(IObjClassFactory_iid) || !guid.match(id).hasMatch())
        fail(QStringLiteral("%1 non è una libreria di oggetti registrabile%2")
                 .arg(QDir::toNativeSeparators(pluginFile),
                      loader.errorString().isEmpty() ? QString() : QStringLiteral(": ") + loader.errorString()));
    return id;
}

QString TObjRegistry::Register(const QString &pluginFile)
{
    // The path that is loaded later, whatever link or folder it was named by;
    // it is checked again at every load.
    const QString percorso = QFileInfo(pluginFile).canonicalFilePath();
    if (QFileInfo(pluginFile).isFile())
        if (const QString motivo = sidi::MotivoNonFidato(pluginFile); !motivo.isEmpty())
            fail(QStringLiteral("La libreria %1 non si registra perché altri utenti potrebbero averla scritta: %2")
                     .arg(QDir::toNativeSeparators(pluginFile), motivo));
    const QString id = ClassIdOf(pluginFile);
    sidi::SezioniIni sections = readForUpdate(m_file);
    // An entry already present for the same id is replaced, so registering another build of the
    // class points the registry at that build.
    sections[kClasses][id] = percorso;
    write(m_file, sections);
    return id;
}

QString TObjRegistry::Unregister(const QString &pluginFile)
{
    sidi::SezioniIni sections = readForUpdate(m_file);
    QMap<QString, QString> &classes = sections[kClasses];
    QString id;
    // A file that still exists is identified by its own metadata. A file that is gone is matched
    // by absolute path against the stored values, which Register wrote in canonical form. When
    // several entries hold that path, the last one in key order wins.
    if (QFileInfo(pluginFile).isFile()) {
        id = ClassIdOf(pluginFile);
    } else {
        const QString path = QFileInfo(pluginFile).absoluteFilePath();
        for (auto c = classes.cbegin(); c != classes.cend(); ++c)
            if (c.value() == path)
                id = c.key();
    }
    // Nothing is written when the class is absent, so unregistering twice leaves the file
    // untouched and returns empty.
    if (id.isEmpty() || !classes.contains(id))
        return QString();
    classes.remove(id);
    write(m_file, sections);
    return id;
}

QString TObjRegistry::PluginFile(const QString &classId) const
{
    // Another user's registry could name any code to run as this user.
    if (!QFileInfo::exists(m_file) || !sidi::FileFidato(m_file))
        return QString();
    // A missing key yields an empty string, which is the "not registered" answer.
    const QSettings ini(m_file, QSettings::IniFormat);
    return ini.value(kSection + normalised(classId)).toString();
}

QStringList TObjRegistry::SystemRegistries()
{
    QStringList files;
    for (const QString &folder : sidi::CartelleXdg::ConfigSistema())
        files << QDir(folder).filePath(QStringLiteral("SidiLink/classes.ini"));
    return files;
}

QStringList TObjRegistry::PluginFolders()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    // Both paths are relative to the running program's folder, the installed layout first and then
    // the build tree; cleanPath resolves the "..".
    return {QDir::cleanPath(bin.filePath(QStringLiteral("../lib/sidilink/plugins"))),
            QDir::cleanPath(bin.filePath(QStringLiteral("../lib")))};
}

QString TObjRegistry::FindPlugin(const QString &classId) const
{
    const QString own = PluginFile(classId);
    // An entry in the own registry is returned without the existence and ownership checks applied
    // to system entries; CreateInstance checks it when loading.
    if (!own.isEmpty() || m_onlyFile)
        return own;
    // An entry of a system registry whose file is gone (a package removed
    // without purge, a registry copied from elsewhere) or could have been
    // written by another user is passed over.
    for (const QString &system : SystemRegistries()) {
        const QString file = TObjRegistry(system).PluginFile(classId);
        if (!file.isEmpty() && QFileInfo(file).isFile() && sidi::FileFidato(file))
            return file;
    }
    // applicationDirPath needs the application object, so the folder search is skipped when there
    // is none.
    if (!QCoreApplication::instance())
        return QString();
    for (const QString &folder : PluginFolders()) {
        // Files are tried in name order, and the first whose metadata declares the class wins.
        // Untrusted files are skipped before their metadata is read.
        const QFileInfoList plugins = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
        for (const QFileInfo &plugin : plugins) {
            if (!sidi::FileFidato(plugin.absoluteFilePath()))
                continue;
            try {
                if (ClassIdOf(plugin.absoluteFilePath()) == normalised(classId))
                    return plugin.absoluteFilePath();
            } catch (const std::exception &) {
                // Not one of our plugins: the next one.
            }
        }
    }
    return QString();
}

std::unique_ptr<QObject> TObjRegistry::CreateInstance(const QString &classId) const
{
    const QString file = FindPlugin(classId);
    if (file.isEmpty())
        fail(QStringLiteral("Classe non registrata: %1 (registrare la libreria con \"objreg register\")").arg(classId));
    // Checked at every load: a file replaced since its registration by
    // someone who could write it is not run.
    if (const QString motivo = sidi::MotivoNonFidato(file); !motivo.isEmpty())
        fail(QStringLiteral("La libreria %1 della classe %2 non viene caricata perché altri utenti potrebbero "
                            "averla scritta: %3")
                 .arg(QDir::toNativeSeparators(file), classId, motivo));
    QPluginLoader loader(file);
    QObject *root = loader.instance();
    if (!root)
        fail(QStringLiteral("Impossibile caricare la libreria %1 della classe %2: %3")
                 .arg(QDir::toNativeSeparators(file), classId, loader.errorString()));
    auto *factory = qobject_cast<IObjClassFactory *>(root);
    // The metadata is checked again against the requested id, so a registry entry that names
    // another class's plugin is refused even though its factory loads.
    if (!factory || ClassIdOf(file) != normalised(classId))
        fail(QStringLiteral("La libreria %1 non serve la classe %2").arg(QDir::toNativeSeparators(file), classId));
    // The new object is owned here from this point on. The loader does not unload the plugin when
    // it goes out of scope, so the plugin's code stays loaded while the object lives.
    std::unique_ptr<QObject> object(factory->CreateInstance());
    if (!object)
        fail(QStringLiteral("La libreria %1 non ha creato l'oggetto della classe %2").arg(QDir::toNativeSeparators(file), classId));
    return object;
}
