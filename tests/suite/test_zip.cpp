/*
 * Checks TZip, which packs the paths in Files into the archive named by FileName when Add is
 * called, and reads each result back with libzip. The tests cover flat entry names, kept entry
 * order, owner-only permissions, and failures. Each failure must throw std::runtime_error and
 * leave either no archive or the earlier one untouched, with an Italian message that has a fixed
 * shape. Every test works in its own QTemporaryDir.
 */
#include "TZip.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <sys/stat.h>

namespace {

// On a failed open, QVERIFY returns only from this helper. The test is marked failed, and the
// caller finds the file missing.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Entry name -> content, read back with libzip.
QMap<QString, QByteArray> readArchive(const QString &path)
{
    // A QMap sorts its keys by name, so this reader cannot check entry order. keepsEntryOrder
    // reads the entries by index instead.
    QMap<QString, QByteArray> entries;
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open. If open fails, the map
    // stays empty, so a later comparison fails instead of crashing.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // The buffer is sized from the stored entry size, so an empty entry reads back as an empty
        // QByteArray.
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(z);
    return entries;
}

} // namespace

class TestZip : public QObject
{
    Q_OBJECT
private slots:
    void writesEntriesWithoutFolders()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Flussi"));
        const QString a = dir.filePath(QStringLiteral("Flussi/001TB_USR_USER.txt"));
        const QString b = dir.filePath(QStringLiteral("Flussi/002TB_ALU_ALUNNI.txt"));
        const QString empty = dir.filePath(QStringLiteral("Flussi/descrittore.txt"));
        // CRLF line ends and a non-ASCII byte must come back exactly as written, and an empty file
        // must become an empty entry.
        writeFile(a, "A|B|\r\n");
        writeFile(b, QByteArray("\xe0|\r\n", 4));
        writeFile(empty, QByteArray());

        TZip zip;
        zip.FileName = dir.filePath(QStringLiteral("archivio.zip"));
        // The order of Files differs from the sorted keys, so the comparison below checks names
        // only. Each name has lost its "Flussi/" folder.
        zip.Files = {empty, a, b};
        zip.Add();

