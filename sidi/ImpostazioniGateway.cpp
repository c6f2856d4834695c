/*
 * Reads and writes the gateway's INI settings, including the proxy credentials kept in scrambled
 * form. Leggi merges the files from FileDaLeggere and skips any that MotivoNonFidato rejects.
 * Scrivi rewrites one file whole: it loads the file, sets the new values, and writes the result as
 * a private file. Credenziali and MemorizzaCredenziali use this reading and writing in the HTTP
 * section, passing the password through Decripta and Cripta.
 */
#include "ImpostazioniGateway.h"

#include "CartellaPrivata.h"
#include "FileFidati.h"
#include "FileIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>
#include <sys/stat.h>

namespace sidi::ImpostazioniGateway {

namespace {

const QString kNome = QStringLiteral("SidiLink/YbAppDokSrv.ini");
constexpr quint16 kChiaveIniziale = 0x5A3C;

// Moves the 16-bit key on from the plain byte just handled, so each output digit pair depends on
// every earlier character; the mask keeps the result within 16 bits.
quint16 avanza(quint16 chiave, uint chiaro)
{
    return quint16(((chiaro + chiave) * 52845u + 22719u) & 0xFFFFu);
}

// Accepts only upper-case digits: 'C' gives 12, while 'c' gives -1.
int cifraHex(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Always returns false, so a failing caller can return its result directly.
bool errore(QString *Errore, const QString &File, const QString &perche)
{
    if (Errore)
        *Errore = QStringLiteral("Impossibile salvare le impostazioni nel file %1: %2")
                      .arg(QDir::toNativeSeparators(File), perche);
    return false;
}

} // namespace

QString FileUtente()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(kNome);
}

QStringList FileDaLeggere()
{
    // The first location is the user's own folder; the rest are the system's.
    QStringList file{FileUtente()};
    const QStringList cartelle = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // Index 0 is skipped because FileUtente() already covers the user's own folder as the first
    // entry.
    for (qsizetype i = 1; i < cartelle.size(); ++i)
        file << QDir(cartelle[i]).filePath(kNome);
    if (QCoreApplication::instance()) {
        const QDir bin(QCoreApplication::applicationDirPath());
        if (QFileInfo::exists(bin.filePath(QStringLiteral("../CMakeCache.txt"))))
            file << QDir::cleanPath(bin.filePath(QStringLiteral("../etc/dok/YbAppDokSrv.ini")));
    }
    return file;
}

QHash<QString, QString> Leggi(const QStringList &file)
{
    QHash<QString, QString> valori;
    // Settings another user could have written (a proxy, a time-out) are not
    // taken for the user's own: such a file is skipped, said once a process.
    static QSet<QString> avvisati;
    // Earlier files take priority: a key already taken from an earlier file is not overwritten by
    // a later one.
    for (const QString &f : file) {
        if (!QFileInfo(f).isFile())
            continue;
        const QString motivo = MotivoNonFidato(f);
        if (!motivo.isEmpty()) {
            if (!avvisati.contains(f)) {
                avvisati.insert(f);
                FileFidato(f);
            }
            continue;
        }
        const QSettings ini(f, QSettings::IniFormat);
        for (const QString &k : ini.allKeys()) {
            if (!valori.contains(k))
                valori.insert(k, ini.value(k).toString());
        }
    }
    return valori;
}

bool Scrivi(const QString &File, const QList<QPair<QString, QString>> &Valori, QString *Errore)
{
    // What the file holds now, section by section, with the new values set.
    SezioniIni sezioni;
    QString letto;
    // On a failed read, LeggiIni puts its reason in letto, and that reason becomes the error text.
    if (!LeggiIni(File, sezioni, &letto))
        return errore(Errore, File, letto);
    for (const auto &v : Valori) {
        const qsizetype barra = v.first.indexOf(QLatin1Char('/'));
        // A key with no slash gives indexOf -1, so left(-1) and mid(0) both return the whole key,
        // which then serves as section and name alike.
        sezioni[v.first.left(barra)][v.first.mid(barra + 1)] = v.second;
    }
    const QString testo = TestoIni(sezioni);

    const QString cartella = QFileInfo(File).absolutePath();
    // Comparing QFileInfo objects compares the two folders as paths, not as strings.
    const bool dellUtente = QFileInfo(cartella) == QFileInfo(QFileInfo(FileUtente()).absolutePath());
    const bool nuova = !QFileInfo::exists(cartella);
    if (!nuova && !QFileInfo(cartella).isDir())
        return errore(Errore, File, QStringLiteral("%1 non è una cartella").arg(cartella));
    // After this, a failed chmod fails the call only for a folder just created; for an existing
    // user folder it is ignored.
    if (nuova && !QDir().mkpath(cartella))
        return errore(Errore, File, QStringLiteral("impossibile creare la cartella %1").arg(cartella));
    // The folder of the user's settings is the user's alone.
    if ((nuova || dellUtente) && ::chmod(QFile::encodeName(cartella).constData(), 0700) != 0 && nuova)
        return errore(Errore, File, QStringLiteral("impossibile proteggere la cartella %1").arg(cartella));
    QString perche;
    if (!ScriviFilePrivato(File, testo.toUtf8(), &perche))
        return errore(Errore, File, perche);
    return true;
}

QString Cripta(const QString &chiaro)
{
    quint16 k = kChiaveIniziale;
    QString out;
    out.reserve(chiaro.size() * 2);
    for (QChar c : chiaro) {
        // Only the low 8 bits are kept, which is why PasswordNonConservabile rejects any character
        // above 0xFF.
        const uint b = c.unicode() & 0xFFu;
        // The byte is XORed with the key's high byte and written as two hex digits, so "ab"
        // becomes four digits.
        out += QStringLiteral("%1").arg(b ^ (k >> 8), 2, 16, QLatin1Char('0')).toUpper();
        k = avanza(k, b);
    }
    return out;
}

QString Decripta(const QString &cifrato)
{
    // The whole text is checked before decoding begins, so a bad digit anywhere throws and no
    // partial password is returned.
    for (QChar c : cifrato) {
        if (cifraHex(c) < 0)
            throw std::runtime_error("Assertion failure");
    }
    quint16 k = kChiaveIniziale;
    QString out;
    // A final odd digit has no pair and is ignored.
    for (qsizetype i = 0; i + 1 < cifrato.size(); i += 2) {
        // For example, the pair "3F" gives 3*16+15 = 63.
        const uint c = uint(cifraHex(cifrato[i]) * 16 + cifraHex(cifrato[i + 1]));
        const uint chiaro = (c ^ (k >> 8)) & 0xFFu;
        out += QChar(char16_t(chiaro));
        // The key advances from the recovered plain byte, exactly as in Cripta, which keeps both
        // sides in step.
        k = avanza(k, chiaro);
    }
    return out;
}

CredenzialiProxy Credenziali()
{
    const QHash<QString, QString> valori = Leggi();
    CredenzialiProxy c;
    c.utente = valori.value(QStringLiteral("HTTP/PROXY_USER_NAME"));
    try {
        c.password = Decripta(valori.value(QStringLiteral("HTTP/PROXY_PASSWORD")));
    } catch (const std::exception &) {
        // A password that cannot be read is left empty, so complete() is false and no stored
        // credentials are used.
        c.password.clear();
    }
    return c;
}

QString PasswordNonConservabile(const QString &password)
{
    for (QChar c : password) {
        if (c.unicode() > 0xFF)
            return QStringLiteral("La password del proxy contiene il carattere \"%1\", che il file delle "
                                  "impostazioni non può conservare: usare lettere, cifre e simboli dell'alfabeto "
                                  "latino occidentale")
                .arg(c);
    }
    return QString();
}

bool MemorizzaCredenziali(const CredenzialiProxy &c, QString *Errore)
{
    const QString rifiuto = PasswordNonConservabile(c.password);
    if (!rifiuto.isEmpty()) {
        if (Errore)
            *Errore = rifiuto;
        return false;
    }
    // The user name is stored as given; only the password is scrambled.
    return Scrivi(FileUtente(),
                  {{QStringLiteral("HTTP/PROXY_USER_NAME"), c.utente},
                   {QStringLiteral("HTTP/PROXY_PASSWORD"), Cripta(c.password)}},
                  Errore);
}

} // namespace sidi::ImpostazioniGateway
