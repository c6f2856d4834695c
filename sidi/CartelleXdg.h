#pragma once

#include <QString>
#include <QStringList>

// The XDG base folders as the base-directory rules have them: a relative path
// in one of the variables is ignored (it would depend on the folder the
// program happens to run in), with a warning on stderr, and the default
// stands.
namespace sidi::CartelleXdg {

// $XDG_CONFIG_HOME, else ~/.config.
QString ConfigUtente();
// $XDG_CONFIG_DIRS (absolute entries only), else /etc/xdg.
QStringList ConfigSistema();
// $XDG_DATA_HOME, else ~/.local/share.
QString DatiUtente();
// $XDG_DATA_DIRS (absolute entries only), else /usr/local/share and /usr/share.
QStringList DatiSistema();
// $XDG_CACHE_HOME, else ~/.cache.
QString CacheUtente();
// $XDG_RUNTIME_DIR; empty when unset or relative.
QString Runtime();

} // namespace sidi::CartelleXdg