        const auto entries = readArchive(zip.FileName);
        QCOMPARE(entries.keys(), QStringList({"001TB_USR_USER.txt", "002TB_ALU_ALUNNI.txt", "descrittore.txt"}));
        QCOMPARE(entries.value("001TB_USR_USER.txt"), QByteArray("A|B|\r\n"));
        QCOMPARE(entries.value("002TB_ALU_ALUNNI.txt"), QByteArray("\xe0|\r\n", 4));
        QCOMPARE(entries.value("descrittore.txt"), QByteArray());
    }

    // Pupils' data: the archive is the user's alone whatever the umask, and an
    // archive of the same name already there is replaced with that mode too.
    void archiveIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("giaPresente");
        QTest::newRow("nuovo") << false;
        QTest::newRow("sostituito") << true;
    }

    void archiveIsTheUsersAlone()
    {
        QFETCH(bool, giaPresente);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("001TB_USR_USER.txt"));
        writeFile(a, "A|B|\r\n");
        TZip zip;
        zip.FileName = dir.filePath(QStringLiteral("archivio.zip"));
        zip.Files = {a};
        if (giaPresente) {
            // The old archive has mode 0644, so Add has to change the mode of a file that already
            // exists, not just create a new one.
            writeFile(zip.FileName, "vecchio");
            QVERIFY(QFile::setPermissions(zip.FileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                             | QFile::ReadOther));
        }
        // A 022 umask would normally leave group and others able to read. It is restored straight
        // after Add so the other tests keep the runner's umask.
        const mode_t prima = umask(022);
        zip.Add();
        umask(prima);
        // ReadUser and WriteUser are masked out because Qt reports them for the current user. What
        // remains must be exactly owner read and write.
        QCOMPARE(QFileInfo(zip.FileName).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(readArchive(zip.FileName).value(QStringLiteral("001TB_USR_USER.txt")), QByteArray("A|B|\r\n"));
    }

    void keepsEntryOrder()
    {
        QTemporaryDir dir;
        QStringList files;
        for (const char *name : {"c.txt", "a.txt", "b.txt"}) {
            files << dir.filePath(QString::fromLatin1(name));
            writeFile(files.last(), name);
        }
        TZip zip;
        zip.FileName = dir.filePath(QStringLiteral("o.zip"));
        zip.Files = files;
        zip.Add();
        int error = 0;
        zip_t *z = zip_open(QFile::encodeName(zip.FileName).constData(), ZIP_RDONLY, &error);
        QVERIFY(z);
        // Indexes 0 and 2 hold the first and last names from Files, "c" then "b", so the order in
        // the list is kept and the names are not sorted.
        QCOMPARE(QString::fromUtf8(zip_get_name(z, 0, 0)), QStringLiteral("c.txt"));
        QCOMPARE(QString::fromUtf8(zip_get_name(z, 2, 0)), QStringLiteral("b.txt"));
        zip_close(z);
    }

    // A failure leaves no archive, and an archive already there stays as it was.
    void failureLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<bool>("existingArchive");
        QTest::newRow("new archive") << false;
        QTest::newRow("archive already there") << true;
    }
    void failureLeavesNothingHalfWritten()
    {
        QFETCH(bool, existingArchive);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("x.zip"));
        if (existingArchive)
            writeFile(target, "old");
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        writeFile(a, "a");
        TZip zip;
        zip.FileName = target;
        // a.txt exists but missing.txt does not, so Add fails partway through the list.
        zip.Files = {a, dir.filePath(QStringLiteral("missing.txt"))};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, zip.Add());
        if (existingArchive) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old"));
        } else {
            QVERIFY(!QFile::exists(target));
        }
        // One file for a.txt, plus the old archive if there was one. Any extra file would be a
        // leftover from the failed write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existingArchive ? 2 : 1);
    }

    // The library's text is English: the operator reads an Italian sentence
    // first, with what to check, and the library's words only as detail.
    void messagesSayWhatToDo_data()
    {
        QTest::addColumn<QString>("target"); // under the temp dir
        QTest::newRow("folder missing") << "manca/x.zip";
        QTest::newRow("a folder under the archive's name") << "cartella.zip";
    }
    void messagesSayWhatToDo()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        // The folder is made in every row, but only the second row aims the archive at it.
        QDir(dir.path()).mkpath(QStringLiteral("cartella.zip"));
        writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
        TZip zip;
        zip.FileName = dir.filePath(target);
        zip.Files << dir.filePath(QStringLiteral("a.txt"));
        QString testo;
        try {
            zip.Add();
        } catch (const std::runtime_error &e) {
            testo = QString::fromUtf8(e.what());
        }
        QVERIFY2(testo.startsWith(QStringLiteral("Impossibile ")), qPrintable(testo));
        // The marker "\r\nDettaglio: " is 2 + 11 = 13 characters long. Requiring the size to
        // exceed dettaglio + 14 therefore demands at least two characters of detail after it.
        const qsizetype dettaglio = testo.indexOf(QStringLiteral("\r\nDettaglio: "));
        QVERIFY2(dettaglio > 0, qPrintable(testo));
        QVERIFY2(testo.left(dettaglio).contains(QStringLiteral(": controllare ")), qPrintable(testo));
        QVERIFY2(testo.size() > dettaglio + 14, qPrintable(testo));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QString>("folder");   // where the archive goes, under the temp dir
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<bool>("noFiles");
        // Entries lose their folders, so s1/a.txt and s2/a.txt would both be stored as "a.txt".
        // Add must refuse that, just as it refuses an empty list or a target folder that does not
        // exist.
        QTest::newRow("same name twice") << "" << true << false;
        QTest::newRow("no files") << "" << false << true;
        QTest::newRow("folder missing") << "manca/" << false << false;
    }
    void refusesBadInput()
    {
        QFETCH(QString, folder);
        QFETCH(bool, duplicate);
        QFETCH(bool, noFiles);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("s1"));
        QDir(dir.path()).mkpath(QStringLiteral("s2"));
        writeFile(dir.filePath(QStringLiteral("s1/a.txt")), "1");
        writeFile(dir.filePath(QStringLiteral("s2/a.txt")), "2");
        TZip zip;
        zip.FileName = dir.filePath(folder + QStringLiteral("x.zip"));
        if (!noFiles)
            zip.Files << dir.filePath(QStringLiteral("s1/a.txt"));
        if (duplicate)
            zip.Files << dir.filePath(QStringLiteral("s2/a.txt"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, zip.Add());
        // No row may leave an archive behind, not even a partial one.
        QVERIFY(!QFile::exists(zip.FileName));
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "test_zip.moc"
