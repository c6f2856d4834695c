#include <TQxWin1252.h>

#include <QTest>

class TestWin1252 : public QObject
{
    Q_OBJECT

private slots:
    void adatta_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("atteso");
        // Letters outside the code page lose their accent.
        QTest::newRow("rumeno") << QStringLiteral("ȘTEFĂNESCU Țurcanu") << QStringLiteral("STEFANESCU Turcanu");
        QTest::newRow("ungherese") << QStringLiteral("Szőke Ődön Űr") << QStringLiteral("Szoke Odön Ur");
        QTest::newRow("ceco") << QStringLiteral("Dvořák Čapek") << QStringLiteral("Dvorák Capek");
        // What the code page holds stays, its extra letters above 0x80 too.
        QTest::newRow("italiano e francese") << QStringLiteral("D'ANGELO Niccolò Françoise Müller")
                                           << QStringLiteral("D'ANGELO Niccolò Françoise Müller");
        QTest::newRow("lettere di Windows-1252") << QStringLiteral("Šimon Žofia Œuvre €")
                                                 << QStringLiteral("Šimon Žofia Œuvre €");
        // No base letter in the code page: one "?" for each character.
        QTest::newRow("senza decomposizione") << QStringLiteral("Łukasz Đorđe") << QStringLiteral("?ukasz ?or?e");
        QTest::newRow("altro alfabeto") << QStringLiteral("Ωμέγα") << QStringLiteral("?????");
        QTest::newRow("fuori dal piano di base") << QStringLiteral("A\U0001F600B") << QStringLiteral("A?B");
        QTest::newRow("vuoto") << QString() << QString();
    }

    void adatta()
    {
        QFETCH(QString, testo);
        QFETCH(QString, atteso);
        QCOMPARE(TQxWin1252::Adatta(testo), atteso);
        // The result is always representable, and adapting it again changes nothing.
        for (const uint c : atteso.toUcs4())
            QVERIFY(TQxWin1252::Rappresentabile(c));
        QCOMPARE(TQxWin1252::Adatta(atteso), atteso);
    }

    void nonRappresentabili()
    {
        // The five holes of the code page's 0x80-0x9F block and C1 controls.
        for (const char32_t c : {char32_t(0x81), char32_t(0x8D), char32_t(0x9D), char32_t(0x0218), char32_t(0x0151)})
            QVERIFY2(!TQxWin1252::Rappresentabile(c), qPrintable(QString::number(uint(c), 16)));
    }
};

QTEST_APPLESS_MAIN(TestWin1252)
#include "test_win1252.moc"
