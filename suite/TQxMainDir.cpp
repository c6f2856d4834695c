/*
 * Creates the suite's main directory from an installed template the first time a folder is asked
 * for. Modello takes the first candidate whose etc/ is a directory passing sidi::FileFidato. Crea
 * copies the template into a temporary sibling folder, with owner-only folders and private files,
 * then moves it into place. Prepara runs Crea at most once per cleaned path in the process, and
 * only when that path does not exist.
 */
#include "TQxMainDir.h"

#include <CartellaPrivata.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <CartelleXdg.h>
#include <FileFidati.h>

#include <cstdio>

namespace TQxMainDir {

namespace {

constexpr QFileDevice::Permissions kCartella = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The object servers' interface descriptions live beside the template but are
// not part of it.
const QString kNonCopiare = QStringLiteral("interfaces");

// Copies recursively, sorted by name and including hidden entries. Because radice is true only at
// the top level, the interfaces entry is skipped there but copied if it appears deeper. Entries
// failing sidi::FileFidato are left out silently. Any failed mkdir, permission change or write
// returns false, and the caller's temporary folder then discards the partial copy.
bool copia(const QDir &da, const QDir &a, bool radice)
{
    const QFileInfoList voci =
        da.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &v : voci) {
        if (radice && v.fileName() == kNonCopiare)
            continue;
        if (!sidi::FileFidato(v.absoluteFilePath()))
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
    // Without an application object there is no program path, so only the system data folders are
    // searched.
    if (QCoreApplication::instance())
        candidati << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/sidilink"));
    for (const QString &dati : sidi::CartelleXdg::DatiSistema())
        candidati << QDir(dati).filePath(QStringLiteral("sidilink"));
    // What the template holds becomes the user's own configuration.
    for (const QString &c : candidati) {
        const QString etc = QDir(c).filePath(QStringLiteral("etc"));
        if (QFileInfo(etc).isDir() && sidi::FileFidato(etc))
            return QDir::cleanPath(c);
    }
    return QString();
}

bool Crea(const QString &folder, const QString &modello)
{
    const QFileInfo cartella(QDir::cleanPath(folder));
    if (modello.isEmpty() || cartella.exists() || cartella.isSymLink() || !QFileInfo(modello).isDir())
        return false;
    const QString genitore = cartella.absolutePath();
    // Never made through a link or in a folder another user could write.
    if (!sidi::MotivoNonFidatoFinoA(genitore).isEmpty() || !sidi::CreaCartella(genitore)
        || !sidi::MotivoNonFidato(genitore).isEmpty())
        return false;
    // For a folder ending in SidiLink, the copy is made in SidiLink.nuova-XXXXXX in the same
    // parent. While auto-removal is on, every early return deletes it.
    QTemporaryDir nuova(QDir(genitore).filePath(cartella.fileName() + QStringLiteral(".nuova-XXXXXX")));
    if (!nuova.isValid() || !QFile::setPermissions(nuova.path(), kCartella)
        || !copia(QDir(modello), QDir(nuova.path()), true))
        return false;
    // Another program of the user may have made it meanwhile: theirs stays.
    if (!sidi::SpostaCartellaNuova(nuova.path(), cartella.absoluteFilePath()))
        return false;
    // Removal is turned off only after the move succeeds, because the folder then lives under its
    // final name.
    nuova.setAutoRemove(false);
    return true;
}

void Prepara(const QString &folder)
{
    // A path is remembered even when Crea fails, so a failure is not retried within the same
    // process.
    static QSet<QString> fatte;
    const QString chiave = QDir::cleanPath(folder);
    if (fatte.contains(chiave))
        return;
    fatte.insert(chiave);
    if (!QFileInfo::exists(chiave))
        Crea(chiave, Modello());
}

} // namespace TQxMainDir
