#include "FileFidati.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sidi {

namespace {

// As the kernel's own limit on links followed in one look-up.
constexpr int kMaxLink = 40;

QString Proprietario(uid_t uid)
{
    struct passwd pw;
    struct passwd *trovato = nullptr;
    char buf[1024];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &trovato) == 0 && trovato)
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(trovato->pw_name)).arg(uid);
    return QString::number(uid);
}

QString Modo(mode_t modo)
{
    return QStringLiteral("%1").arg(modo & 07777, 4, 8, QLatin1Char('0'));
}

bool DiFiducia(uid_t uid)
{
    return uid == ::getuid() || uid == 0;
}

// Walks Percorso (absolute) one name at a time, as a look-up does, and
// restarts from the root at each link with its target put in its place.
QString Controlla(const QByteArray &Percorso, int &Link)
{
    QByteArrayList nomi = Percorso.split('/');
    nomi.removeAll(QByteArray());
    nomi.removeAll(QByteArray("."));
    QByteArray corrente("/");
    struct stat st;
    if (::lstat("/", &st) != 0 || !DiFiducia(st.st_uid) || (st.st_mode & 022))
        return QStringLiteral("la cartella / non è sicura");
    bool comune = false; // corrente can be written by others, with the sticky bit
    for (qsizetype i = 0; i < nomi.size(); ++i) {
        if (nomi[i] == "..") {
            // corrente is a real folder here: its parent is the real one.
            const qsizetype barra = corrente.lastIndexOf('/');
            corrente = barra <= 0 ? QByteArray("/") : corrente.left(barra);
            comune = false;
            if (::lstat(corrente.constData(), &st) == 0)
                comune = (st.st_mode & 022) != 0;
            continue;
        }
        const QByteArray prossimo = corrente == "/" ? corrente + nomi[i] : corrente + '/' + nomi[i];
        const QString nome = QFile::decodeName(prossimo);
        if (::lstat(prossimo.constData(), &st) != 0)
            return QStringLiteral("%1: %2").arg(nome, QString::fromLocal8Bit(std::strerror(errno)));
        // A link counts by its target; but in a shared folder its owner can
        // put another in its place.
        if (!DiFiducia(st.st_uid) && (!S_ISLNK(st.st_mode) || comune))
            return QStringLiteral("%1 è di un altro utente (proprietario %2, permessi %3)")
                .arg(nome, Proprietario(st.st_uid), Modo(st.st_mode));
        if (S_ISLNK(st.st_mode)) {
            if (++Link > kMaxLink)
                return QStringLiteral("%1: troppi link").arg(nome);
            QByteArray destinazione(PATH_MAX, '\0');
            const ssize_t n = ::readlink(prossimo.constData(), destinazione.data(), size_t(destinazione.size()));
            if (n <= 0 || n >= destinazione.size())
                return QStringLiteral("%1: link illeggibile").arg(nome);
            destinazione.truncate(n);
            if (!destinazione.startsWith('/'))
                destinazione = corrente + '/' + destinazione;
            QByteArray resto = destinazione;
            for (qsizetype j = i + 1; j < nomi.size(); ++j)
                resto += '/' + nomi[j];
            return Controlla(resto, Link);
        }
        const bool ultimo = i + 1 == nomi.size();
        comune = (st.st_mode & 022) != 0;
        // A shared folder such as /tmp: safe for what the user or root own in
        // it, which the loop requires of every name.
        if (comune && (!S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX) || ultimo))
            return QStringLiteral("%1 è scrivibile da altri utenti (proprietario %2, permessi %3)")
                .arg(nome, Proprietario(st.st_uid), Modo(st.st_mode));
        corrente = prossimo;
    }
    return QString();
}

void Scrivi(const QString &Testo)
{
    const QByteArray b = (Testo + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString MotivoNonFidato(const QString &Percorso)
{
    if (Percorso.isEmpty())
        return QStringLiteral("percorso vuoto");
    int link = 0;
    return Controlla(QFile::encodeName(QDir::cleanPath(QDir(Percorso).absolutePath())), link);
}

QString MotivoNonFidatoFinoA(const QString &Percorso)
{
    QString esistente = QDir::cleanPath(QDir(Percorso).absolutePath());
    while (!QFileInfo::exists(esistente) && !QFileInfo(esistente).isSymLink() && esistente != QLatin1String("/"))
        esistente = QFileInfo(esistente).absolutePath();
    return MotivoNonFidato(esistente);
}

QString AvvisoFileIgnorato(const QString &Percorso, const QString &Motivo)
{
    return QStringLiteral("Avviso: %1 ignorato perché altri utenti potrebbero averlo scritto: %2")
        .arg(QDir::toNativeSeparators(Percorso), Motivo);
}

bool FileFidato(const QString &Percorso)
{
    const QString motivo = MotivoNonFidato(Percorso);
    if (motivo.isEmpty())
        return true;
    Scrivi(AvvisoFileIgnorato(Percorso, motivo));
    return false;
}

bool AvvisaSeNonFidato(const QString &Percorso)
{
    // A missing file is reported by whoever reads it.
    if (!QFileInfo::exists(Percorso))
        return true;
    const QString motivo = MotivoNonFidato(Percorso);
    if (motivo.isEmpty())
        return true;
    Scrivi(QStringLiteral("Avviso: altri utenti potrebbero aver scritto %1: %2")
               .arg(QDir::toNativeSeparators(Percorso), motivo));
    return false;
}

} // namespace sidi
