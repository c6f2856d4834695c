#include "DokSrvBus.h"

#include "DokWSErrore.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

namespace DokSrvBus {

QString CartellaSocket()
{
    // The session's runtime folder; without one (a script under cron, a
    // container) a folder of the user's own in the temporary folder.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    const QString nome = QStringLiteral("doksrv-%1").arg(::getuid());
    const QString cartella = QDir(base).filePath(nome);
    const QFileDevice::Permissions privata =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QDir d(base);
    if (!QFileInfo::exists(cartella) && !d.mkdir(nome, privata) && !QFileInfo::exists(cartella))
        throw DokWSErrore(QStringLiteral("Impossibile creare la cartella dei socket %1").arg(cartella));
    const QFileInfo info(cartella);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        throw DokWSErrore(QStringLiteral("La cartella dei socket %1 non è dell'utente").arg(cartella));
    if (info.permissions() != privata && !QFile::setPermissions(cartella, privata))
        throw DokWSErrore(QStringLiteral("Impossibile rendere privata la cartella dei socket %1").arg(cartella));
    return cartella;
}

QString NuovoIndirizzo()
{
    const QString cartella = CartellaSocket();
    for (;;) {
        const QString nome = QStringLiteral("dokws-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString percorso = QDir(cartella).filePath(nome);
        if (!QFileInfo::exists(percorso))
            return QStringLiteral("unix:path=") + percorso;
    }
}

void RegistraTipi()
{
    qDBusRegisterMetaType<QByteArrayList>();
}

} // namespace DokSrvBus
