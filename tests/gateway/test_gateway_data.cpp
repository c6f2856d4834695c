// The gateway's dataset layouts, the date conversions and the JSON form of a
// data packet.
#include "DokPacketJson.h"
#include "TNefDati.h"

#include <Table.h>

#include <QTest>

#include <exception>

// QtTest data-driven fixture: each slot ending in _data fills a table of rows, and the slot of the
// same name without the suffix runs once per row, reading it through QFETCH.
class TestGatewayData : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void unknownOperation_data();
    void unknownOperation();
    void strToDate_data();
    void strToDate();
    void dateToStr();
    void jsonRoundTrip();
    void jsonRefused_data();
    void jsonRefused();
    void cborRefused();
};

void TestGatewayData::layouts_data()
{
    // Columns are the operation code, the expected field count and the name of the last field; -1
    // and -2 are not operation codes but pick the two layouts that layouts() builds with other
    // factory functions.
    QTest::addColumn<int>("oper");
    QTest::addColumn<int>("colonne");
    QTest::addColumn<QString>("ultima");
    QTest::newRow("1 modalità") << 1 << 7 << "gestioneTrasmissione";
    QTest::newRow("2 indirizzo") << 2 << 8 << "IndirizzoSIDI";
    QTest::newRow("4 sede") << 4 << 12 << "Telefono";
    QTest::newRow("5 solo testata") << 5 << 2 << "codiceDeboleScuola";
    QTest::newRow("6 classe") << 6 << 8 << "TempoScuola";
    QTest::newRow("9 alunno") << 9 << 30 << "CodPianoStudio";
    QTest::newRow("11 pluriclasse") << 11 << 8 << "Sezione";
    QTest::newRow("12 solo testata") << 12 << 2 << "codiceDeboleScuola";
    QTest::newRow("13 sede") << 13 << 12 << "Telefono";
    QTest::newRow("anagrafe alunni") << -1 << 27 << "CodiceIndirizzoSidi";
    QTest::newRow("messaggi") << -2 << 4 << "descr";
}

void TestGatewayData::layouts()
{
    QFETCH(int, oper);
    QFETCH(int, colonne);
    QFETCH(QString, ultima);
    // -1 picks the pupil registry layout and -2 the message table; every other value goes through
    // CreateOutput, so the codes in the data rows must be ones CreateOutput accepts.
    const dataset::Table t = oper == -1   ? TNefDati::InitOutputAnagrafeAlunni()
                             : oper == -2 ? TNefDati::CreateMessaggi()
                                          : TNefDati::CreateOutput(oper);
    QCOMPARE(t.fieldCount(), colonne);
    // Field indices are zero-based, so colonne - 1 is the last field; e.g. operation 9 has 30
    // fields, so field 29 must be named CodPianoStudio.
    QCOMPARE(t.field(colonne - 1).name, ultima);
    QCOMPARE(t.recordCount(), 0);
    // Only the real operation layouts are checked for the two leading key fields: a 4-character
    // school year and a 10-character school code.
    if (oper >= 1) {
        QCOMPARE(t.field(0).name, QStringLiteral("annoScolastico"));
        QCOMPARE(t.field(0).size, 4);
        QCOMPARE(t.field(1).name, QStringLiteral("codiceDeboleScuola"));
        QCOMPARE(t.field(1).size, 10);
    }
}

void TestGatewayData::unknownOperation_data()
{
    QTest::addColumn<int>("oper");
    // CreateOutput must throw for each of these codes rather than return an empty table.
    QTest::newRow("0") << 0;
    QTest::newRow("14") << 14;
    QTest::newRow("100") << 100;
}

void TestGatewayData::unknownOperation()
{
    QFETCH(int, oper);
    try {
        TNefDati::CreateOutput(oper);
        // Reached only if no exception was thrown, which fails the row.
        QFAIL("nessun errore");
    } catch (const std::exception &e) {
        // The message is compared exactly, so any change to the text thrown by CreateOutput must
        // be made here too.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Operazione sconusciuta"));
    }
}

void TestGatewayData::strToDate_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QDate>("data");
    // dd/mm/yyyy and yyyymmdd are accepted; the third row shows that other separators pass as
    // well, while the dashed yyyy-mm-dd form is refused.
    QTest::newRow("gg/mm/aaaa") << "25/12/2020" << QDate(2020, 12, 25);
    QTest::newRow("aaaammgg") << "20201225" << QDate(2020, 12, 25);
    QTest::newRow("altri separatori") << "25.12.2020" << QDate(2020, 12, 25);
    QTest::newRow("aaaa-mm-gg") << "2020-12-25" << QDate();
    QTest::newRow("vuoto") << "" << QDate();
    // Impossible dates such as 31 February and 00000000 are refused, while 29 February 2020 passes
    // as a leap day; letters and a ninth digit are refused too.
    QTest::newRow("31 febbraio") << "31/02/2021" << QDate();
    QTest::newRow("29 febbraio bisestile") << "20200229" << QDate(2020, 2, 29);
    QTest::newRow("zeri") << "00000000" << QDate();
    QTest::newRow("lettere") << "2020AB25" << QDate();
    QTest::newRow("9 caratteri") << "202012251" << QDate();
}

