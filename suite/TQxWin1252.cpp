/*
 * Decides whether a Unicode code point fits Windows-1252 and rewrites text so it fits.
 * Rappresentabile answers ASCII and 0xA0–0xFF directly and refuses anything above 0xFFFF or in the
 * surrogate range. Only what is left goes to iconv. Adatta checks each code point, falls back to
 * the canonical decomposition without its marks, and writes "?" as the last resort. The single
 * iconv converter is shared under a mutex.
 */
#include "TQxWin1252.h"

#include <QChar>
#include <QList>

#include <iconv.h>

#include <mutex>

namespace TQxWin1252 {

namespace {

// The code page's own answer for one character, through iconv.
bool convertibile(char32_t c)
{
    static std::mutex m;
    // Opened once. If the open fails, every character sent to iconv counts as not representable.
    static iconv_t cd = iconv_open("WINDOWS-1252", "UTF-32LE");
    if (cd == iconv_t(-1))
        return false;
    // The bytes are laid out least significant first, to match the "UTF-32LE" source encoding.
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
    char out[8];
    char *src = reinterpret_cast<char *>(in);
    char *dst = out;
    size_t restano = sizeof in;
    size_t spazio = sizeof out;
    std::lock_guard<std::mutex> l(m);
    // Resets the converter's state so an earlier call cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The character fits only if iconv succeeds and consumes all four input bytes.
    return iconv(cd, &src, &restano, &dst, &spazio) != size_t(-1) && restano == 0;
}

} // namespace

bool Rappresentabile(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    return convertibile(c);
}

QString Adatta(const QString &Testo)
{
    QString out;
    out.reserve(Testo.size());
    const QList<uint> codici = Testo.toUcs4();
    for (const uint c : codici) {
        if (Rappresentabile(c)) {
            out.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1));
            continue;
        }
        // The base letter of a decomposed one, its marks dropped.
        const QList<uint> parti = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1)
                                      .normalized(QString::NormalizationForm_D)
                                      .toUcs4();
        QString base;
        // A character whose decomposition starts with itself has no base letter to fall back on.
        // For example, ő (U+0151) decomposes to o plus U+030B; the mark is skipped and "o" is
        // kept.
        bool ok = !parti.isEmpty() && parti.first() != c;
        for (const uint p : parti) {
            const QChar::Category cat = QChar::category(p);
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
                continue;
            if (!Rappresentabile(p)) {
                ok = false;
                break;
            }
            base.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&p), 1));
        }
        // Gives "?" when a remaining part does not fit or when only marks were left.
        out.append(ok && !base.isEmpty() ? base : QStringLiteral("?"));
    }
    return out;
}

} // namespace TQxWin1252
