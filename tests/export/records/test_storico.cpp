/*
 * Checks TDokStorico, which keeps a copy of each sent archive plus a history line per send, and
 * reads how many copies to keep from a settings file. initTestCase points the main folder and
 * XDG_CONFIG_HOME into one temporary folder, so copies, history and settings all stay there for
 * both slots. recordedAndRotated registers six archives, then checks copies, modes, rotation and
 * the fields read back. conserva writes Dok.ini in several forms and checks the count returned.
 */
#include "TDokStorico.h"
#include "TQxParam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

void scrivi(const QString &path, const QByteArray &dati)
{
    QFile f(path);
    // On failure QVERIFY returns from this void helper, so the write is skipped.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

int modo(const QString &path)
{
    struct stat st;
    // Returns -1 when stat fails, so a missing path never matches an expected mode.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

TDokStorico::Voce voce(const QString &Anno, int Minuto)
{
    TDokStorico::Voce v;
    // Minuto gives each entry its own time on the same morning, and a later minute marks a newer
    // send.
    v.Quando = QDateTime(QDate(2016, 10, 1), QTime(9, Minuto));
    v.Tipo = 0;
    v.CodMecc = QStringLiteral("XXIC00000X");
    v.Sede = QStringLiteral("IC ROMA\tVIA\nROMA"); // a tab or a line end never splits the line
    v.AnnoScolastico = Anno;
    v.CodPrenotazione = QStringLiteral("PREN1");
    v.Conteggi = QStringLiteral("001TB_USR_USER=1/1/0;002TB_ALU_ALUNNI=3/2/1");
    return v;
}

} // namespace

class TestStorico : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordedAndRotated();
    void conserva_data();
    void conserva();

private:
    QTemporaryDir m_dir;
};

void TestStorico::initTestCase()
{
    QDir().mkpath(m_dir.filePath("main"));
    // Set before any slot runs, so copies and history go under main and Dok.ini is read from
    // config/SidiLink.
    TQxParam::SetMainDir(m_dir.filePath("main"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
}

void TestStorico::recordedAndRotated()
{
    // Five sends of one site, kind and year, and one of another year, keeping 3.
    QStringList copie;
    for (int i = 0; i < 5; ++i) {
        const QString archivio = m_dir.filePath(QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_%1.zip").arg(i));
        scrivi(archivio, QByteArray("archivio ") + QByteArray::number(i));
        // Registra returns the path of the copy it made. With 3 kept, sends 0 and 1 lose their
        // copies by the fifth send.
        copie << TDokStorico::Registra(archivio, voce("2016/2017", i), 3);
        // Each copy must be readable and writable by the user alone.
        QCOMPARE(modo(copie.last()), 0600);
    }
    const QString altro = m_dir.filePath("NUOVOAVVIOSCUOLA_XXIC00000X_altro.zip");
    scrivi(altro, "altro anno");
    const QString copiaAltro = TDokStorico::Registra(altro, voce("2015/2016", 10), 3);

    // The history folder, the per-school folder and storico.txt are all restricted to the user.
    QCOMPARE(modo(TDokStorico::Cartella()), 0700);
    QCOMPARE(modo(TDokStorico::Cartella() + "XXIC00000X"), 0700);
    QCOMPARE(modo(TDokStorico::Cartella() + "storico.txt"), 0600);
    // The two oldest copies went, their lines stayed; the other year is untouched.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(QFile::exists(copie[i]), i >= 2);
    QVERIFY(QFile::exists(copiaAltro));
    // Tutte counts every history line, rotated ones included: 5 + 1.
    QCOMPARE(TDokStorico::Tutte().size(), 6);

    const QList<TDokStorico::Voce> elenco = TDokStorico::Elenco("XXIC00000X", 0, "2016/2017");
    QCOMPARE(elenco.size(), 5);
    // Elenco lists the newest send first, so minute 4 leads and the rotated send 0 comes last.
    QCOMPARE(elenco.first().Archivio, QStringLiteral("NUOVOAVVIOSCUOLA_XXIC00000X_4.zip"));
    QCOMPARE(elenco.first().Copia, copie[4]);
    QCOMPARE(elenco.last().Copia, QString()); // rotated out
    // Tab and line end come back as blanks.
    QCOMPARE(elenco.first().Sede, QStringLiteral("IC ROMA VIA ROMA"));
    QCOMPARE(elenco.first().Conteggi, voce("", 0).Conteggi);
    QCOMPARE(elenco.first().CodPrenotazione, QStringLiteral("PREN1"));
    QCOMPARE(elenco.first().Quando, voce("", 4).Quando);
    // Sha256 must equal the hex SHA-256 of the archive's bytes.
    QCOMPARE(elenco.first().Sha256,
             QString::fromLatin1(QCryptographicHash::hash("archivio 4", QCryptographicHash::Sha256).toHex()));
    QCOMPARE(elenco.first().Versione, QStringLiteral(SIDILINK_VERSION));
    QVERIFY(!elenco.first().Utente.isEmpty());
    QFile c(copie[4]);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("archivio 4"));

    // Ultimo gives the newest copy for a school, kind and year, or empty text when no send
    // matches.
    QCOMPARE(TDokStorico::Ultimo("XXIC00000X", 0, "2016/2017"), copie[4]);
    QCOMPARE(TDokStorico::Ultimo("XXIC00000X", 0, "2015/2016"), copiaAltro);
    QCOMPARE(TDokStorico::Ultimo("XXIC00000X", 1, "2016/2017"), QString());
    // Given only the school code, Elenco covers every year and kind.
    QCOMPARE(TDokStorico::Elenco("XXIC00000X").size(), 6);
    QCOMPARE(TDokStorico::Elenco("XXMM00000X").size(), 0);
}

void TestStorico::conserva_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("atteso");
    // With no file, zero, non-numeric text or a file others may write, Conserva falls back to 10.
    QTest::newRow("no file") << QByteArray() << 0 << 10;
    QTest::newRow("set") << QByteArray("[Storico]\nConserva=4\n") << 0600 << 4;
    QTest::newRow("not a number") << QByteArray("[Storico]\nConserva=tanti\n") << 0600 << 10;
    QTest::newRow("zero") << QByteArray("[Storico]\nConserva=0\n") << 0600 << 10;
    QTest::newRow("others may write it") << QByteArray("[Storico]\nConserva=4\n") << 0666 << 10;
}

void TestStorico::conserva()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, modo);
    QFETCH(int, atteso);
    const QString file = m_dir.filePath("config/SidiLink/Dok.ini");
    // Removed first so that each row starts without a file.
    QFile::remove(file);
    if (!ini.isEmpty()) {
        QDir().mkpath(m_dir.filePath("config/SidiLink"));
        scrivi(file, ini);
        // The mode is set after writing, so only the row's bits decide whether the value is used.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(modo)) == 0);
    }
    QCOMPARE(TDokStorico::Conserva(), atteso);
}

QTEST_GUILESS_MAIN(TestStorico)
#include "test_storico.moc"
