#include "CartellaPrivata.h"

#include <QDir>
#include <QSaveFile>
#include <QFile>
#include <QFileInfo>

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
    if (::lstat(Percorso.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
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
    const QString nome = QStringLiteral("%1/sidilink-%2").arg(base).arg(::getuid());
    const QByteArray percorso = QFile::encodeName(nome);
    if ((::mkdir(percorso.constData(), 0700) == 0 || errno == EEXIST) && DellUtente(percorso))
        return ConSeparatore(nome);
    if (!riserva.isEmpty() && DellUtente(QFile::encodeName(riserva)))
        return ConSeparatore(riserva);
    QByteArray modello = QFile::encodeName(nome + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(modello.data())) {
        const int e = errno;
        throw std::runtime_error(QStringLiteral("Impossibile creare una cartella temporanea privata in %1: "
                                                "controllare la cartella temporanea (TMPDIR). %2")
                                     .arg(base, QString::fromLocal8Bit(std::strerror(e)))
                                     .toStdString());
    }
    riserva = QFile::decodeName(modello);
    if (!g_riserva)
        std::atexit(TogliRiserva);
    std::free(g_riserva);
    g_riserva = ::strdup(modello.constData());
    return ConSeparatore(riserva);
}

bool PreparaCartellaPrivata(const QString &Cartella, QString *Errore)
{
    const auto errore = [Errore, &Cartella](const QString &perche) {
        if (Errore)
            *Errore = QStringLiteral("Impossibile preparare la cartella di lavoro %1: %2").arg(Cartella, perche);
        return false;
    };
    const QString pulita = QDir::cleanPath(QDir(Cartella).absolutePath());
    const QByteArray percorso = QFile::encodeName(pulita);
    if (DellUtente(percorso))
        return true;
    struct stat st;
    if (::lstat(percorso.constData(), &st) == 0) {
        // Planted by someone else, or left by a mistake: never written into.
        const bool tolta = S_ISDIR(st.st_mode) ? ::rmdir(percorso.constData()) == 0
                                               : ::unlink(percorso.constData()) == 0;
        if (!tolta)
            return errore(QStringLiteral("esiste già e non è dell'utente (%1).")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString padre = QFileInfo(pulita).absolutePath();
    if (!QDir().mkpath(padre))
        return errore(QStringLiteral("impossibile creare %1.").arg(padre));
    if (::mkdir(percorso.constData(), 0700) != 0 || !DellUtente(percorso))
        return errore(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool ScriviFilePrivato(const QString &File, const QByteArray &Dati, QString *Errore)
{
    QSaveFile f(File);
    if (f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && f.write(Dati) == Dati.size() && f.commit())
        return true;
    if (Errore)
        *Errore = f.errorString();
    return false;
}

} // namespace sidi
