/*
 * Keeps a history of sent archives. Registra copies the file into a per-site folder under a
 * time-prefixed name, then rewrites storico.txt with one tab-separated line of 13 fields added. It
 * then deletes older copies of the same site, kind and year beyond the Conserva limit. Tutte,
 * Elenco and Ultimo read the index back, skipping malformed lines. They fill Copia only when the
 * named file is still there inside the history folder. Conserva reads the limit from an ini file,
 * and only when its owner and permissions pass.
 */
#include "TDokStorico.h"

#include "CartellaPrivata.h"
#include "TQxParam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

[[noreturn]] void fallisci(const QString &Testo)
{
    throw std::runtime_error(Testo.toStdString());
}

// The field count written by riga and checked by righe; the two must change together.
constexpr int kCampi = 13;

const QString kIndice = QStringLiteral("storico.txt");

// A value of the index: one line per archive, fields split by tabs, so no
// value may carry a tab or a line end.
QString pulito(const QString &Valore)
{
    QString v = Valore;
    // Tab, CR, LF, other control characters and DEL all become spaces, so "a\tb" is stored as "a
    // b".
    for (QChar &c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return v;
}

QString riga(const TDokStorico::Voce &V, const QString &Copia)
{
    // The order here is the one righe reads back as c[0] to c[12]; the copy's path relative to the
    // history folder goes last.
    const QStringList campi{V.Quando.toString(Qt::ISODate), QString::number(V.Tipo), V.CodMecc, V.Sede,
                            V.AnnoScolastico, V.Sessione, V.CodPrenotazione, V.Archivio, V.Sha256, V.Conteggi,
                            V.Utente, V.Versione, Copia};
    QStringList out;
    for (const QString &c : campi)
        out << pulito(c);
    return out.join(QLatin1Char('\t'));
}

// The copy named in a line, inside the history folder only: "SITE/NAME".
QString copiaDi(const QString &Relativa)
{
    // "SITE/NAME" is accepted; "a/b/c", "../x", "./x" or a part holding a backslash gives an empty
    // result.
    const QStringList parti = Relativa.split(QLatin1Char('/'));
    if (parti.size() != 2)
        return QString();
    for (const QString &p : parti)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QLatin1Char('\\')))
            return QString();
    return TDokStorico::Cartella() + Relativa;
}

QByteArray leggiIndice()
{
    QFile f(TDokStorico::Cartella() + kIndice);
    // A missing index means an empty history, not an error.
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        fallisci(QStringLiteral("Impossibile leggere lo storico degli invii %1: %2")
                     .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    return f.readAll();
}

struct Riga
{
    TDokStorico::Voce Voce;
    QString Relativa;
};

QList<Riga> righe(const QByteArray &Indice)
{
    QList<Riga> out;
    for (const QString &l : QString::fromUtf8(Indice).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = l.split(QLatin1Char('\t'));
        if (c.size() != kCampi)
            continue; // not a line of ours
        bool ok = false;
        Riga r;
        r.Voce.Quando = QDateTime::fromString(c[0], Qt::ISODate);
        r.Voce.Tipo = c[1].toInt(&ok);
        // Lines whose time or kind does not parse are dropped, like lines with the wrong field
        // count.
        if (!ok || !r.Voce.Quando.isValid())
            continue;
        r.Voce.CodMecc = c[2];
        r.Voce.Sede = c[3];
        r.Voce.AnnoScolastico = c[4];
        r.Voce.Sessione = c[5];
        r.Voce.CodPrenotazione = c[6];
        r.Voce.Archivio = c[7];
        r.Voce.Sha256 = c[8];
        r.Voce.Conteggi = c[9];
        r.Voce.Utente = c[10];
        r.Voce.Versione = c[11];
        r.Relativa = c[12];
        const QString copia = copiaDi(r.Relativa);
        // Copia is empty when the stored path is rejected or its file has been removed by
        // rotation.
        r.Voce.Copia = !copia.isEmpty() && QFileInfo(copia).isFile() ? copia : QString();
        out.append(r);
    }
    return out;
}

QString utente()
{
    // The effective user's name, or the numeric uid when the name cannot be found.
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

bool stessoGruppo(const TDokStorico::Voce &A, const TDokStorico::Voce &B)
{
    // Case-sensitive on the site code, unlike Elenco, which ignores case.
    return A.CodMecc == B.CodMecc && A.Tipo == B.Tipo && A.AnnoScolastico == B.AnnoScolastico;
}

} // namespace

QString TDokStorico::Cartella()
{
    return TQxParam::GetMainDir() + QStringLiteral("Storico") + QDir::separator();
}

int TDokStorico::Conserva()
{
    const QString file =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("SidiLink/Dok.ini"));
    if (file.isEmpty())
        return kConservaPredefinito;
    // Settings are read only from a file of the user or root that no one else can change.
    struct stat st;
    // A failed stat, a non-regular file, an owner other than the user or root, or group- or
    // world-writable bits all give the default.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || (st.st_uid != ::geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return kConservaPredefinito;
    const QSettings ini(file, QSettings::IniFormat);
    bool ok = false;
    const int n = ini.value(QStringLiteral("Storico/Conserva")).toString().trimmed().toInt(&ok);
    // "0", "-3" or "abc" give kConservaPredefinito (10); surrounding spaces are ignored.
    return ok && n >= 1 ? n : kConservaPredefinito;
}

