#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The class registry: which plugin file serves which class identifier. It is an
// ini file, section [Classes], one "{class id}=plugin path" each:
//   - the file given to the calls, else
//   - the environment variable SIDILINK_CLASSES, else
//   - SidiLink/classes.ini under the user's configuration folder.
// Plugins enter it with "objreg register PLUGIN" and leave it with
// "objreg unregister PLUGIN"; the class identifier comes from the plugin's own
// metadata, as a self-registering library would write it.
//
// Errors throw std::runtime_error with an Italian text.
class TObjRegistry
{
public:
    static constexpr const char *kEnvironmentVariable = "SIDILINK_CLASSES";

    explicit TObjRegistry(const QString &file = QString());

    QString File() const { return m_file; }

    // The class identifier a plugin file declares; throws when the file is not a
    // plugin of ours.
    static QString ClassIdOf(const QString &pluginFile);

    // Writes the plugin's class; returns the class identifier.
    QString Register(const QString &pluginFile);
    // Removes the plugin's class (the file may be gone: then its path is looked
    // for among the registered ones); returns the class identifier, empty when
    // it was not registered.
    QString Unregister(const QString &pluginFile);

    // The plugin file of a class; empty when not registered.
    QString PluginFile(const QString &classId) const;

    // A new object of the class, owned by the caller; throws when the class is
    // not registered or its plugin cannot be loaded. The plugin stays loaded.
    std::unique_ptr<QObject> CreateInstance(const QString &classId) const;

private:
    QString m_file;
};
