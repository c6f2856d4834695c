#include "DokSrvBus.h"

#include "DokWSErrore.h"

#include <CartelleXdg.h>
#include <FileFidati.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace DokSrvBus {

namespace {

// sun_path holds 108 bytes with its final zero; the socket's own name
// ("dokws-<pid>-<16 hex digits>") takes up to 41 with its separator.
constexpr qsizetype kMaxCartella = 107 - 41;

const QFileDevice::Permissions kPrivata = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The folder Nome inside Base, made 0700 when missing; empty when Base or the
// folder could be written by someone else or the folder cannot be had.
QString Privata(const QString &Base, const QString &Nome, QString &Motivo)
{
    const QString cartella = QDir(Base).filePath(Nome);
    if (QFile::encodeName(cartella).size() > kMaxCartella) {
        Motivo = QStringLiteral("%1: percorso troppo lungo per un socket").arg(cartella);
        return QString();
    }
    // Checked before anything is made, so that nothing is made through
    // another user's link.
    if (Motivo = sidi::MotivoNonFidatoFinoA(Base); !Motivo.isEmpty())
        return QString();
    if (!QDir().mkpath(Base)) {
        Motivo = QStringLiteral("impossibile creare %1").arg(Base);
        return QString();
    }
    if (Motivo = sidi::MotivoNonFidato(Base); !Motivo.isEmpty())
        return QString();
    QDir(Base).mkdir(Nome, kPrivata);
    if (Motivo = sidi::MotivoNonFidato(cartella); !Motivo.isEmpty())
        return QString();
    const QFileInfo info(cartella);
    if (!info.isDir() || info.ownerId() != ::getuid()) {
        Motivo = QStringLiteral("%1 non è una cartella dell'utente").arg(cartella);
        return QString();
    }
    if (info.permissions() != kPrivata && !QFile::setPermissions(cartella, kPrivata)) {
        Motivo = QStringLiteral("impossibile rendere privata %1").arg(cartella);
        return QString();
    }
    return cartella;
}

// The fresh folder, as bytes for the exit, which removes it when empty.
char *g_propria = nullptr;

void TogliPropria()
{
    if (g_propria)
        ::rmdir(g_propria);
}

} // namespace

QString CartellaSocket()
{
    // The session's runtime folder; without one (a script under cron, a
    // container) the user's cache folder, where no other user can make the
    // name first as in the shared temporary folder.
    const QString nome = QStringLiteral("doksrv-%1").arg(::getuid());
    QString motivi;
    QString motivo;
    if (const QString runtime = sidi::CartelleXdg::Runtime(); !runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        if (const QString c = Privata(runtime, nome, motivo); !c.isEmpty())
            return c;
        motivi += motivo + QStringLiteral("; ");
    }
    if (const QString c = Privata(sidi::CartelleXdg::CacheUtente() + QStringLiteral("/sidilink"), nome, motivo);
        !c.isEmpty())
        return c;
    motivi += motivo + QStringLiteral("; ");
    // A home folder too deep for a socket's path: a fresh folder of this
    // process in the temporary folder, whose name nobody can take first.
    static QString propria;
    if (propria.isEmpty() || !sidi::MotivoNonFidato(propria).isEmpty()) {
        propria.clear();
        QByteArray modello = QFile::encodeName(QDir(QDir::tempPath()).filePath(nome + QStringLiteral("-XXXXXX")));
        if (modello.size() > kMaxCartella || !::mkdtemp(modello.data()))
            throw DokWSErrore(QStringLiteral("Nessuna cartella privata per i socket del server: %1impossibile "
                                             "crearne una in %2")
                                  .arg(motivi, QDir::tempPath()));
        propria = QFile::decodeName(modello);
        if (!g_propria)
            std::atexit(TogliPropria);
        std::free(g_propria);
        g_propria = ::strdup(modello.constData());
    }
    return propria;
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
