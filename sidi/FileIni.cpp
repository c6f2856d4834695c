/*
 * Reads an ini file into maps of sections and keys, and writes such maps back as ini text that
 * QSettings parses to the same strings. LeggiIni splits each key read by QSettings into a section
 * and a name. TestoIni passes every section, key and value through chiaveIni and valoreIni, so
 * that characters with a meaning in the ini syntax survive the round trip.
 */
#include "FileIni.h"

#include <QFileInfo>
#include <QSettings>

namespace sidi {

namespace {

// A key as QSettings reads it back: letters, digits and "_-." as they are,
// the rest percent-encoded.
QString chiaveIni(const QString &chiave)
{
    QString out;
    for (QChar c : chiave) {
        // For example, a space (0x20) becomes %20 and é (0xE9) becomes %E9, while € (0x20AC)
        // becomes %U20AC.
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
            || u == '.')
            out += c;
        else if (u < 256)
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// A value as QSettings reads it back as the same text: quoted, with its
// backslashes, quotes and control characters escaped, whenever it holds
// anything the ini syntax gives a meaning to.
QString valoreIni(const QString &valore)
{
    // Leading or trailing spaces force quotes, because an unquoted value would lose them; e.g. "
    // a" is written as "\" a\"".
    bool quota = valore != valore.trimmed();
    for (QChar c : valore) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('=') || c == QLatin1Char('"')
            || c == QLatin1Char('\\') || c.unicode() < 0x20)
            quota = true;
    }
    // A leading "@" would announce a typed value.
    const QString testo = valore.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + valore : valore;
    if (!quota)
        return testo;
    QString out = QStringLiteral("\"");
    for (QChar c : testo) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Other control characters become \x followed by four hex digits; e.g. 0x01 is written
            // as \x0001.
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

bool LeggiIni(const QString &File, SezioniIni &Sezioni, QString *Errore)
{
    Sezioni.clear();
    // A missing file is not an error: Sezioni stays empty and the caller gets true.
    if (!QFileInfo::exists(File))
        return true;
    if (!QFileInfo(File).isFile()) {
        if (Errore)
            *Errore = QStringLiteral("non è un file");
        return false;
    }
    const QSettings ini(File, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (Errore)
            *Errore = QStringLiteral("il file non si può leggere");
        return false;
    }
    for (const QString &k : ini.allKeys()) {
        const qsizetype barra = k.indexOf(QLatin1Char('/'));
        // Keys without a slash go to the section General. The split is at the first slash, so
        // "a/b/c" becomes section a, key b/c.
        Sezioni[barra < 0 ? QStringLiteral("General") : k.left(barra)][barra < 0 ? k : k.mid(barra + 1)] =
            ini.value(k).toString();
    }
    return true;
}

QString TestoIni(const SezioniIni &Sezioni)
{
    QString testo;
    for (auto s = Sezioni.cbegin(); s != Sezioni.cend(); ++s) {
        // Empty sections are skipped so that no bare header is written, and a blank line separates
        // each section from the one before.
        if (s->isEmpty())
            continue;
        if (!testo.isEmpty())
            testo += QLatin1Char('\n');
        testo += QLatin1Char('[') + chiaveIni(s.key()) + QLatin1String("]\n");
        for (auto k = s->cbegin(); k != s->cend(); ++k)
            testo += chiaveIni(k.key()) + QLatin1Char('=') + valoreIni(k.value()) + QLatin1Char('\n');
    }
    return testo;
}

} // namespace sidi
