#pragma once

#include <QObject>
#include <QStringList>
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
// A class the user's registry does not name is looked up further, so that an
// installed package and a fresh build work without "objreg register":
//   - SidiLink/classes.ini under the system configuration folders
//     (XDG_CONFIG_DIRS, /etc/xdg by default), which the package installs;
//   - the plugins beside the programs: ../lib/sidilink/plugins of an installed
//     tree, ../lib of the build tree.
// A file given to the calls is the only one read: the caller chose it.
//
// A registry or a plugin that another user could have written (see
// FileFidati.h) is never read nor loaded: a registry is skipped with a
// warning on stderr, a plugin is refused at registration and at every load.
// A plugin is registered by its absolute canonical path.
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

    // The plugin file of a class; empty when not registered. Only this
    // registry's own file.
    QString PluginFile(const QString &classId) const;

    // The plugin file of a class from every place above; empty when none has it.
    QString FindPlugin(const QString &classId) const;

    // The system registries and the plugin folders beside the programs, in the
    // order they are read.
    static QStringList SystemRegistries();
    static QStringList PluginFolders();

    // A new object of the class, owned by the caller; throws when the class is
    // not registered or its plugin cannot be loaded. The plugin stays loaded.
    std::unique_ptr<QObject> CreateInstance(const QString &classId) const;

private:
    QString m_file;
    bool m_onlyFile = false; // given by the caller
};
