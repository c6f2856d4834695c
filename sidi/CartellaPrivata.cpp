/*
 * Keeps the program's working folders and files private to the user on Linux. Folders are checked
 * with lstat for type, owner and mode: PreparaCartellaPrivata removes what fails and makes it
 * anew, CartellaPropria only refuses it. A fresh mkdtemp folder stands in when the usual temporary
 * name is taken. Files are written through a 0600 temporary beside the target and then renamed
 * over it, and logs are appended through a descriptor checked after opening. Device and inode
 * pairs recorded by ProteggiFile keep every writer here off the database file.
 */
#include "CartellaPrivata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace sidi {

namespace {

// A folder (not a link to one) of this user, made 0700 when it was not.
bool DellUtente(const QByteArray &Percorso)
{
    struct stat st;
    // lstat, not stat, so a symbolic link to a folder is refused rather than followed.
    if (::lstat(Percorso.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // The mask 07777 includes the setuid, setgid and sticky bits, so 0755 or 01700 both lead to
    // chmod 0700; a failed chmod refuses the folder.
    return (st.st_mode & 07777) == 0700 || ::chmod(Percorso.constData(), 0700) == 0;
}

// The fresh folder made when the usual name was taken, as bytes for the exit.
char *g_riserva = nullptr;

// At the end of the process the fresh folder goes, when it is still ours and
// holds nothing: a log or a file that could not be removed keeps it in sight.
void TogliRiserva()
{
    if (g_riserva && DellUtente(QByteArray(g_riserva)))
        ::rmdir(g_riserva);
}

QString ConSeparatore(const QString &Cartella)
{
    return Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

} // namespace

QString CartellaTemporaneaPrivata()
{
    // One fresh folder per process when the usual name is taken.
    static QString riserva;
    const QString base = QDir::cleanPath(QDir::tempPath());
    // Example: with TMPDIR=/tmp/ and uid 1000 the name is /tmp/sidilink-1000, since cleanPath
    // drops the trailing slash.
    const QString nome = QStringLiteral("%1/sidilink-%2").arg(base).arg(::getuid());
    const QByteArray percorso = QFile::encodeName(nome);
    // EEXIST is accepted so a folder left by an earlier run is reused, but only after DellUtente
    // has checked its type, owner and mode.
    if ((::mkdir(percorso.constData(), 0700) == 0 || errno == EEXIST) && DellUtente(percorso))
        return ConSeparatore(nome);
    // A reserve made earlier in this process is reused while it still passes the same check, so
    // repeated calls do not make new folders.
    if (!riserva.isEmpty() && DellUtente(QFile::encodeName(riserva)))
        return ConSeparatore(riserva);
    QByteArray modello = QFile::encodeName(nome + QStringLiteral("-XXXXXX"));
    // mkdtemp replaces XXXXXX in place and makes the folder with mode 0700, so modello then holds
    // the real name.
    if (!::mkdtemp(modello.data())) {
        const int e = errno;
        throw std::runtime_error(QStringLiteral("Impossibile creare una cartella temporanea privata in %1: "
                                                "controllare la cartella temporanea (TMPDIR). %2")
                                     .arg(base, QString::fromLocal8Bit(std::strerror(e)))
                                     .toStdString());
    }
    riserva = QFile::decodeName(modello);
    // The exit handler is registered only for the first reserve; later ones just replace the path
    // it reads.
    if (!g_riserva)
        std::atexit(TogliRiserva);
    std::free(g_riserva);
    g_riserva = ::strdup(modello.constData());
    // Every returned path ends in a slash so callers can append a file name directly.
    return ConSeparatore(riserva);
}

bool PreparaCartellaPrivata(const QString &Cartella, QString *Errore)
{
    const auto errore = [Errore, &Cartella](const QString &perche) {
        if (Errore)
            *Errore = QStringLiteral("Impossibile preparare la cartella di lavoro %1: %2").arg(Cartella, perche);
        return false;
    };
    // Relative names are resolved against the current folder, so the check and the removal below
    // act on one absolute path.
    const QString pulita = QDir::cleanPath(QDir(Cartella).absolutePath());
    const QByteArray percorso = QFile::encodeName(pulita);
    if (DellUtente(percorso))
        return true;
    struct stat st;
    // Anything else at this path, whether link, file or foreign folder, is removed. rmdir fails on
    // a folder that is not empty, and unlink removes a link rather than its target.
    if (::lstat(percorso.constData(), &st) == 0) {
        // Planted by someone else, or left by a mistake: never written into.
        const bool tolta = S_ISDIR(st.st_mode) ? ::rmdir(percorso.constData()) == 0
                                               : ::unlink(percorso.constData()) == 0;
        if (!tolta)
            return errore(QStringLiteral("esiste già e non è dell'utente (%1).")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString padre = QFileInfo(pulita).absolutePath();
    if (!CreaCartella(padre))
        return errore(QStringLiteral("impossibile creare %1.").arg(padre));
    // The mkdir mode is masked by umask, but DellUtente then forces 0700; an entry that reappeared
    // after the removal also makes mkdir fail.
    if (::mkdir(percorso.constData(), 0700) != 0 || !DellUtente(percorso))
        return errore(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

namespace {

// The files kept by ProteggiFile, by device and inode.
QList<QPair<dev_t, ino_t>> &protetti()
{
    // A function-local static, so the list exists on first use whatever the order of static
    // construction.
    static QList<QPair<dev_t, ino_t>> elenco;
    return elenco;
}

// The reason of a failed write or rename, in the operator's words.
QString motivo(int e)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Spazio su disco esaurito");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case EROFS:
        return QStringLiteral("il file system è di sola lettura");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la cartella non esiste");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura del disco");
    case EISDIR:
        return QStringLiteral("è una cartella");
    default:
        return QString::fromLocal8Bit(std::strerror(e));
    }
}

// Writes Dati whole to fd; 0, or the errno of the write that failed (a write
// that takes nothing counts as a full disk).
int scriviTutto(int fd, const QByteArray &Dati)
{
    const char *p = Dati.constData();
    qsizetype restano = Dati.size();
    while (restano > 0) {
        const ssize_t n = ::write(fd, p, size_t(restano));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it is reported as ENOSPC. Example: with 10
        // bytes and a write that returns 6, p moves 6 and 4 remain for the next call.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        p += n;
        restano -= n;
    }
    return 0;
}

// Lets callers report and return in one statement; a null Errore just drops the text.
bool conErrore(QString *Errore, const QString &Testo)
{
    if (Errore)
        *Errore = Testo;
    return false;
}

} // namespace

bool CreaCartella(const QString &Cartella, QString *Errore)
{
    const QString pulita = QDir::cleanPath(QDir(Cartella).absolutePath());
    QStringList nuove;
    // Walks up from the target until an existing entry is found, collecting each missing level.
    // Example: with /a present and target /a/b/c, nuove ends as /a/b then /a/b/c, parent first.
    for (QString c = pulita;; c = QFileInfo(c).absolutePath()) {
        struct stat st;
        if (::stat(QFile::encodeName(c).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return conErrore(Errore, QStringLiteral("Impossibile creare la cartella %1: %2 non è una cartella")
                                             .arg(QDir::toNativeSeparators(Cartella), QDir::toNativeSeparators(c)));
            break;
        }
        const int e = errno;
        // Any error other than a missing entry, or reaching the root, ends the walk with that
        // error.
        if (e != ENOENT || QFileInfo(c).isRoot())
            return conErrore(Errore, QStringLiteral("Impossibile creare la cartella %1: %2")
                                         .arg(QDir::toNativeSeparators(Cartella), motivo(e)));
        nuove.prepend(c);
    }
    for (const QString &c : std::as_const(nuove)) {
        const QByteArray b = QFile::encodeName(c);
        // Another process of the user may make it meanwhile: that one is used.
        const bool fatta = ::mkdir(b.constData(), 0700) == 0;
        // chmod after mkdir because umask may have cleared bits of 0700; folders that already
        // existed keep their mode.
        if ((fatta && ::chmod(b.constData(), 0700) != 0) || (!fatta && errno != EEXIST))
            return conErrore(Errore, QStringLiteral("Impossibile creare la cartella %1: %2")
                                         .arg(QDir::toNativeSeparators(c), motivo(errno)));
    }
    return true;
}

bool SpostaCartellaNuova(const QString &Nuova, const QString &Destinazione)
{
    // RENAME_NOREPLACE makes the call fail when Destinazione exists, so a folder already there is
    // never replaced; errno then holds the reason.
    return ::renameat2(AT_FDCWD, QFile::encodeName(Nuova).constData(), AT_FDCWD,
                       QFile::encodeName(Destinazione).constData(), RENAME_NOREPLACE)
           == 0;
}

bool CartellaPropria(const QString &Cartella, QString *Errore)
{
    if (!CreaCartella(Cartella, Errore))
        return false;
    const QString pulita = QDir::cleanPath(QDir(Cartella).absolutePath());
    struct stat st;
    // Unlike DellUtente this changes no mode: 0755 passes, while 0775 or 0757 is refused for the
    // group or other write bit.
    if (::lstat(QFile::encodeName(pulita).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return conErrore(Errore, QStringLiteral("La cartella %1 non è dell'utente o altri possono scriverci: non viene "
                                                "usata. Toglierla o renderla privata (chmod 700).")
                                     .arg(QDir::toNativeSeparators(pulita)));
    return true;
}

void ProteggiFile(const QString &File)
{
    struct stat st;
    // stat follows links, so protecting a link protects its target; the device and inode pair also
    // covers other names and hard links of that file.
    if (!File.isEmpty() && ::stat(QFile::encodeName(File).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && !protetti().contains(qMakePair(st.st_dev, st.st_ino)))
        protetti().append(qMakePair(st.st_dev, st.st_ino));
}

QString DestinazioneRifiutata(const QString &File)
{
    const QString nome = QDir::toNativeSeparators(File);
    // An empty result means the path may be written; a trailing slash names a folder, not a file.
    if (File.isEmpty() || File.endsWith(QLatin1Char('/')))
        return QStringLiteral("Impossibile scrivere il file %1: manca il nome del file.").arg(nome);
    struct stat st;
    if (::lstat(QFile::encodeName(File).constData(), &st) != 0)
        return QString(); // a new file: its folder's faults show when it is written
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("Impossibile scrivere il file %1: è un collegamento simbolico, che non viene seguito.")
            .arg(nome);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Impossibile scrivere il file %1: non è un file normale (cartella, dispositivo, "
                              "FIFO o socket).")
            .arg(nome);
    // Compared by device and inode, so a second path or hard link to the database is refused too.
    if (protetti().contains(qMakePair(st.st_dev, st.st_ino)))
        return QStringLiteral("Impossibile scrivere il file %1: è il database aperto dal programma.").arg(nome);
    return QString();
}

bool ScriviFilePrivato(const QString &File, const QByteArray &Dati, QString *Errore)
{
    if (const QString rifiuto = DestinazioneRifiutata(File); !rifiuto.isEmpty())
        return conErrore(Errore, rifiuto);
    const auto fallito = [Errore, &File](int e) {
        return conErrore(Errore, QStringLiteral("Impossibile scrivere il file %1: %2")
                                     .arg(QDir::toNativeSeparators(File), motivo(e)));
    };
    const QFileInfo info(File);
    // Beside the target, so that the rename never crosses filesystems and the
    // file gets the mode it is made with, not one it had elsewhere.
    QByteArray nuovo = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                         + QStringLiteral(".XXXXXX"));
    // mkostemp fills in XXXXXX, creates the file exclusively and returns it open; O_CLOEXEC keeps
    // the descriptor from child processes.
    const int fd = ::mkostemp(nuovo.data(), O_CLOEXEC);
    if (fd < 0)
        return fallito(errno);
    const auto annulla = [&](int e) {
        ::unlink(nuovo.constData());
        return fallito(e);
    };
    // fchmod on the descriptor, not the name, so the mode lands on the very file just made.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        const int e = errno;
        ::close(fd);
        return annulla(e);
    }
    if (const int e = scriviTutto(fd, Dati); e != 0) {
        ::close(fd);
        return annulla(e);
    }
    // fsync before rename, so after a crash the target holds either the old content or the whole
    // new content.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return annulla(e);
    }
    // A failed close can hide a failed write, so it also discards the temporary.
    if (::close(fd) != 0)
        return annulla(errno);
    // Checked again at the last moment: what was planted meanwhile is not replaced.
    if (const QString rifiuto = DestinazioneRifiutata(File); !rifiuto.isEmpty()) {
        ::unlink(nuovo.constData());
        return conErrore(Errore, rifiuto);
    }
    // rename within one folder replaces the target in one step: a reader sees the old file or the
    // new one, never part of it.
    if (::rename(nuovo.constData(), QFile::encodeName(File).constData()) != 0)
        return annulla(errno);
    // The new name itself reaches the disk with the folder.
    const int cartella = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder is best effort: the file is already in place, so the result stays true
    // either way.
    if (cartella >= 0) {
        ::fsync(cartella);
        ::close(cartella);
    }
    return true;
}

void ScriviFile(const QString &File, const QByteArray &Dati)
{
    if (QString errore; !ScriviFilePrivato(File, Dati, &errore))
        throw std::runtime_error(errore.toStdString());
}

FileDiLog::~FileDiLog()
{
    Chiudi();
}

bool FileDiLog::Apri(const QString &File, bool Ricomincia, QString *Errore)
{
    // Closing first lets Apri be called again on an open log without keeping the old descriptor.
    Chiudi();
    if (const QString rifiuto = DestinazioneRifiutata(File); !rifiuto.isEmpty())
        return conErrore(Errore, rifiuto);
    const QByteArray nome = QFile::encodeName(File);
    struct stat st;
    // A missing file, or Ricomincia, goes through ScriviFilePrivato with no data, so the log
    // starts empty with mode 0600.
    if ((Ricomincia || ::lstat(nome.constData(), &st) != 0) && !ScriviFilePrivato(File, QByteArray(), Errore))
        return false;
    // Never a link, never a FIFO that would hold the program.
    const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return conErrore(Errore, QStringLiteral("Impossibile scrivere il file %1: %2")
                                     .arg(QDir::toNativeSeparators(File), motivo(errno)));
    // Checked on the opened descriptor rather than the name, so a file swapped between lstat and
    // open is caught; fchmod also brings an existing log to 0600.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
        || protetti().contains(qMakePair(st.st_dev, st.st_ino)) || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return conErrore(Errore, QStringLiteral("Impossibile scrivere il file %1: non è un file normale dell'utente.")
                                     .arg(QDir::toNativeSeparators(File)));
    }
    m_fd = fd;
    m_file = File;
    return true;
}

bool FileDiLog::Aggiungi(const QByteArray &Dati, QString *Errore)
{
    // Without Apri, or after Chiudi, nothing is written and the call fails.
    if (m_fd < 0)
        return conErrore(Errore, QStringLiteral("Impossibile scrivere il file %1: non è aperto.").arg(m_file));
    // O_APPEND puts each write at the end even when another writer has appended meanwhile.
    if (const int e = scriviTutto(m_fd, Dati); e != 0)
        return conErrore(Errore, QStringLiteral("Impossibile scrivere il file %1: %2")
                                     .arg(QDir::toNativeSeparators(m_file), motivo(e)));
    return true;
}

void FileDiLog::Chiudi()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 lets Chiudi run twice, as the destructor does after an explicit call,
    // without closing the same number again.
    m_fd = -1;
}

} // namespace sidi
