#include "TZip.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

QString zipErrorText(zip_t *archive)
{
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
    for (const QString &file : Files) {
        const QFileInfo info(file);
        if (!info.isFile())
            fail(QStringLiteral("Il file %1 da inserire nell'archivio non esiste.").arg(file));
        if (names.contains(info.fileName()))
            fail(QStringLiteral("Il file %1 compare due volte nell'archivio.").arg(info.fileName()));
        names.insert(info.fileName());
    }

    int error = 0;
    const QByteArray path = QFile::encodeName(FileName);
    // The archive holds pupils' data: the user's alone. libzip writes into a
    // temporary file beside the target, with the target's mode when it exists,
    // and renames it on close; so an empty 0600 target is made first, and the
    // mode is set again once the archive is in place.
    const int segnaposto = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (segnaposto >= 0)
        ::close(segnaposto);
    const auto togliSegnaposto = [&] {
        if (segnaposto >= 0)
            ::unlink(path.constData());
    };
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        togliSegnaposto();
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        fail(QStringLiteral("Impossibile creare l'archivio %1: controllare che la cartella esista e sia "
                            "scrivibile.\r\nDettaglio: %2")
                 .arg(FileName, text));
    }
    for (const QString &file : Files) {
        const QByteArray source = QFile::encodeName(file);
        zip_source_t *src = zip_source_file(archive, source.constData(), 0, -1);
        const QByteArray entry = QFileInfo(file).fileName().toUtf8();
        zip_int64_t index = -1;
        // Record files are plain text: the fastest deflate level packs them
        // nearly as tight as the default one in a fraction of the time.
        if (!src || (index = zip_file_add(archive, entry.constData(), src, ZIP_FL_ENC_GUESS)) < 0
            || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0) {
            const QString text = zipErrorText(archive);
            if (src && index < 0)
                zip_source_free(src);
            zip_discard(archive);
            togliSegnaposto();
            fail(QStringLiteral("Impossibile aggiungere %1 all'archivio %2: %3").arg(file, FileName, text));
        }
    }
    if (zip_close(archive) < 0) {
        const QString text = zipErrorText(archive);
        zip_discard(archive);
        togliSegnaposto();
        fail(QStringLiteral("Impossibile scrivere l'archivio %1: controllare che la cartella sia scrivibile e "
                            "che ci sia spazio su disco.\r\nDettaglio: %2")
                 .arg(FileName, text));
    }
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0)
        fail(QStringLiteral("Impossibile rendere l'archivio %1 leggibile solo dall'utente: controllare la "
                            "cartella.\r\nDettaglio: %2")
                 .arg(FileName, QString::fromLocal8Bit(strerror(errno))));
}

namespace {

zip_t *openForReading(const QString &archive)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z) {
        zip_error_t e;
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
    zip_file_t *f = zip_stat(z, name.constData(), 0, &st) == 0 ? zip_fopen(z, name.constData(), 0) : nullptr;
    if (!f) {
        zip_discard(z);
        fail(QStringLiteral("L'archivio %1 non contiene %2").arg(archive, entry));
    }
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    zip_discard(z);
    if (read != zip_int64_t(st.size))
        fail(QStringLiteral("Impossibile leggere %1 dall'archivio %2").arg(entry, archive));
    return data;
}
