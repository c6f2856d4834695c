#pragma once

// What a hostile user or a mistake puts where a program will write a file, and
// how a test tells that nothing touched it afterwards.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The kinds of target every writing program must refuse.
inline const QStringList kBersagli{QStringLiteral("dispositivo"), QStringLiteral("link"), QStringLiteral("cartella"),
                                   QStringLiteral("fifo")};

// Makes Percorso a Bersaglio of kBersagli: a character device (a copy of
// /dev/null, root only), a link to Esca, a folder or a FIFO. False when it
// cannot be made; Motivo says so when it needs root.
inline bool piantaBersaglio(const QString &Percorso, const QString &Bersaglio, const QString &Esca,
                            QString *Motivo = nullptr)
{
    const QByteArray f = QFile::encodeName(Percorso);
    if (Bersaglio == QLatin1String("dispositivo")) {
        if (::getuid() != 0) {
            if (Motivo)
                *Motivo = QStringLiteral("serve root per creare un dispositivo");
            return false;
        }
        return ::mknod(f.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }
    if (Bersaglio == QLatin1String("link"))
        return QFile::link(Esca, Percorso);
    if (Bersaglio == QLatin1String("cartella"))
        return QDir().mkdir(Percorso);
    return ::mkfifo(f.constData(), 0600) == 0;
}

// The identity and content of a path, to tell that nothing touched it.
struct Impronta
{
    bool esiste = false;
    ino_t ino = 0;
    mode_t modo = 0;
    off_t dimensione = 0;
    qint64 modifica = 0;
    bool operator==(const Impronta &) const = default;
};

inline Impronta impronta(const QString &Percorso)
{
    struct stat st;
    if (::lstat(QFile::encodeName(Percorso).constData(), &st) != 0)
        return {};
    return {true, st.st_ino, st.st_mode, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Every name in the folder, hidden ones included: a temporary file left behind shows.
inline QStringList voci(const QString &Cartella)
{
    return QDir(Cartella).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                    QDir::Name);
}

// A small file with known bytes, standing for the victim's own (a ~/.bashrc).
inline bool scriviEsca(const QString &Percorso)
{
    QFile f(Percorso);
    return f.open(QIODevice::WriteOnly) && f.write("export PATH\n") == 12;
}
