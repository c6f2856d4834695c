/*
 * Resolves each XDG base folder from its environment variable. Una handles single-path variables
 * and Elenco the colon-separated lists. Both fall back to a default, built under the home folder
 * by InCasa or taken from a fixed system list, when the variable is empty or gives nothing usable.
 * Relative entries are reported on stderr through Avvisa and dropped, and absolute ones are
 * returned after QDir::cleanPath.
 */
#include "CartelleXdg.h"

#include <QDir>

#include <cstdio>

namespace sidi::CartelleXdg {

namespace {

void Avvisa(const char *Variabile, const QString &Valore)
{
    const QByteArray b = QStringLiteral("Avviso: %1 contiene un percorso relativo, ignorato: %2\n")
                             .arg(QString::fromLatin1(Variabile), Valore)
                             .toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

QString Una(const char *Variabile, const QString &Predefinita)
{
    const QString valore = qEnvironmentVariable(Variabile);
    if (valore.isEmpty())
        return Predefinita;
    // A relative value is reported and the default returned instead; e.g. XDG_CACHE_HOME=cache
    // gives the home folder's .cache.
    if (QDir::isRelativePath(valore)) {
        Avvisa(Variabile, valore);
        return Predefinita;
    }
    return QDir::cleanPath(valore);
}

QStringList Elenco(const char *Variabile, const QStringList &Predefinite)
{
    const QString valore = qEnvironmentVariable(Variabile);
    if (valore.isEmpty())
        return Predefinite;
    QStringList cartelle;
    // SkipEmptyParts drops the empty entries of "a::b" or of a trailing colon without any warning.
    for (const QString &c : valore.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(c))
            Avvisa(Variabile, c);
        else
            cartelle << QDir::cleanPath(c);
    }
    // Only relative entries: as if the variable were unset.
    return cartelle.isEmpty() ? Predefinite : cartelle;
}

QString InCasa(const QString &Sotto)
{
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + Sotto);
}

} // namespace

QString ConfigUtente()
{
    return Una("XDG_CONFIG_HOME", InCasa(QStringLiteral(".config")));
}

QStringList ConfigSistema()
{
    return Elenco("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

QString DatiUtente()
{
    return Una("XDG_DATA_HOME", InCasa(QStringLiteral(".local/share")));
}

QStringList DatiSistema()
{
    return Elenco("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QString CacheUtente()
{
    return Una("XDG_CACHE_HOME", InCasa(QStringLiteral(".cache")));
}

QString Runtime()
{
    // There is no default here: an empty string tells the caller that no runtime folder is known.
    return Una("XDG_RUNTIME_DIR", QString());
}

} // namespace sidi::CartelleXdg