QList<TDokStorico::Voce> TDokStorico::Tutte()
{
    QList<Voce> out;
    for (const Riga &r : righe(leggiIndice()))
        out.append(r.Voce);
    return out;
}

QList<TDokStorico::Voce> TDokStorico::Elenco(const QString &CodMecc, int Tipo, const QString &AnnoScolastico)
{
    QList<Voce> out;
    const QList<Voce> tutte = Tutte();
    // Lines are appended in order, so walking backwards gives newest first.
    for (auto it = tutte.crbegin(); it != tutte.crend(); ++it)
        if (it->CodMecc.compare(CodMecc, Qt::CaseInsensitive) == 0 && (Tipo < 0 || it->Tipo == Tipo)
            && (AnnoScolastico.isEmpty() || it->AnnoScolastico == AnnoScolastico))
            out.append(*it);
    return out;
}

QString TDokStorico::Ultimo(const QString &CodMecc, int Tipo, const QString &AnnoScolastico)
{
    // Entries whose copy was rotated out are skipped, so an older kept copy can be returned.
    for (const Voce &v : Elenco(CodMecc, Tipo, AnnoScolastico))
        if (!v.Copia.isEmpty())
            return v.Copia;
    return QString();
}

QString TDokStorico::Registra(const QString &Archivio, Voce V, int Conserva)
{
    // The site code names the copies' folder: letters and digits only.
    const bool codiceValido = !V.CodMecc.isEmpty() && std::all_of(V.CodMecc.cbegin(), V.CodMecc.cend(), [](QChar c) {
        return c.isLetterOrNumber() && c.unicode() < 0x80;
    });
    if (!codiceValido)
        fallisci(QStringLiteral("Codice meccanografico non valido per lo storico degli invii: %1").arg(V.CodMecc));
    QFile f(Archivio);
    if (!f.open(QIODevice::ReadOnly))
        fallisci(QStringLiteral("Impossibile leggere il file %1 per lo storico degli invii: %2")
                     .arg(QDir::toNativeSeparators(Archivio), f.errorString()));
    const QByteArray dati = f.readAll();
    f.close();

    QString errore;
    const QString cartella = Cartella() + V.CodMecc + QDir::separator();
    // The history folder and the site's folder must both pass sidi::CartellaPropria; its error
    // text is thrown as it is.
    if (!sidi::CartellaPropria(Cartella(), &errore) || !sidi::CartellaPropria(cartella, &errore))
        fallisci(errore);

    // A valid time from the caller is kept; otherwise the time of registration is used.
    if (!V.Quando.isValid())
        V.Quando = QDateTime::currentDateTime();
    V.Archivio = QFileInfo(Archivio).fileName();
    V.Sha256 = QString::fromLatin1(QCryptographicHash::hash(dati, QCryptographicHash::Sha256).toHex());
    V.Utente = utente();
    V.Versione = QStringLiteral(SIDILINK_VERSION);

    // The time leads the copy's name: the scrutini file has the same name every time.
    QString nome = V.Quando.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + pulito(V.Archivio);
    nome.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString relativa = V.CodMecc + QLatin1Char('/') + nome;
    // A name already taken gets "2_" in front, then "3_" and so on, until a free one is found.
    for (int n = 2; QFileInfo::exists(Cartella() + relativa); ++n)
        relativa = V.CodMecc + QLatin1Char('/') + QString::number(n) + QLatin1Char('_') + nome;
    const QString copia = Cartella() + relativa;
    sidi::ScriviFile(copia, dati);

    // The index is read again and written back whole; a missing final newline is added so the new
    // line does not join the last one.
    QByteArray indice = leggiIndice();
    if (!indice.isEmpty() && !indice.endsWith('\n'))
        indice += '\n';
    indice += riga(V, relativa).toUtf8() + '\n';
    try {
        sidi::ScriviFile(Cartella() + kIndice, indice);
    } catch (...) {
        QFile::remove(copia); // a copy without its line would never be listed
        throw;
    }

    // The newest Conserva copies of the site, kind and year stay; the lines all stay.
    int tenute = 0;
    // The index just written is parsed again, so the new copy is counted as the newest of its
    // group.
    const QList<Riga> tutte = righe(indice);
    for (auto it = tutte.crbegin(); it != tutte.crend(); ++it) {
        if (!stessoGruppo(it->Voce, V) || it->Voce.Copia.isEmpty())
            continue;
        // With Conserva 3, the fourth and older copies of the group are deleted; a Conserva below
        // 1 counts as 1. Their lines stay, and read back with an empty Copia.
        if (++tenute > std::max(Conserva, 1))
            QFile::remove(it->Voce.Copia);
    }
    V.Copia = copia;
    return copia;
}
