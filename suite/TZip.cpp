/*
 * Builds a ZIP archive in a libzip memory buffer, copies its bytes out and writes them with
 * sidi::ScriviFilePrivato. Add works in this order: check the inputs, create the buffer and the
 * archive, add each file as an entry, call zip_close to serialize into the buffer, reopen the
 * buffer to read the bytes, then write the file. Entries and Read open an existing archive
 * read-only through openForReading. Every error throws std::runtime_error through fail, after the
 * libzip objects in use are released.
 */
#include "TZip.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <CartellaPrivata.h>

#include <QList>
#include <QScopeGuard>

#include <zip.h>

#include <stdexcept>

namespace {

// [[noreturn]] lets callers go on after fail without a return or else branch.
[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

QString zipErrorText(zip_t *archive)
{
    // Text of the last error recorded on this archive.
    return QString::fromLocal8Bit(zip_strerror(archive));
}

} // namespace

void TZip::Add()
{
    if (FileName.isEmpty())
        fail(QStringLiteral("Nome dell'archivio non indicato."));

    if (Files.isEmpty())
        fail(QStringLiteral("Nessun file da inserire nell'archivio %1.").arg(FileName));

    // Two files with the same name would silently shadow each other in the archive.
    QSet<QString> names;
    // All files are checked before any archive is made, so nothing is written if one is missing.
    // Names are compared without their folder and case-sensitively, so a/x.txt and b/x.txt clash.
    for (const QString &file : Files) {
        const QFileInfo info(file);
        if (!info.isFile())
            fail(QStringLiteral("Il file %1 da inserire nell'archivio non esiste.").arg(file));
        if (names.contains(info.fileName()))
            fail(QStringLiteral("Il file %1 compare due volte nell'archivio.").arg(info.fileName()));
        names.insert(info.fileName());
    }

    // The archive is made in memory and handed whole to the one writer of the
    // programs: pupils' data, the user's alone, never half written.
    zip_error_t ze;
    zip_error_init(&ze);
    // A buffer source with no initial data, which the archive fills.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // ZIP_TRUNCATE starts an empty archive in the buffer.
    zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &ze) : nullptr;
    if (!archive) {
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        if (buffer)
            zip_source_free(buffer);
        fail(QStringLiteral("Impossibile creare l'archivio %1.\r\nDettaglio: %2").arg(FileName, text));
    }
    zip_error_fini(&ze);
    // The bytes of the archive outlive zip_close, which writes them into buffer.
    zip_source_keep(buffer);
    // Frees the buffer on every exit, throws included. The keep above holds the extra reference
    // that this free drops.
    const auto liberaBuffer = qScopeGuard([buffer] { zip_source_free(buffer); });
    // libzip reads every entry at zip_close: the contents stay here until then.
    QList<QByteArray> contenuti;
    for (const QString &file : Files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            zip_discard(archive);
            fail(QStringLiteral("Impossibile leggere il file %1 da inserire nell'archivio %2: %3")
                     .arg(file, FileName, f.errorString()));
        }
        contenuti.append(f.readAll());
        const QByteArray &dati = contenuti.constLast();
        // freep 0 tells libzip not to free the data, which contenuti owns.
        zip_source_t *src = zip_source_buffer(archive, dati.constData(), zip_uint64_t(dati.size()), 0);
        // The entry is named after the file alone, with no folders.
        const QByteArray entry = QFileInfo(file).fileName().toUtf8();
        zip_int64_t index = -1;
        // Record files are plain text: the fastest deflate level packs them
        // nearly as tight as the default one in a fraction of the time.
        if (!src || (index = zip_file_add(archive, entry.constData(), src, ZIP_FL_ENC_GUESS)) < 0
            || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0) {
            const QString text = zipErrorText(archive);
            // index still -1 means zip_file_add never took src, so src is freed here. Once added,
            // the archive owns it.
            if (src && index < 0)
                zip_source_free(src);
            zip_discard(archive);
            fail(QStringLiteral("Impossibile aggiungere %1 all'archivio %2: %3").arg(file, FileName, text));
        }
    }
    // Entries are read and compressed now, and the result is written into buffer.
    if (zip_close(archive) < 0) {
        const QString text = zipErrorText(archive);
        // After a failed close the archive is still open, so it is discarded.
        zip_discard(archive);
        fail(QStringLiteral("Impossibile scrivere l'archivio %1.\r\nDettaglio: %2").arg(FileName, text));
    }
    QByteArray dati;
    zip_stat_t st;
    zip_stat_init(&st);
    // Reopens the buffer, which now holds the finished archive, to read it back.
    if (zip_source_open(buffer) < 0)
        fail(QStringLiteral("Impossibile scrivere l'archivio %1: archivio non leggibile in memoria.").arg(FileName));
    // A short read clears dati, so an empty dati is the one sign of failure.
    if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        dati.resize(qsizetype(st.size));
        if (zip_source_read(buffer, dati.data(), st.size) != zip_int64_t(st.size))
            dati.clear();
    }
    zip_source_close(buffer);
    if (dati.isEmpty())
        fail(QStringLiteral("Impossibile scrivere l'archivio %1: archivio non leggibile in memoria.").arg(FileName));
    // On failure, ScriviFilePrivato puts its reason in errore.
    if (QString errore; !sidi::ScriviFilePrivato(FileName, dati, &errore))
        fail(QStringLiteral("Impossibile scrivere l'archivio %1: controllare che la cartella sia scrivibile e "
                            "che ci sia spazio su disco.\r\nDettaglio: %2")
                 .arg(FileName, errore));
}

namespace {

zip_t *openForReading(const QString &archive)
{
    int error = 0;
    // encodeName turns the path into the local 8-bit file name that zip_open expects.
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z) {
        zip_error_t e;
        // Turns the integer error code from zip_open into readable text.
        zip_error_init_with_code(&e, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(QStringLiteral("Impossibile leggere l'archivio %1: %2").arg(archive, text));
    }
    return z;
}

} // namespace

QStringList TZip::Entries(const QString &archive)
{
    zip_t *z = openForReading(archive);
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_discard(z);
    return names;
}

QByteArray TZip::Read(const QString &archive, const QString &entry)
{
    zip_t *z = openForReading(archive);
    zip_stat_t st;
    zip_stat_init(&st);
    const QByteArray name = entry.toUtf8();
    // zip_stat fills st.size first. A missing entry and an unopenable entry get the same error.
    zip_file_t *f = zip_stat(z, name.constData(), 0, &st) == 0 ? zip_fopen(z, name.constData(), 0) : nullptr;
    if (!f) {
        zip_discard(z);
        fail(QStringLiteral("L'archivio %1 non contiene %2").arg(archive, entry));
    }
    // Uninitialized skips zero-filling, since zip_fread overwrites every byte.
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    zip_discard(z);
    // The handles are closed before the size check, so a short read throws without leaving them
    // open.
    if (read != zip_int64_t(st.size))
        fail(QStringLiteral("Impossibile leggere %1 dall'archivio %2").arg(entry, archive));
    return data;
}
