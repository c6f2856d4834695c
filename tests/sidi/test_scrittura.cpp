// The one writer of the programs: what it refuses to replace, what a failed
// write leaves behind (nothing but the old file), and the mode of what it writes.
#include "../BersagliDiProva.h"

#include <CartellaPrivata.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool scrivi(const QString &file, const QByteArray &dati)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

int modo(const QString &file)
{
    return int(impronta(file).modo & 07777);
}

} // namespace

class TestScrittura : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tenuti;

private slots:
    void bersaglioRifiutato_data()
    {
        QTest::addColumn<QString>("bersaglio");
        for (const QString &b : kBersagli)
            QTest::newRow(qPrintable(b)) << b;
        QTest::newRow("link che non porta a nulla") << "link-vuoto";
        QTest::newRow("il database aperto, con un altro nome") << "database";
    }
    void bersaglioRifiutato()
    {
        QFETCH(QString, bersaglio);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("uscita"));
        const QString altro = dir.filePath(QStringLiteral("altro"));
        QVERIFY(scrivi(altro, "di un altro"));
        const QByteArray f = QFile::encodeName(file);
        if (bersaglio == QLatin1String("link-vuoto")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nessuno")), file));
        } else if (bersaglio != QLatin1String("database")) {
            QString motivo;
            if (!piantaBersaglio(file, bersaglio, altro, &motivo)) {
                QVERIFY2(!motivo.isEmpty(), qPrintable(file));
                QSKIP(qPrintable(motivo));
            }
        } else {
            // Kept until the end of the process: its inode is never another file's.
            const QString database = m_tenuti.filePath(QStringLiteral("scuola.fdb"));
            QVERIFY(QFile::copy(altro, database));
            QVERIFY(::link(QFile::encodeName(database).constData(), f.constData()) == 0);
            sidi::ProteggiFile(database);
        }
        const Impronta prima = impronta(file);
        QVERIFY(prima.esiste);
        const QStringList primaVoci = voci(dir.path());

        QVERIFY(!sidi::DestinazioneRifiutata(file).isEmpty());
        QString errore;
        QVERIFY(!sidi::ScriviFilePrivato(file, "dati degli alunni", &errore));
        QVERIFY2(errore.startsWith(QStringLiteral("Impossibile scrivere il file ") + file + QStringLiteral(": ")),
                 qPrintable(errore));
        sidi::FileDiLog log;
        QVERIFY(!log.Apri(file, false));

        QVERIFY(impronta(file) == prima);
        QCOMPARE(leggi(altro), QByteArray("di un altro"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nessuno"))));
        QCOMPARE(voci(dir.path()), primaVoci);
    }

    // Whatever the umask and whatever mode the old file had.
    void soloDellUtente_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("esisteva");
        QTest::newRow("umask 0, file nuovo") << 0 << false;
        QTest::newRow("umask 022, file 0644 sostituito") << 022 << true;
        QTest::newRow("umask 0777, file nuovo") << 0777 << false;
    }
    void soloDellUtente()
    {
        QFETCH(int, umask);
        QFETCH(bool, esisteva);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("alunni.TXT"));
        if (esisteva) {
            QVERIFY(scrivi(file, "vecchio"));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        }
        const mode_t prima = ::umask(mode_t(umask));
        const auto ripristina = qScopeGuard([prima] { ::umask(prima); });
        QString errore;
        QVERIFY2(sidi::ScriviFilePrivato(file, "ROSSI|MARIO|\r\n", &errore), qPrintable(errore));
        QCOMPARE(leggi(file), QByteArray("ROSSI|MARIO|\r\n"));
        QCOMPARE(modo(file), 0600);
        QCOMPARE(voci(dir.path()), QStringList{QStringLiteral("alunni.TXT")});
    }

    // A full disk as a size limit shows it: the write fails with EFBIG.
    void discoPieno()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("report.json"));
        QVERIFY(scrivi(file, "vecchio report"));
        rlimit vecchio;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &vecchio) == 0);
        const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{4096, vecchio.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limite) == 0);
        QString errore;
        const bool scritto = sidi::ScriviFilePrivato(file, QByteArray(100000, 'x'), &errore);
        ::setrlimit(RLIMIT_FSIZE, &vecchio);
        std::signal(SIGXFSZ, segnale);
        QVERIFY(!scritto);
        QCOMPARE(errore, QStringLiteral("Impossibile scrivere il file %1: Spazio su disco esaurito").arg(file));
        QCOMPARE(leggi(file), QByteArray("vecchio report"));
        QCOMPARE(voci(dir.path()), QStringList{QStringLiteral("report.json")});
    }

    void cartellaPropria_data()
    {
        QTest::addColumn<QString>("stato");
        QTest::addColumn<bool>("usata");
        QTest::newRow("non c'è: fatta 0700 con le cartelle sopra") << "manca" << true;
        QTest::newRow("dell'utente, 0755") << "0755" << true;
        QTest::newRow("scrivibile da tutti") << "0777" << false;
        QTest::newRow("scrivibile dal gruppo") << "0770" << false;
        QTest::newRow("un collegamento a una cartella") << "link" << false;
        QTest::newRow("di un altro utente") << "altri" << false;
    }
    void cartellaPropria()
    {
        QFETCH(QString, stato);
        QFETCH(bool, usata);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cartella = dir.filePath(QStringLiteral("usr/Tevo/SogeiCert"));
        const QString esca = dir.filePath(QStringLiteral("esca"));
        if (stato == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(esca));
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/Tevo"))));
            QVERIFY(QFile::link(esca, cartella));
        } else if (stato != QLatin1String("manca")) {
            QVERIFY(QDir().mkpath(cartella));
            if (stato == QLatin1String("altri")) {
                if (::getuid() != 0)
                    QSKIP("serve root per dare la cartella a un altro utente");
                QVERIFY(::chown(QFile::encodeName(cartella).constData(), 65534, 65534) == 0);
            } else {
                QVERIFY(::chmod(QFile::encodeName(cartella).constData(), mode_t(stato.toInt(nullptr, 8))) == 0);
            }
        }
        QString errore;
        QCOMPARE(sidi::CartellaPropria(cartella, &errore), usata);
        if (!usata) {
            QVERIFY2(errore.contains(cartella), qPrintable(errore));
            QVERIFY(voci(esca).isEmpty());
            return;
        }
        QVERIFY(errore.isEmpty());
        if (stato == QLatin1String("manca"))
            for (const QString &c : {QStringLiteral("usr"), QStringLiteral("usr/Tevo"), QStringLiteral("usr/Tevo/SogeiCert")})
                QCOMPARE(modo(dir.filePath(c)), 0700);
    }

    // The gateway's logs grow while a call runs: appended, never through a link.
    void logAggiunto()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("YbAppDokSrv.log"));
        QVERIFY(scrivi(file, "prima\n"));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        sidi::FileDiLog log;
        QVERIFY(log.Apri(file, false));
        QVERIFY(log.Aggiungi("dopo\n"));
        QCOMPARE(leggi(file), QByteArray("prima\ndopo\n"));
        QCOMPARE(modo(file), 0600);
        QVERIFY(log.Apri(file, true));
        QVERIFY(log.Aggiungi("nuovo\n"));
        log.Chiudi();
        QCOMPARE(leggi(file), QByteArray("nuovo\n"));
    }
};

QTEST_GUILESS_MAIN(TestScrittura)
#include "test_scrittura.moc"
