#include "TQxMainDir.h"

#include <CartellaPrivata.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace TQxMainDir {

namespace {

constexpr QFileDevice::Permissions kCartella = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The object servers' interface descriptions live beside the template but are
// not part of it.
const QString kNonCopiare = QStringLiteral("interfaces");

bool copia(const QDir &da, const QDir &a, bool radice)
{
    const QFileInfoList voci =
        da.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &v : voci) {
        if (radice && v.fileName() == kNonCopiare)
            continue;
        const QString destinazione = a.filePath(v.fileName());
        if (v.isDir()) {
            if (!a.mkdir(v.fileName()) || !QFile::setPermissions(destinazione, kCartella)
                || !copia(QDir(v.absoluteFilePath()), QDir(destinazione), false))
                return false;
        } else {
            QFile f(v.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly) || !sidi::ScriviFilePrivato(destinazione, f.readAll()))
                return false;
        }
    }
    return true;
}

} // namespace

QString Modello()
{
    QStringList candidati;
    if (QCoreApplication::instance())
        candidati << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/sidilink"));
    // The first data location is the user's own; the template is the system's.
    const QStringList dati = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (qsizetype i = 1; i < dati.size(); ++i)
        candidati << QDir(dati[i]).filePath(QStringLiteral("sidilink"));
    for (const QString &c : candidati)
        if (QFileInfo(QDir(c).filePath(QStringLiteral("etc"))).isDir())
            return QDir::cleanPath(c);
    return QString();
}

bool Crea(const QString &folder, const QString &modello)
{
    const QFileInfo cartella(QDir::cleanPath(folder));
    if (modello.isEmpty() || cartella.exists() || cartella.isSymLink() || !QFileInfo(modello).isDir())
        return false;
    const QString genitore = cartella.absolutePath();
    if (!sidi::CreaCartella(genitore))
        return false;
    QTemporaryDir nuova(QDir(genitore).filePath(cartella.fileName() + QStringLiteral(".nuova-XXXXXX")));
    if (!nuova.isValid() || !QFile::setPermissions(nuova.path(), kCartella)
        || !copia(QDir(modello), QDir(nuova.path()), true))
        return false;
    // Another program of the user may have made it meanwhile: theirs stays.
    if (!sidi::SpostaCartellaNuova(nuova.path(), cartella.absoluteFilePath()))
        return false;
    nuova.setAutoRemove(false);
    return true;
}

void Prepara(const QString &folder)
{
    static QSet<QString> fatte;
    const QString chiave = QDir::cleanPath(folder);
    if (fatte.contains(chiave))
        return;
    fatte.insert(chiave);
    if (!QFileInfo::exists(chiave))
        Crea(chiave, Modello());
}

} // namespace TQxMainDir
