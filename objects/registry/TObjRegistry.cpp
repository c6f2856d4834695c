#include "TObjRegistry.h"

#include "IObjClassFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toUtf8().toStdString());
}

QString normalised(const QString &classId)
{
    return classId.trimmed().toUpper();
}

const QString kSection = QStringLiteral("Classes/");

} // namespace

TObjRegistry::TObjRegistry(const QString &file) : m_file(file)
{
    if (m_file.isEmpty())
        m_file = qEnvironmentVariable(kEnvironmentVariable);
    if (m_file.isEmpty())
        m_file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                     .filePath(QStringLiteral("SidiLink/classes.ini"));
}

QString TObjRegistry::ClassIdOf(const QString &pluginFile)
{
    if (!QFileInfo(pluginFile).isFile())
        fail(QStringLiteral("Libreria non trovata: %1").arg(QDir::toNativeSeparators(pluginFile)));
    QPluginLoader loader(pluginFile);
    const QJsonObject meta = loader.metaData();
    const QString id = normalised(meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("ClassId")).toString());
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    if (meta.value(QLatin1String("IID")).toString() != QLatin1String(IObjClassFactory_iid) || !guid.match(id).hasMatch())
        fail(QStringLiteral("%1 non è una libreria di oggetti registrabile%2")
                 .arg(QDir::toNativeSeparators(pluginFile),
                      loader.errorString().isEmpty() ? QString() : QStringLiteral(": ") + loader.errorString()));
    return id;
}

QString TObjRegistry::Register(const QString &pluginFile)
{
    const QString id = ClassIdOf(pluginFile);
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings ini(m_file, QSettings::IniFormat);
    ini.setValue(kSection + id, QFileInfo(pluginFile).absoluteFilePath());
    ini.sync();
    if (ini.status() != QSettings::NoError)
        fail(QStringLiteral("Impossibile scrivere il registro delle classi %1").arg(QDir::toNativeSeparators(m_file)));
    return id;
}

QString TObjRegistry::Unregister(const QString &pluginFile)
{
    QSettings ini(m_file, QSettings::IniFormat);
    QString id;
    if (QFileInfo(pluginFile).isFile()) {
        id = ClassIdOf(pluginFile);
    } else {
        const QString path = QFileInfo(pluginFile).absoluteFilePath();
        ini.beginGroup(QStringLiteral("Classes"));
        for (const QString &key : ini.childKeys())
            if (ini.value(key).toString() == path)
                id = key;
        ini.endGroup();
    }
    if (id.isEmpty() || !ini.contains(kSection + id))
        return QString();
    ini.remove(kSection + id);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        fail(QStringLiteral("Impossibile scrivere il registro delle classi %1").arg(QDir::toNativeSeparators(m_file)));
    return id;
}

QString TObjRegistry::PluginFile(const QString &classId) const
{
    const QSettings ini(m_file, QSettings::IniFormat);
    return ini.value(kSection + normalised(classId)).toString();
}

std::unique_ptr<QObject> TObjRegistry::CreateInstance(const QString &classId) const
{
    const QString file = PluginFile(classId);
    if (file.isEmpty())
        fail(QStringLiteral("Classe non registrata: %1 (registrare la libreria con \"objreg register\")").arg(classId));
    QPluginLoader loader(file);
    QObject *root = loader.instance();
    if (!root)
        fail(QStringLiteral("Impossibile caricare la libreria %1 della classe %2: %3")
                 .arg(QDir::toNativeSeparators(file), classId, loader.errorString()));
    auto *factory = qobject_cast<IObjClassFactory *>(root);
    if (!factory || ClassIdOf(file) != normalised(classId))
        fail(QStringLiteral("La libreria %1 non serve la classe %2").arg(QDir::toNativeSeparators(file), classId));
    std::unique_ptr<QObject> object(factory->CreateInstance());
    if (!object)
        fail(QStringLiteral("La libreria %1 non ha creato l'oggetto della classe %2").arg(QDir::toNativeSeparators(file), classId));
    return object;
}
