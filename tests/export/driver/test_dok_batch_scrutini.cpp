// Dok --batch for the year-end exports, as a script runs it: a real process on
// the year-end fixture database, its exit codes, stdout, stderr and files.
#include "../../CartellaPrivataDiProva.h"
#include "TZip.h"
#include "../BasiDiProva.h"
#include "DokInBatch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString attesi(const QString &caso)
{
    // If SIDILINK_SOURCE_DIR is unset, the path starts at "/tests", and every comparison against
    // it fails.
    return qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/export/scrutini/expected/")
           + caso + QLatin1Char('/');
}

// Kind 2 runs write this single file, and the tests compare it byte for byte.
const QString kNome = QStringLiteral("XXPS00000X201617VANORV20170604.TXT");

} // namespace

class TestDokBatchScrutini : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    QString m_tmp;
    QString m_mappa; // the religion answers of the fixture

    EsitoDok dok(const QStringList &opzioni)
    {
        return dokInBatch(opzioni, m_tmp, m_dir.filePath(QStringLiteral("main")));
    }

    // Kind 2 and site XXPS00000X are the defaults; senzaSessione passes a site without a session,
    // and esitiFinali and annullaSugliScarti pass kind 3.
    QStringList base(const QString &uscita, const QString &tipo = QStringLiteral("2"),
                     const QString &sede = QStringLiteral("XXPS00000X"))
    {
        return {"--batch", "--database", m_db, "--user", "SYSDBA", "--year", "2016/2017", "--kind", tipo,
                "--site", sede, "--output", uscita};
    }

    // WriteOnly truncates, so each call rewrites the file from scratch. The path is returned
    // whether or not the write succeeded.
    QString file(const QString &nome, const QByteArray &testo)
    {
        const QString path = m_dir.filePath(nome);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(testo);
        return path;
    }

    // Used only by tests run with m_tmp; cartellaDiLavoroPiantata checks its own shared folder
    // instead.
    QStringList fileDiLavoro() const { return QDir(cartellaPrivataDiProva(m_tmp) + QStringLiteral("/Flussi")).entryList(QDir::Files); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("scrutini.fdb"));
        m_tmp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        creaDatabaseDiProva(m_db, QStringLiteral("scrutini"));
        // The map holds a comment, a blank line and spaces around one "=", and finale succeeds
        // with it, so all three forms are accepted.
        m_mappa = file(QStringLiteral("religione.txt"),
                       "# voti di religione della scuola\n\nB - BUONO=Buono\nNA - NON SI AVVALE = Non si avvale\n");
    }

    // The final session, every class, the rejected pupils left out and logged.
    void finale()
    {
        // Fresh temporary folders keep each run's output and log apart and are removed when the
        // test ends.
        QTemporaryDir uscita, log;
        const EsitoDok e = dok(base(uscita.path()) + QStringList{"--religion-map", m_mappa, "--on-rejected", "continue",
                                                              "--log-dir", log.path(), "--school-type",
                                                              "SUPERIORE"});
        QCOMPARE(e.codice, 0);
        const QString atteso = QDir(uscita.path()).filePath(kNome);
        // stdout is the native-separator path of the written file followed by exactly one newline.
        QCOMPARE(e.out, QDir::toNativeSeparators(atteso) + '\n');
        QCOMPARE(leggi(atteso), leggi(attesi("finale") + kNome));
        // The log must match the fixture byte for byte, including the rejected pupils.
        QCOMPARE(leggi(QDir(log.path()).filePath("TevoExport.Log")), leggi(attesi("finale") + "TevoExport.Log"));
        QVERIFY(e.err.contains("Classi: 1, 2, 6, 7"));
        QVERIFY(e.err.contains("Riepilogo  Alunni esportati: 6"));
        QVERIFY(fileDiLavoro().isEmpty());
    }

    void sessioneEClassi()
    {
        QTemporaryDir uscita;
        // The classes are given out of order ("2,1"), and the result must equal the
        // deferred-session fixture.
        const EsitoDok e = dok(base(uscita.path())
                            + QStringList{"--session", "11", "--classes", "2,1", "--religion-map", m_mappa});
        QCOMPARE(e.codice, 0);
        QCOMPARE(leggi(QDir(uscita.path()).filePath(kNome)), leggi(attesi("differita") + kNome));
    }

    // Each row gives the invalid options and the valid choices that stderr must list, each on a
    // line indented by two spaces.
    void sceltaNonValida_data()
    {
        QTest::addColumn<QStringList>("opzioni");
        QTest::addColumn<QStringList>("elenco");
        // Session 12 is neither of the two sessions offered, 10 and 11.
        QTest::newRow("sessione") << QStringList{"--session", "12"}
                                  << QStringList{"--session 10: Scrutinio finale", "--session 11: Sessione differita"};
        // Class 1 is valid but 3 is not among 1, 2, 6 and 7, so one bad number in the list refuses
        // the whole choice.
        QTest::newRow("classe") << QStringList{"--classes", "1,3"}
                                << QStringList{"--classes 1: 3A - 3A LICEO", "--classes 2: 4B - 4B LICEO",
                                               "--classes 6: 2C - 2C LICEO", "--classes 7: 2D - 2D LICEO"};
    }
    void sceltaNonValida()
    {
        QFETCH(QStringList, opzioni);
        QFETCH(QStringList, elenco);
        QTemporaryDir uscita;
        const EsitoDok e = dok(base(uscita.path()) + opzioni);
        QCOMPARE(e.codice, 1);
        for (const QString &riga : elenco)
            QVERIFY2(e.err.contains("\n  " + riga + "\n") || e.err.contains("\n  " + riga), qPrintable(e.err));
        // A refused choice writes nothing at all into the output folder.
        QVERIFY(QDir(uscita.path()).isEmpty());
    }

    // A grade the map does not name is the dialog's cancel: its rows are left
    // out and the key is told.
    void votoReligioneMancante()
    {
        QTemporaryDir uscita;
        // This map names only "NA", so grade "B - BUONO" has no mapping.
        const QString mappa = file(QStringLiteral("solo-na.txt"), "NA - NON SI AVVALE=Non si avvale\n");
        const EsitoDok e = dok(base(uscita.path()) + QStringList{"--classes", "1", "--religion-map", mappa,
                                                              "--on-rejected", "continue"});
        QCOMPARE(e.codice, 0);
        // The run still exits with 0; the unmapped grade only drops its rows.
        QVERIFY2(e.err.contains("\"B - BUONO\" non è in --religion-map"), qPrintable(e.err));
        // Told once per grade, then not asked again; the end says how many rows
        // went (the grade stands on five rows of the class).
        QCOMPARE(int(e.err.count("Mappaggio interrotto")), 1);
        QCOMPARE(int(e.err.count("non è in --religion-map")), 1);
        QVERIFY2(e.err.contains("Righe di religione escluse: 5 (voto non associato)"), qPrintable(e.err));
        const QByteArray scritto = leggi(QDir(uscita.path()).filePath(kNome));
        // No religion row is written, while the rows of other subjects in the class stay.
        QVERIFY(!scritto.contains("|RELIGIONE|"));
        QVERIFY(scritto.contains("|1001|3|LI01|0|22|A001|1001|ITALIANO|SETTE|5||10|\r\n"));
    }

    void senzaSessione()
    {
        QTemporaryDir uscita;
        // XXPS00001X has no final session linked to a SIDI session, so the run ends with exit code
        // 2 and the message asks the user to check that.
        const EsitoDok e = dok(base(uscita.path(), "2", "XXPS00001X"));
        QCOMPARE(e.codice, 2);
        QVERIFY(e.err.contains("Controllare che la sessione finale, creata nell'anno scolastico e nella sede scelta, "
                               "abbia associata una sessione SIDI."));
        QVERIFY(e.out.isEmpty());
    }

    void rigaDiComandoNonValida_data()
    {
        QTest::addColumn<QStringList>("opzioni");
        // An empty motivo matches any stderr, so those rows check only the exit code and the usage
        // text.
        QTest::addColumn<QString>("motivo"); // what the message must say, when it matters
        // --session is refused with kind 3.
        QTest::newRow("sessione con kind 3") << QStringList{"--kind", "3", "--session", "10"} << "";
        QTest::newRow("sessione non numerica") << QStringList{"--session", "dieci"} << "";
        QTest::newRow("classi non numeriche") << QStringList{"--classes", "3A"} << "";
        QTest::newRow("mappa con una riga senza =") << QStringList{"--religion-map", "@malformata"} << "";
        QTest::newRow("mappa che non esiste") << QStringList{"--religion-map", "/non/esiste.txt"} << "";
        QTest::newRow("mappa con un voto che la finestra non offre")
            << QStringList{"--religion-map", "@votoIgnoto"} << "riga 3: voto di religione \"Benissimo\" non previsto";
        // A type the year-end run would refuse is never stored first.
        QTest::newRow("tipo elementare con kind 2")
            << QStringList{"--school-type", "ELEMENTARE"}
            << "Tipo scuola non valido per questa esportazione: \"ELEMENTARE\" (MEDIA o SUPERIORE)";
        // The lower-case type is shown upper-cased in the message, and MATERNA is refused for kind
        // 3 as ELEMENTARE is for kind 2.
        QTest::newRow("tipo materna con kind 3") << QStringList{"--kind", "3", "--school-type", "materna"}
                                                 << "\"MATERNA\" (MEDIA o SUPERIORE)";
        // An empty value after "=" is reported as grade "" on riga 1.
        QTest::newRow("mappa con un voto vuoto")
            << QStringList{"--religion-map", "@votoVuoto"} << "riga 1: voto di religione \"\" non previsto";
    }
    void rigaDiComandoNonValida()
    {
        QFETCH(QStringList, opzioni);
        QFETCH(QString, motivo);
        // The "@" names are replaced by map files rewritten on every row; the second line of the
        // malformed map has no "=".
        const QString malformata = file(QStringLiteral("malformata.txt"), "B - BUONO=Buono\nSOLO UNA CHIAVE\n");
        opzioni.replaceInStrings(QStringLiteral("@malformata"), malformata);
        opzioni.replaceInStrings(QStringLiteral("@votoIgnoto"),
                                 file(QStringLiteral("voto-ignoto.txt"), "B - BUONO=buono\n# commento\nO - OTTIMO=Benissimo\n"));
        opzioni.replaceInStrings(QStringLiteral("@votoVuoto"), file(QStringLiteral("voto-vuoto.txt"), "B - BUONO=\n"));
        QTemporaryDir uscita;
        QStringList argomenti = base(uscita.path());
        // A row starting with --kind replaces the kind value in base instead of adding a second
        // --kind; for example {"--kind","3","--session","10"} runs kind 3 with just "--session 10"
        // appended.
        if (opzioni.first() == QLatin1String("--kind")) {
            argomenti[argomenti.indexOf("--kind") + 1] = opzioni.at(1);
            opzioni = opzioni.mid(2);
        }
        const EsitoDok e = dok(argomenti + opzioni);
        // Exit code 64 together with the usage text is a command-line error, reported before any
        // export starts.
        QCOMPARE(e.codice, 64);
        QVERIFY(e.err.contains("Uso: Dok --batch"));
        QVERIFY2(e.err.contains(motivo), qPrintable(e.err));
    }

    // Kind 3: the stored booking code, the twin files in the archive.
    void esitiFinali()
    {
        QTemporaryDir uscita, log;
        const EsitoDok e = dok(base(uscita.path(), "3") + QStringList{"--on-rejected", "continue", "--log-dir", log.path()});
        QCOMPARE(e.codice, 0);
        // The pattern is anchored at the final newline, so stdout must end with the archive name,
        // a 12-digit stamp and exactly one newline.
        static const QRegularExpression nome(QStringLiteral("ESITI_FINALI_XXPS00000X_(\\d{12})\\.zip\n$"));
        const QRegularExpressionMatch m = nome.match(e.out);
        QVERIFY2(m.hasMatch(), qPrintable(e.out));
        const QString archivio = e.out.trimmed();
        // Both entry names are built from this root and the stamp captured from the archive name:
        // the "##" entry ends in ".dat" and the other in the record type.
        const QString radice = QStringLiteral("XXPS00000XABCDE1000201600EFNORV20120626") + m.captured(1);
        const QStringList voci{"##" + radice + ".dat", radice + "001TB_ALU_ESI_FIN.TXT"};
        QCOMPARE(TZip::Entries(archivio), voci);
        // The fixture is named with a fixed stamp; both entries must equal these same bytes.
        const QByteArray righe = leggi(attesi("esiti") + "XXPS00000XABCDE1000201600EFNORV20120626201706301200"
                                                         "001TB_ALU_ESI_FIN.TXT");
        for (const QString &v : voci)
            QCOMPARE(TZip::Read(archivio, v), righe);
        QCOMPARE(leggi(QDir(log.path()).filePath("TevoExport.Log")), leggi(attesi("esiti") + "TevoExport.Log"));
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // Cancelling on the rejected pupils ends by a rule, nothing written.
    void annullaSugliScarti()
    {
        QTemporaryDir uscita;
        // Kind 3 without --on-rejected stops at the rejected pupils with exit code 2 and leaves no
        // output file or working file.
        const EsitoDok e = dok(base(uscita.path(), "3"));
        QCOMPARE(e.codice, 2);
        QVERIFY(e.out.isEmpty());
        QVERIFY(QDir(uscita.path()).isEmpty());
        QVERIFY(fileDiLavoro().isEmpty());
    }

    // The working folder where another local user got first: a link to a
    // folder of theirs, a folder of their own under the user's name, or a link
    // planted as Flussi itself. The run goes on in a private folder, nothing
    // lands in theirs, and no working folder stays behind: neither Flussi nor
    // the fresh folder made because the usual name was taken.
    void cartellaDiLavoroPiantata_data()
    {
        // Shell command run as nobody inside the shared folder T.
        QTest::addColumn<QString>("attacco");   // run as nobody in the shared folder T
        // Shell command run as the current user.
        QTest::addColumn<QString>("mio");       // run as the user
        // Path under dove that must still be empty after the run.
        QTest::addColumn<QString>("esca");      // the folder that must stay empty
        // The usual private folder name; for uid 1000 it is "sidilink-1000".
        const QString nome = QStringLiteral("sidilink-%1").arg(::getuid());
        // The usual name is taken by a link into a world-writable folder owned by nobody.
        QTest::newRow("link a una cartella d'altri")
            << QStringLiteral("mkdir -m 0777 T/esca && ln -s esca T/%1").arg(nome) << QString()
            << QStringLiteral("T/esca");
        // Where the working folder used to be: a name anyone could take first.
        QTest::newRow("Flussi d'altri nella cartella temporanea")
            << QStringLiteral("touch T/Flussi && chmod 644 T/Flussi") << QString() << QStringLiteral("T/Flussi");
        // A world-writable folder owned by nobody holds the usual name.
        QTest::newRow("cartella d'altri") << QStringLiteral("mkdir -m 0777 T/%1").arg(nome) << QString()
                                          << QStringLiteral("T/") + nome;
        // The user's own 0700 folder holds Flussi as a link; from T/<name>, "../../esca" resolves
        // to dove/esca, the folder made by the first mkdir.
        QTest::newRow("Flussi come link")
            << QString() << QStringLiteral("mkdir -m 0700 T/%1 && mkdir esca && ln -s ../../esca T/%1/Flussi").arg(nome)
            << QStringLiteral("esca");
    }
    void cartellaDiLavoroPiantata()
    {
        QFETCH(QString, attacco);
        QFETCH(QString, mio);
        QFETCH(QString, esca);
        // Rows with a nobody command need root for setpriv; the remaining row runs as any user.
        if (!attacco.isEmpty() && ::getuid() != 0)
            QSKIP("serve root per far agire nobody con setpriv");
        QTemporaryDir dove;
        QVERIFY(dove.isValid());
        // The shared temporary folder: everyone may create names in it.
        QFile::setPermissions(dove.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        const QString condivisa = dove.filePath(QStringLiteral("T"));
        QVERIFY(QDir().mkpath(condivisa));
        // T is made world-writable with the sticky bit set, like a shared /tmp.
        QVERIFY(::chmod(QFile::encodeName(condivisa).constData(), 01777) == 0);
        // With an empty prefix /bin/sh is run directly; the command succeeds only on a normal exit
        // with code 0 within 30 seconds.
        const auto shell = [&dove](const QStringList &come, const QString &comando) {
            QProcess p;
            p.setWorkingDirectory(dove.path());
            const QStringList tutto = come + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), comando};
            p.start(tutto.first(), tutto.mid(1));
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        if (!attacco.isEmpty())
            QVERIFY(shell({QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups")},
                          attacco));
        if (!mio.isEmpty())
            QVERIFY(shell({}, mio));

        QTemporaryDir uscita;
        // The only run that passes condivisa, not m_tmp, as the temporary folder, so the program
        // has to work inside T.
        const EsitoDok e = dokInBatch(base(uscita.path()) + QStringList{"--religion-map", m_mappa, "--on-rejected",
                                                                        "continue", "--school-type", "SUPERIORE"},
                                      condivisa, m_dir.filePath(QStringLiteral("main")));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QVERIFY(QFileInfo::exists(QDir(uscita.path()).filePath(kNome)));
        // Nothing of the run reached the planted folder.
        QCOMPARE(QDir(dove.filePath(esca)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // Whichever private folder the run used, its Flussi is gone.
        for (const QString &cartella : QDir(condivisa).entryList({QStringLiteral("sidilink-*")}, QDir::Dirs)) {
            const QFileInfo info(QDir(condivisa).filePath(cartella));
            if (info.ownerId() != ::getuid() || info.isSymLink())
                continue;
            // The folder must give group and others no read or execute permission, and others no
            // write permission.
            QCOMPARE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOther
                                           | QFileDevice::ExeGroup | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            // exists() is false for a dangling link, so isSymLink is also checked, to catch a
            // Flussi link left behind.
            QVERIFY2(!QFileInfo(info.filePath() + QStringLiteral("/Flussi")).exists()
                         && !QFileInfo(info.filePath() + QStringLiteral("/Flussi")).isSymLink(),
                     qPrintable(info.filePath()));
        }
        // No "sidilink-<uid>-*" entry may remain, whether a folder or, through QDir::System, a
        // broken link.
        QCOMPARE(QDir(condivisa).entryList({QStringLiteral("sidilink-%1-*").arg(::getuid())},
                                           QDir::AllEntries | QDir::System | QDir::Hidden),
                 QStringList());
    }
};

// As in the kind 1 driver, the Q_OBJECT class needs the .moc include, and the slots run in
// declaration order.
QTEST_GUILESS_MAIN(TestDokBatchScrutini)
#include "test_dok_batch_scrutini.moc"