void TestGatewayData::strToDate()
{
    QFETCH(QString, testo);
    QFETCH(QDate, data);
    const QVariant v = TNefDati::StrToDate(testo);
    // An invalid expected date means StrToDate must return an empty QVariant, not a valid QVariant
    // holding a null QDate.
    if (data.isValid())
        QCOMPARE(v.toDate(), data);
    else
        QVERIFY(!v.isValid());
}

void TestGatewayData::dateToStr()
{
    // DateToStr writes yyyymmdd with zero-padded month and day, and returns an empty string both
    // for a null QDate and for an empty QVariant.
    QCOMPARE(TNefDati::DateToStr(QDate(2021, 3, 5)), QStringLiteral("20210305"));
    QCOMPARE(TNefDati::DateToStr(QDate()), QString());
    QCOMPARE(TNefDati::DateToStr(QVariant()), QString());
}

void TestGatewayData::jsonRoundTrip()
{
    // One column of each supported type; the string column carries its size. Rows hold ordinary
    // values, all nulls, and edge values: an empty string, the smallest signed 32-bit integer and
    // the first day of year 1.
    const QByteArray json = R"({"columns":[{"name":"annoScolastico","type":"string","size":4},
        {"name":"n","type":"integer"},{"name":"d","type":"date","size":0},{"name":"b","type":"boolean"}],
        "rows":[["2021",7,"2021-09-01",true],[null,null,null,null],["",-2147483648,"0001-01-01",false]]})";
    const QByteArray cbor = DokPacketJson::ToCbor(json);
    // Table::fromPacket reads the CBOR made by ToCbor; records are 1-based, so recordAt(1) is the
    // first JSON row.
    const dataset::Table t = dataset::Table::fromPacket(cbor);
    QCOMPARE(t.recordCount(), 3);
    // Dates travel as yyyy-mm-dd text in JSON and come back as a QDate.
    QCOMPARE(t.recordAt(1).value(2).toDate(), QDate(2021, 9, 1));
    QVERIFY(t.recordAt(2).isNull(0));
    QVERIFY(!t.recordAt(3).isNull(0));  // an empty text is not Null
    // Converting the CBOR back to JSON and again to CBOR must give the same bytes.
    QCOMPARE(DokPacketJson::ToCbor(DokPacketJson::ToJson(cbor)), cbor);
}

void TestGatewayData::jsonRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("parola");
    // Each row pairs an invalid packet with a word the error text must contain; only a substring
    // is checked, so the rest of the message may change.
    QTest::newRow("non JSON") << QByteArray("{colonne") << "JSON del pacchetto non valido";
    QTest::newRow("senza columns") << QByteArray(R"({"rows":[]})") << "columns";
    QTest::newRow("tipo ignoto") << QByteArray(R"({"columns":[{"name":"a","type":"float"}],"rows":[]})") << "float";
    QTest::newRow("testo senza size") << QByteArray(R"({"columns":[{"name":"a","type":"string"}],"rows":[]})") << "size";
    QTest::newRow("testo troppo lungo") << QByteArray(R"({"columns":[{"name":"a","type":"string","size":2}],"rows":[["abc"]]})") << "più lungo";
    QTest::newRow("intero come testo") << QByteArray(R"({"columns":[{"name":"a","type":"integer"}],"rows":[["12"]]})") << "intero";
    // 2147483648 is one past the largest signed 32-bit integer, so integer columns are limited to
    // 32 bits; a quoted number is refused as well.
    QTest::newRow("intero oltre 32 bit") << QByteArray(R"({"columns":[{"name":"a","type":"integer"}],"rows":[[2147483648]]})") << "intero";
    QTest::newRow("data italiana") << QByteArray(R"({"columns":[{"name":"a","type":"date"}],"rows":[["25/12/2020"]]})") << "data";
    // One value for two columns; the message must name it as riga 1, the only row.
    QTest::newRow("riga corta") << QByteArray(R"({"columns":[{"name":"a","type":"boolean"},{"name":"b","type":"boolean"}],"rows":[[true]]})") << "riga 1";
    // a and A count as the same name, so column names are compared without regard to case.
    QTest::newRow("colonna ripetuta") << QByteArray(R"({"columns":[{"name":"a","type":"boolean"},{"name":"A","type":"boolean"}],"rows":[]})") << "ripetuta";
}

void TestGatewayData::jsonRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, parola);
    try {
        DokPacketJson::ToCbor(json);
        QFAIL("accettato");
    } catch (const std::exception &e) {
        // The thrown message is passed to QVERIFY2, so a failing row shows what was actually
        // thrown.
        QVERIFY2(QString::fromUtf8(e.what()).contains(parola), e.what());
    }
}

void TestGatewayData::cborRefused()
{
    try {
        // ToJson must refuse this two-byte input, throwing an error whose message starts with the
        // stated prefix.
        DokPacketJson::ToJson(QByteArray("\xa2\x67", 2));
        QFAIL("accettato");
    } catch (const std::exception &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Pacchetto dati non valido")), e.what());
    }
}

// QTEST_GUILESS_MAIN builds a main that runs the slots under a QCoreApplication; the moc include
// is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_GUILESS_MAIN(TestGatewayData)
#include "test_gateway_data.moc"
