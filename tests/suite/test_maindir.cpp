// The user's main directory made on first start from the installed template.
#include "TQxMainDir.h"
#include "TQxParam.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The owner's, the group's and the others' bits (the "user" ones repeat one of them).
const QFileDevice::Permissions kBit = QFileDevice::Permissions::fromInt(0x7077);
const QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kCartella = kFile | QFileDevice::ExeOwner;

bool scrivi(const QString &path, const QByteArray &testo)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(testo) == testo.size();
}

QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry under a folder, relative, sorted.
QStringList contenuto(const QString &cartella)
{
    QStringList voci;
    QDirIterator it(cartella, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        voci << QDir(cartella).relativeFilePath(it.next());
    voci.sort();
    return voci;
}

} // namespace

class TestMainDir : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_modello; // as the package installs it: share/sidilink

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_modello = m_dir.filePath(QStringLiteral("share/sidilink"));
        QVERIFY(scrivi(m_modello + QStringLiteral("/etc/database.ini"), "[Database]\nDatabase=\nUser=SYSDBA\n"));
        QVERIFY(scrivi(m_modello + QStringLiteral("/etc/sidi.ini"), "[SIDI]\n"));
        QVERIFY(scrivi(m_modello + QStringLiteral("/Doc/Tevo/LEGGIMI.txt"), "note\n"));
        QVERIFY(scrivi(m_modello + QStringLiteral("/interfaces/DokSrv.IDokWS.xml"), "<node/>\n"));
        // The template is read only, as under /usr/share.
        for (const QString &f : contenuto(m_modello))
            if (QFileInfo(m_modello + QLatin1Char('/') + f).isFile())
                QFile::setPermissions(m_modello + QLatin1Char('/') + f, QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                                            | QFileDevice::ReadOther);
    }

    void madeFromTemplate()
    {
        const QString main = m_dir.filePath(QStringLiteral("casa/.local/share/SidiLink"));
        QVERIFY(TQxMainDir::Crea(main, m_modello));
        QCOMPARE(contenuto(main), (QStringList{"Doc", "Doc/Tevo", "Doc/Tevo/LEGGIMI.txt", "etc", "etc/database.ini",
                                               "etc/sidi.ini"}));
        QCOMPARE(leggi(main + QStringLiteral("/etc/database.ini")), QByteArray("[Database]\nDatabase=\nUser=SYSDBA\n"));
        const QStringList voci = contenuto(main) << QString(); // and the folder itself
        for (const QString &f : voci) {
            const QFileInfo i(main + QLatin1Char('/') + f);
            QCOMPARE(i.ownerId(), ::getuid());
            QCOMPARE(i.permissions() & kBit, i.isDir() ? kCartella : kFile);
        }
        // Nothing of the copy is left beside it.
        QCOMPARE(QDir(QFileInfo(main).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"SidiLink"});
    }

    void existingLeftAlone()
    {
        const QString main = m_dir.filePath(QStringLiteral("esistente"));
        QVERIFY(scrivi(main + QStringLiteral("/etc/database.ini"), "[Database]\nDatabase=mio.fdb\n"));
        QVERIFY(!TQxMainDir::Crea(main, m_modello));
        QCOMPARE(contenuto(main), (QStringList{"etc", "etc/database.ini"}));
        QCOMPARE(leggi(main + QStringLiteral("/etc/database.ini")), QByteArray("[Database]\nDatabase=mio.fdb\n"));
    }

    void noTemplateNoFolder()
    {
        const QString main = m_dir.filePath(QStringLiteral("senza-modello"));
        QVERIFY(!TQxMainDir::Crea(main, QString()));
        QVERIFY(!TQxMainDir::Crea(main, m_dir.filePath(QStringLiteral("non-esiste"))));
        QVERIFY(!QFileInfo::exists(main));
    }

    // The suite's main directory is made on first use, from the template under
    // the system data folders when none is beside the program (a build tree).
    void firstUse()
    {
        const QString main = m_dir.filePath(QStringLiteral("primo-uso/SidiLink"));
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("share")).toLocal8Bit());
        QCOMPARE(TQxMainDir::Modello(), m_modello);
        TQxParam::SetMainDir(main);
        QCOMPARE(TQxParam::GetMainDir(), main + QLatin1Char('/'));
        QVERIFY(QFileInfo(main + QStringLiteral("/etc/sidi.ini")).isFile());
        TQxParam::SetMainDir(QString());
        qunsetenv("XDG_DATA_DIRS");
    }

    // Never made in a folder another user could write, even through a link:
    // nothing is left there.
    void notThroughOthersFolder()
    {
        const QString comune = m_dir.filePath(QStringLiteral("comune"));
        QVERIFY(QDir().mkpath(comune));
        QVERIFY(QFile::setPermissions(comune, QFileDevice::Permissions::fromInt(0x7777)));
        const QString link = m_dir.filePath(QStringLiteral("attraverso"));
        QVERIFY(QFile::link(comune, link));
        QVERIFY(!TQxMainDir::Crea(link + QStringLiteral("/SidiLink"), m_modello));
        QVERIFY(!TQxMainDir::Crea(comune + QStringLiteral("/casa/SidiLink"), m_modello));
        QVERIFY(QDir(comune).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A template another user could have changed is not copied into the
    // user's configuration.
    void templateOthersCouldWrite()
    {
        const QString modello = m_dir.filePath(QStringLiteral("condiviso/sidilink"));
        QVERIFY(scrivi(modello + QStringLiteral("/etc/sidi.ini"), "[SIDI]\n"));
        QVERIFY(QFile::setPermissions(modello + QStringLiteral("/etc"), QFileDevice::Permissions::fromInt(0x7777)));
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("condiviso")).toLocal8Bit());
        QVERIFY(TQxMainDir::Modello().isEmpty());
        qunsetenv("XDG_DATA_DIRS");
    }
};

QTEST_GUILESS_MAIN(TestMainDir)
#include "test_maindir.moc"
