// The Debian package as a school gets it: made by CPack from this build,
// unpacked into a scratch root, and its programs run from there.
#include "Programma.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root; // the scratch root the package is unpacked into
    QString m_deb;

    Esito comando(const QString &programma, const QStringList &argomenti, int ms = 180000)
    {
        QProcess p;
        p.start(programma, argomenti);
        return attendi(p, ms);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString build = QFileInfo(qEnvironmentVariable("SIDILINK_BIN_DIR")).absolutePath();
        const Esito pack = comando(QStringLiteral("cpack"),
                                   {"-G", "DEB", "--config", build + QStringLiteral("/CPackConfig.cmake"), "-B",
                                    m_dir.filePath(QStringLiteral("pkg"))});
        QVERIFY2(pack.codice == 0, qPrintable(pack.out + pack.err));
        const QStringList debs = QDir(m_dir.filePath(QStringLiteral("pkg"))).entryList({"sidilink_*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = m_dir.filePath(QStringLiteral("pkg/") + debs.first());
        m_root = m_dir.filePath(QStringLiteral("root"));
        const Esito x = comando(QStringLiteral("dpkg-deb"), {"-x", m_deb, m_root});
        QVERIFY2(x.codice == 0, qPrintable(x.err));
    }

    void layoutUnderOnePrefix_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"usr/bin/Dok", "usr/bin/schooldb", "usr/bin/sidisim",
                              "usr/share/applications/sidilink-dok.desktop", "usr/share/sidilink/etc/database.ini",
                              "usr/share/sidilink/etc/sidi.ini", "usr/share/sidilink/Doc/Tevo",
                              "usr/bin/YbAppDokSrv", "usr/bin/doksrv-call", "usr/bin/dokpacket",
                              "usr/share/applications/sidilink-doksrv.desktop",
                              "usr/share/sidilink/interfaces/DokSrv.IDokWS.xml",
                              "usr/bin/Zup", "usr/bin/dokestrai", "usr/bin/objreg",
                              "usr/share/applications/sidilink-zup.desktop",
                              "usr/lib/sidilink/plugins/DokEstraiAlu.so"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void layoutUnderOnePrefix()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo::exists(m_root + QLatin1Char('/') + file), qPrintable(file));
    }

    // What the programs load at run time is not seen by the library scan: the
    // package names it.
    void dependsOnWhatIsLoadedAtRunTime()
    {
        const Esito f = comando(QStringLiteral("dpkg-deb"), {"-f", m_deb, "Depends"});
        QCOMPARE(f.codice, 0);
        for (const char *p : {"libqt6sql6-ibase", "firebird3.0-server-core", "libqt6core6", "libzip4"})
            QVERIFY2(f.out.contains(QString::fromLatin1(p)), p);
    }

    void installedProgramsRun()
    {
        const QString bin = m_root + QStringLiteral("/usr/bin/");
        const Esito dok = comando(bin + QStringLiteral("Dok"), {"--help"});
        QCOMPARE(dok.codice, 0);
        QVERIFY2(dok.out.contains(QStringLiteral("Uso: Dok --batch")), qPrintable(dok.out));
        const Esito sdb = comando(bin + QStringLiteral("schooldb"), {"--help"});
        QCOMPARE(sdb.codice, 0);
        QVERIFY2(sdb.out.contains(QStringLiteral("create")), qPrintable(sdb.out));

        // And the real work, with the installed programs only.
        const QString db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        const Esito demo = comando(bin + QStringLiteral("schooldb"), {"demo", db, "--pupils", "40"});
        QVERIFY2(demo.codice == 0, qPrintable(demo.err));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), m_root + QStringLiteral("/usr/share/sidilink"));
        p.setProcessEnvironment(env);
        p.start(bin + QStringLiteral("Dok"), {"--batch", "--database", db, "--user", "SYSDBA", "--year", "2016/2017",
                                              "--kind", "0", "--site", "XXIC00000X", "--output",
                                              m_dir.filePath(QStringLiteral("out")), "--on-rejected", "continue"});
        const Esito e = attendi(p);
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY(QFileInfo::exists(e.out.trimmed()));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
