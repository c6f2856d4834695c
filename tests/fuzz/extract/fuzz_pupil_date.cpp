// Any text as a date of the certified pupils' answer (DokEstraiAlu) and as a
// SIDI date of the gateway: a date comes back valid, empty text is null, and
// anything else is refused with the readers' own error, never a crash.
#include <DokUDatiAlunni.h>
#include <TNefDati.h>

#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QDate d = DokUDatiAlunni::Data(testo, QStringLiteral("DATA_NASCITA"));
        if (d.isValid() == testo.trimmed().isEmpty())
            std::abort();
    } catch (const std::runtime_error &) {
    }
    const QVariant v = TNefDati::StrToDate(testo);
    if (!v.isNull() && !v.toDate().isValid())
        std::abort();
    return 0;
}
