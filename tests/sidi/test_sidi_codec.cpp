// The message layer on its own: Base64, encoding and decoding of the declared
// types, faults, hostile input, the extra header lines and the configuration.
#include "ErrorOf.h"
#include "TestTypes.h"

#include <Base64.h>
#include <HttpTransport.h>
#include <SidiConfig.h>
#include <SoapDecoder.h>
#include <SoapEncoder.h>
#include <SoapError.h>
#include <TDokRIOPrenota.h>

#include <QTemporaryDir>
#include <QTest>

using namespace sidi;
using namespace testtypes;

// Exercises the message layer through its public entry points, with each test building its input
// and checking the output directly. SoapEncoder builds requests, responses and faults from Value
// trees typed by the declared operations. SoapDecoder reads them back either through a parsed tree
// (result, parameters, isFault) or in one pass (readResult), and many tests require the two
// readers to agree. Failures are caught as SoapError and compared by kind; the macro registers
// that kind so it can serve as a data column. The HttpTransport extra header and the current
// SidiConfig are process-wide, so the tests that change them set them back to empty or default
// before returning.
Q_DECLARE_METATYPE(sidi::SoapError::Kind)

namespace {

// Target namespace of the utility port. The encoder places the call element in it, and for this
// port the RPC part types too, as headerTakesNamespaceOfCalledPort checks.
const QString kNs = QStringLiteral("http://sidi.test/UtilitySidiWSTrs/");

// Wraps a body fragment in a SOAP 1.1 envelope whose root declares x as the schema-instance prefix
// and enc as the SOAP encoding prefix, so fragments can use x:type, enc:arrayType and enc:root.
// extraNs is spliced into the root tag. An empty body yields an empty soapenv:Body, which
// hostileInput expects to be rejected as NotSoap.
QByteArray envelope(const QByteArray &body, const QByteArray &extraNs = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:x=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" " + extraNs + ">"
           "<soapenv:Body>" + body + "</soapenv:Body></soapenv:Envelope>";
}

// Builds one MessaggioBean object; set returns the value itself, so the three properties chain.
Value messaggio(const char *area, const char *codice, const char *descr)
{
    Value m = Value::object(MessaggioBean());
    m.set(u"area", area).set(u"codice", codice).set(u"descr", descr);
    return m;
}

// The answer most tests expect: a derived type with one message and no error.
Value expectedEsito()
{
    // listaErrori is set to an empty array rather than left unset, so the encoder writes it as an
    // array of zero items, which rpcRequestShape checks as MessaggioBean[0].
    Value messages = Value::array(ArrayOfMessaggioBean());
    messages.append(messaggio("A6", "100", "Scuola in gestione SIDI"));
    Value esito = Value::object(ModOpeScuolaEsito());
    // esito is an int and gestioneSidi a bool. The hand-written answers in answersDecodeAlike
    // carry them as plain text, so matching this value relies on the decoder converting each
    // property by its declared type.
    esito.set(u"esito", 1)
        .set(u"listaErrori", Value::array(ArrayOfMessaggioBean()))
        .set(u"listaMessaggi", messages)
        .set(u"annoScolastico", "2016")
        .set(u"codiceDeboleScuola", "RMIC81200X")
        .set(u"gestioneSidi", true);
    return esito;
}

} // namespace

// Qt Test fixture: each private slot is a test, and a slot named X_data supplies the rows that
// slot X reads through QFETCH.
class TestSidiCodec : public QObject
{
    Q_OBJECT

private slots:
    void base64_data();
    void base64();
    void base64WithoutLineBreaks();

    void rpcRoundTrip();
    void rpcRequestShape();
    void answersDecodeAlike_data();
    void answersDecodeAlike();
    void encodedArrayItemsTakenAsRead();
    void headerTakesNamespaceOfCalledPort();
    void documentLiteral();
    void documentLiteralAnswer();
    void serverReadsParameters();

    void referenceToEnclosingElementEnds();
    void faultBecomesError();
    void hostileInput_data();
    void hostileInput();

    void extraHeaderLines_data();
    void extraHeaderLines();
    void headerAddKeepsExisting();

    void configSearch();
    void configFile();
    void configArguments_data();
    void configArguments();
    void clientStartsOnProductionAddress();
};

void TestSidiCodec::base64_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    // 57 input bytes are exactly 19 groups of three, so they encode to one full line of 19 × 4 =
    // 76 characters; the rows below build their expectations from it.
    const QString line76 = QString::fromLatin1(QByteArray(57, 'a').toBase64());
    // As the expected values show, CR LF follows each full 76-character line, including the last
    // one when the input is a multiple of 57 bytes, while a short remainder follows with no break;
    // empty input gives an empty string.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("one byte, padded") << QByteArray("a") << QStringLiteral("YQ==");
    QTest::newRow("credentials") << QByteArray("utente:segreta") << QStringLiteral("dXPdwbXlRoBfJ7ShrLJ=");
    QTest::newRow("57 bytes: one full line and its CR LF")
        << QByteArray(57, 'a') << line76 + QStringLiteral("\r\n");
    // Of 58 bytes, 57 fill the first line and the one left over becomes a padded four-character
    // group after the CR LF.
    QTest::newRow("58 bytes: full line, CR LF, 4 more")
        << QByteArray(58, 'a') << line76 + QStringLiteral("\r\nYQ==");
    QTest::newRow("114 bytes: two full lines")
        << QByteArray(114, 'a') << line76 + QStringLiteral("\r\n") + line76 + QStringLiteral("\r\n");
}

void TestSidiCodec::base64()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(Base64Encode(input), expected);
}

void TestSidiCodec::base64WithoutLineBreaks()
{
    // Without breaks, 58 bytes round up to 20 groups of three, so 20 × 4 = 80 characters, the last
    // group padded.
    const QString text = Base64EncodeNoLineBreaks(QByteArray(58, 'a'));
    QCOMPARE(text.size(), 80);
    QVERIFY(!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')));
    // A single byte still yields a full group with two padding characters.
    QCOMPARE(Base64EncodeNoLineBreaks(":"), QStringLiteral("Og=="));
    // UTF-8 bytes in, as the gateway encodes a name with accents.
    QCOMPARE(Base64EncodeNoLineBreaks(QStringLiteral("è").toUtf8()), QStringLiteral("w6g="));
}

void TestSidiCodec::rpcRoundTrip()
{
    // A server answer built by the encoder reads back as the same value,
    // inline and in multi-reference form.
    const Value esito = expectedEsito();
    // multiRef switches between values written inline and values written once as separate elements
    // with an id, reached through href; only the second form may contain href.
    for (bool multiRef : {false, true}) {
        const QByteArray bytes =
            SoapEncoder::response(leggiModalitaOperativaScuola(), kNs, esito, multiRef);
        QCOMPARE(bytes.contains("href=\"#"), multiRef);
        SoapDecoder decoder(bytes);
        // Both forms must decode through the tree reader to the very value that was encoded.
        QCOMPARE(decoder.result(leggiModalitaOperativaScuola()), esito);
    }
}

void TestSidiCodec::rpcRequestShape()
{
    Value header = Value::object(HeaderOperation());
    // codicedDeboleScuola is the property name as HeaderOperation declares it; its value lands in
    // the third child checked below.
    header.set(u"annoScolastico", "2016").set(u"codicedDeboleScuola", "RMIC81200X");
    Value input = Value::object(ModOpeScuolaInput());
    input.set(u"annoScolastico", "2016");
    const QByteArray bytes = SoapEncoder::request(leggiModalitaOperativaScuola(), kNs, {header, input});

    // The tree compares by local name and namespace URI, so the prefixes the encoder chooses do
    // not matter.
    const XmlNode root = parseXml(bytes);
    const XmlNode &call = root.child(u"Body")->children.at(0);
    QCOMPARE(call.name, QStringLiteral("leggiModalitaOperativaScuola"));
    QCOMPARE(call.ns, kNs);
    // The RPC call element holds one child per operation part, in part order: the header part
    // first, then the input part.
    QCOMPARE(call.children.size(), size_t(2));
    QCOMPARE(call.children[0].name, QStringLiteral("headerOperation"));
    QCOMPARE(call.children[1].name, QStringLiteral("modOpeScuola"));
    // Typed parts, properties in declaration order, unset ones sent empty.
    QVERIFY(call.children[0].attribute(u"type").endsWith(QLatin1String(":HeaderOperation")));
    // All five HeaderOperation properties appear in this order, even the three never set, and each
    // is typed xsd:string.
    const QStringList order = {"annoScolastico", "codFlusso", "codicedDeboleScuola", "fornitore", "versioneSw"};
    QCOMPARE(call.children[0].children.size(), size_t(order.size()));
    for (int i = 0; i < order.size(); ++i) {
        QCOMPARE(call.children[0].children[size_t(i)].name, order[i]);
        QCOMPARE(call.children[0].children[size_t(i)].attribute(u"type"), QStringLiteral("xsd:string"));
    }
    QCOMPARE(call.children[0].children[2].text, QStringLiteral("RMIC81200X"));
    // Either spelling of an empty element is accepted for the unset codFlusso: an explicit end tag
    // or a self-closed tag.
    QVERIFY(bytes.contains("xsi:type=\"xsd:string\"></codFlusso>")
            || bytes.contains("xsi:type=\"xsd:string\"/>"));

    // SOAP-encoded arrays name their item type and count.
    const QByteArray answer = SoapEncoder::response(leggiModalitaOperativaScuola(), kNs, expectedEsito());
    // The one-message listaMessaggi declares [1] and the empty listaErrori [0]. The literal NS1
    // ties the check to the prefix the encoder gives the item type's namespace.
    QVERIFY(answer.contains("SOAP-ENC:arrayType=\"NS1:MessaggioBean[1]\""));
    QVERIFY(answer.contains("SOAP-ENC:arrayType=\"NS1:MessaggioBean[0]\""));
}

void TestSidiCodec::answersDecodeAlike_data()
{
    QTest::addColumn<QByteArray>("message");
    // Fragments shared by all rows; their x and enc prefixes resolve through the declarations
    // envelope puts on the root.
    const QByteArray esito =
        "<esito x:type=\"xsd:int\">1</esito>"
        "<listaErrori x:type=\"enc:Array\" enc:arrayType=\"t:MessaggioBean[0]\"/>";
    const QByteArray messaggio =
        "<area>A6</area><codice>100</codice><descr>Scuola in gestione SIDI</descr>";
    const QByteArray rest =
        "<annoScolastico>2016</annoScolastico><codiceDeboleScuola>RMIC81200X</codiceDeboleScuola>"
        "<gestioneSidi>true</gestioneSidi>";
    // Plain form: the answer is inline under result, and array items are named item.
    QTest::newRow("inline")
        << envelope("<ns1:leggiModalitaOperativaScuolaResponse xmlns:ns1=\"urn:a\"><result>" + esito
                    + "<listaMessaggi><item>" + messaggio + "</item></listaMessaggi>" + rest
                    + "</result></ns1:leggiModalitaOperativaScuolaResponse>");
    // Tolerance: the part is still read when named return, array items are taken whatever their
    // element name or namespace, and unknown elements such as nuovo, extra and secondo are skipped
    // together with their content.
    QTest::newRow("return part under another name, other prefixes, unknown elements")
        << envelope("<a:leggiModalitaOperativaScuolaResponse xmlns:a=\"urn:b\"><return><nuovo>x</nuovo>"
                    + esito + "<listaMessaggi><b:MessaggioBean xmlns:b=\"urn:c\">" + messaggio
                    + "<extra><deep/></extra></b:MessaggioBean></listaMessaggi>" + rest
                    + "</return><secondo>ignored</secondo></a:leggiModalitaOperativaScuolaResponse>");
    // Here result and listaMessaggi are href pointers. The message m is defined before the
    // response element and the multiRef targets after it, so references must resolve in either
    // direction.
    QTest::newRow("multi-reference, referenced elements before and after")
        << envelope("<m id=\"m1\">" + messaggio + "</m>"
                    "<ns1:leggiModalitaOperativaScuolaResponse xmlns:ns1=\"urn:a\"><result href=\"#r\"/>"
                    "</ns1:leggiModalitaOperativaScuolaResponse>"
                    "<multiRef id=\"r\" enc:root=\"0\">" + esito
                    + "<listaMessaggi href=\"#l\"/>" + rest + "</multiRef>"
                    "<multiRef id=\"l\"><item href=\"#m1\"/></multiRef>");
}

void TestSidiCodec::answersDecodeAlike()
{
    QFETCH(QByteArray, message);
    // The constructor parses the whole message; result then reads the answer part against the
    // operation's declared return type.
    SoapDecoder decoder(message);
    QCOMPARE(decoder.result(leggiModalitaOperativaScuola()), expectedEsito());
    // Read in one pass, without the tree, it is the same answer.
    QCOMPARE(SoapDecoder::readResult(message, leggiModalitaOperativaScuola()), expectedEsito());
}

void TestSidiCodec::encodedArrayItemsTakenAsRead()
{
    const QByteArray bytes = SoapEncoder::response(leggiModalitaOperativaScuola(), kNs, expectedEsito());
    // Collects what the callback took, to show it ran for the items of the matching list.
    QStringList presi;
    // The callback runs for each array item as it is read, receiving the owning type and the
    // property index. Returning true takes the item, which is then not stored in the result;
    // returning false keeps it. listaErrori has no items here, so only the one message reaches the
    // filter.
    const Value letto = SoapDecoder::readResult(bytes, leggiModalitaOperativaScuola(),
                                                [&](const Type &owner, int property, Value &item) {
                                                    if (owner.properties()[property].name != u"listaMessaggi")
                                                        return false;
                                                    presi << item.get(u"descr").toString();
                                                    return true;
                                                });
    QCOMPARE(presi, QStringList{"Scuola in gestione SIDI"});
    // Taking every item leaves listaMessaggi as an empty array of its declared type, and the
    // fields outside the list still arrive.
    QCOMPARE(letto.get(u"listaMessaggi"), Value::array(ArrayOfMessaggioBean()));
    QCOMPARE(letto.get(u"annoScolastico").toString(), QStringLiteral("2016"));
}

void TestSidiCodec::headerTakesNamespaceOfCalledPort()
{
    // One header type, two ports: the study-address port keeps its types in
    // "types/", the utility port in its target namespace.
    Value header = Value::object(HeaderOperation());
    // One header value goes through both operations unchanged; only the port namespace differs.
    header.set(u"fornitore", "NORV");
    const QString indirizzi = QStringLiteral("http://sidi.test/GestioneIndirizzoSidiWSTrs/");
    const QByteArray a = SoapEncoder::request(ricercaIndirizzo(), indirizzi,
                                              {header, Value::object(ModOpeScuolaInput())});
    const QByteArray b = SoapEncoder::request(leggiModalitaOperativaScuola(), kNs,
                                              {header, Value::object(ModOpeScuolaInput())});
    // Takes the prefix from the header part's type attribute, then reads the URI from the first
    // xmlns declaration of that prefix in the raw bytes. This assumes the prefix is declared only
    // once.
    auto headerTypeNamespace = [](const QByteArray &bytes) {
        const XmlNode root = parseXml(bytes);
        const XmlNode &part = root.child(u"Body")->children.at(0).children.at(0);
        const QString prefix = part.attribute(u"type").section(QLatin1Char(':'), 0, 0);
        // Find the declaration of that prefix in the text.
        const QByteArray decl = "xmlns:" + prefix.toUtf8() + "=\"";
        // For a prefix NS2, decl is xmlns:NS2=" so at lands just past the opening quote, and mid
        // takes everything up to the closing quote.
        const qsizetype at = bytes.indexOf(decl) + decl.size();
        return QString::fromUtf8(bytes.mid(at, bytes.indexOf('"', at) - at));
    };
    // The same HeaderOperation gets different namespaces: ricercaIndirizzo's port appends types/
    // to its target namespace, while the utility port uses the namespace itself.
    QCOMPARE(headerTypeNamespace(a), indirizzi + QStringLiteral("types/"));
    QCOMPARE(headerTypeNamespace(b), kNs);
}

void TestSidiCodec::documentLiteral()
{
    const QString ns = QStringLiteral("http://sidi.test/AccessoSidiWSTrs/");
    Value filtro = Value::object(FiltroAlunni());
    // sezione is set to an empty string so it can be told apart from versioneSw, which is never
    // set.
    filtro.set(u"codiceDebole", "RMIC81200X").set(u"sezione", "");
    // In document/literal style the single part is a wrapper element whose property theFiltro
    // carries the real input.
    Value wrapper = Value::object(RequestElement());
    wrapper.set(u"theFiltro", filtro);
    const QByteArray bytes = SoapEncoder::request(estraiSidiAnagrafeAlunni(), ns, {wrapper});

    // Literal encoding writes no type attributes at all.
    QVERIFY(!bytes.contains("xsi:type"));
    const XmlNode root = parseXml(bytes);
    const XmlNode &element = root.child(u"Body")->children.at(0);
    QCOMPARE(element.name, QStringLiteral("estraiSidiAnagrafeAlunniElement"));
    QCOMPARE(element.ns, ns);
    const XmlNode &f = element.children.at(0);
    QCOMPARE(f.name, QStringLiteral("theFiltro"));
    // Base properties first; an unset nillable one is nil, a set empty one empty.
    QCOMPARE(f.children.size(), size_t(3));
    QCOMPARE(f.children[0].name, QStringLiteral("versioneSw"));
    QCOMPARE(f.children[0].attribute(u"nil"), QStringLiteral("true"));
    QCOMPARE(f.children[1].text, QStringLiteral("RMIC81200X"));
    // Property elements are qualified by the types/ namespace under the port namespace, while the
    // wrapper element takes the port namespace itself.
    QCOMPARE(f.children[1].ns, ns + QStringLiteral("types/"));
    QCOMPARE(f.children[2].name, QStringLiteral("sezione"));
    QVERIFY(!f.children[2].hasAttribute(u"nil"));
}

void TestSidiCodec::documentLiteralAnswer()
{
    const QString ns = QStringLiteral("http://sidi.test/AccessoSidiWSTrs/");
    Value alunni = Value::array(ArrayOfAlunnoSidi());
    // Two students, each with cognome set to a null Value.
    for (const char *nome : {"Anna", "Luca"}) {
        Value a = Value::object(AlunnoSidi());
        a.set(u"nome", nome).set(u"cognome", Value());
        alunni.append(a);
    }
    Value result = Value::object(SidiAnagrafeAlunni());
    result.set(u"alunni", alunni);  // errors never set: left out
    Value response = Value::object(ResponseElement());
    response.set(u"result", result);

    const QByteArray bytes = SoapEncoder::response(estraiSidiAnagrafeAlunni(), ns, response);
    QVERIFY(!bytes.contains("errors"));
    QCOMPARE(bytes.count("<NS2:alunni>"), 2);  // one element per item, no wrapper
    // A property set to a null Value is written as an empty element with xsi:nil, unlike a
    // property left unset, which is omitted.
    QVERIFY(bytes.contains("<NS2:cognome xsi:nil=\"true\"/>"));
    SoapDecoder decoder(bytes);
    // Both readers must rebuild the same response, including the null cognome fields.
    QCOMPARE(decoder.result(estraiSidiAnagrafeAlunni()), response);
    QCOMPARE(SoapDecoder::readResult(bytes, estraiSidiAnagrafeAlunni()), response);

    // Items taken as they are read stay out of the result, in order; the
    // others are kept.
    QStringList presi;
    const Value senza = SoapDecoder::readResult(bytes, estraiSidiAnagrafeAlunni(),
                                                [&](const Type &owner, int property, Value &item) {
                                                    // The owner is compared by address, which relies on
                                                    // each declared type being one shared instance
                                                    // returned by its accessor.
                                                    if (&owner != &SidiAnagrafeAlunni()
                                                        || owner.properties()[property].name != u"alunni")
                                                        return false;
                                                    presi << item.get(u"nome").toString();
                                                    return true;
                                                });
    QCOMPARE(presi, (QStringList{"Anna", "Luca"}));
    // With both items taken, alunni reads back with size zero.
    QCOMPARE(senza.get(u"result").get(u"alunni").size(), 0);

    // Repeated errors from the server become one list, in order.
    const QByteArray withErrors = envelope(
        "<r:estraiSidiAnagrafeAlunniResponseElement xmlns:r=\"urn:r\"><r:result>"
        "<t:errors xmlns:t=\"urn:t\">primo</t:errors><t:errors xmlns:t=\"urn:t\">secondo</t:errors>"
        "</r:result></r:estraiSidiAnagrafeAlunniResponseElement>");
    const Value read = SoapDecoder(withErrors).result(estraiSidiAnagrafeAlunni());
    // The tree and one-pass readers agree on repeated elements too.
    QCOMPARE(SoapDecoder::readResult(withErrors, estraiSidiAnagrafeAlunni()), read);
    const Value errors = read.get(u"result").get(u"errors");
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.item(0).toString(), QStringLiteral("primo"));
    QCOMPARE(errors.item(1).toString(), QStringLiteral("secondo"));
    // A property absent from the message stays unset instead of becoming an empty list.
    QVERIFY(!read.get(u"result").has(u"alunni"));
}

void TestSidiCodec::serverReadsParameters()
{
    Value header = Value::object(HeaderOperation());
    header.set(u"codFlusso", "A6");
    Value input = Value::object(ModOpeScuolaInput());
    input.set(u"annoScolastico", "2016").set(u"codiceDeboleScuola", "RMIC81200X");
    // Server side: decode a request built by the encoder and read its parts back.
    SoapDecoder decoder(SoapEncoder::request(leggiModalitaOperativaScuola(), kNs, {header, input}));
    // parameters returns one Value per operation part, in declaration order.
    const QList<Value> params = decoder.parameters(leggiModalitaOperativaScuola());
    QCOMPARE(params.size(), 2);
    QCOMPARE(params[0].get(u"codFlusso").toString(), QStringLiteral("A6"));
    // An unset header property, sent as an empty element, reads back as an empty string.
    QCOMPARE(params[0].get(u"fornitore").toString(), QString());
    QCOMPARE(params[1], input);
}

void TestSidiCodec::referenceToEnclosingElementEnds()
{
    // The declared types bound how deep a reference is followed, so an
    // element that refers to itself reads as far as its type goes.
    const QByteArray message = envelope(
        "<r><result href=\"#a\"/></r>"
        "<x id=\"a\"><descrizione>uno</descrizione><listaPluriclassiSidi><i href=\"#a\"/></listaPluriclassiSidi></x>");
    const Value v = SoapDecoder(message).result(ricercaPluriclasse());
    // The list's one item is x again, read far enough to give its descrizione.
    QCOMPARE(v.get(u"listaPluriclassiSidi").size(), 1);
    QCOMPARE(v.get(u"listaPluriclassiSidi").item(0).get(u"descrizione").toString(), QStringLiteral("uno"));
}

void TestSidiCodec::faultBecomesError()
{
    // The arguments are the fault code, the fault string and the detail; they come back as
    // faultCode, message and faultDetail.
    const QByteArray bytes = SoapEncoder::fault("SOAP-ENV:Server", "Utente non abilitato al servizio",
                                                "codice 17");
    SoapDecoder decoder(bytes);
    // isFault can be asked before naming any operation.
    QVERIFY(decoder.isFault());
    // The tree reader and the one-pass reader, for an RPC operation and for a document/literal
    // one, must all raise the same Fault error.
    for (const SoapError &e : {errorOf([&] { decoder.result(leggiModalitaOperativaScuola()); }),
                               errorOf([&] { SoapDecoder::readResult(bytes, leggiModalitaOperativaScuola()); }),
                               errorOf([&] { SoapDecoder::readResult(bytes, estraiSidiAnagrafeAlunni()); })}) {
        QCOMPARE(e.kind(), SoapError::Kind::Fault);
        QCOMPARE(e.message(), QStringLiteral("Utente non abilitato al servizio"));
        QCOMPARE(e.faultCode(), QStringLiteral("SOAP-ENV:Server"));
        QCOMPARE(e.faultDetail(), QStringLiteral("codice 17"));
    }
}

void TestSidiCodec::hostileInput_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<SoapError::Kind>("kind");
    // Rows run from text that is not XML, through broken or oversized XML, to well-formed XML that
    // is no usable SOAP answer, each with the kind expected.
    QTest::newRow("plain text") << QByteArray("Service Unavailable") << SoapError::Kind::NotXml;
    QTest::newRow("empty") << QByteArray() << SoapError::Kind::NotXml;
    // The first 60 bytes stop partway through the envelope's markup, so the document ends before
    // it is complete.
    QTest::newRow("cut short") << envelope("<a>").left(60) << SoapError::Kind::MalformedXml;
    QTest::newRow("mismatched tags") << QByteArray("<a><b></a></b>") << SoapError::Kind::MalformedXml;
    // DTD entities are refused as malformed even though this expansion would give only 8 × 8 = 64
    // characters.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">"
                      "<!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;\">]><a>&y;</a>")
        << SoapError::Kind::MalformedXml;
    // Nesting 300 elements deep is over the reader's depth limit and counts as malformed.
    QTest::newRow("nesting beyond limit")
        << QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300)
        << SoapError::Kind::MalformedXml;
    // Well-formed XML that has no SOAP envelope.
    QTest::newRow("html page") << QByteArray("<html><body>Errore</body></html>") << SoapError::Kind::NotSoap;
    // An envelope with no Body and one with an empty Body are both NotSoap.
    QTest::newRow("no body")
        << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>")
        << SoapError::Kind::NotSoap;
    QTest::newRow("empty body") << envelope("") << SoapError::Kind::NotSoap;
    // x points to y and y back to x, so following href never reaches content; the decoder must
    // report this rather than keep following.
    QTest::newRow("reference chain loop")
        << envelope("<r><result href=\"#a\"/></r><x id=\"a\" href=\"#b\"/><y id=\"b\" href=\"#a\"/>")
        << SoapError::Kind::NotSoap;
    // 1500 multi-grade classes that are all the same one, whose 1500 component
    // classes are all the same one: millions of values if followed blindly.
    QByteArray bomb = "<r><result><listaPluriclassiSidi>";
    // Expanded blindly, this gives 1500 × 1500 = 2,250,000 class values; the decoder must fail
    // with NotSoap instead of building them.
    bomb += QByteArray("<i href=\"#p\"/>").repeated(1500);
    bomb += "</listaPluriclassiSidi></result></r><p id=\"p\"><classiComponenti>";
    bomb += QByteArray("<i href=\"#c\"/>").repeated(1500);
    bomb += "</classiComponenti></p><c id=\"c\"><sezione>A</sezione></c>";
    QTest::newRow("reference bomb") << envelope(bomb) << SoapError::Kind::NotSoap;
}

void TestSidiCodec::hostileInput()
{
    QFETCH(QByteArray, message);
    QFETCH(SoapError::Kind, kind);
    // Every row must fail with its expected kind and a message that is not empty.
    const SoapError e = errorOf([&] { SoapDecoder(message).result(ricercaPluriclasse()); });
    QCOMPARE(e.kind(), kind);
    QVERIFY(!e.message().isEmpty());
    // Read in one pass, the same bytes fail the same way.
    for (const Operation *op : {&ricercaPluriclasse(), &estraiSidiAnagrafeAlunni()}) {
        // Only agreement between the two readers is checked for each operation, not the kind
        // itself, since it may depend on the operation's types.
        const SoapError albero = errorOf([&] { SoapDecoder(message).result(*op); });
        const SoapError uno = errorOf([&] { SoapDecoder::readResult(message, *op); });
        QCOMPARE(uno.kind(), albero.kind());
    }
}

void TestSidiCodec::extraHeaderLines_data()
{
    using Lines = QList<QPair<QByteArray, QByteArray>>;
    QTest::addColumn<QString>("extra");
    QTest::addColumn<Lines>("expected");
    // Each row sets the extra header text and expects it split into name and value pairs, trimmed
    // around the colon, as "X-Due:2" giving "2" shows.
    QTest::newRow("empty adds nothing") << QString() << Lines();
    QTest::newRow("one line") << QStringLiteral("AUTHORIZATION: Basic dTpw")
                              << Lines{{"AUTHORIZATION", "Basic dTpw"}};
    // 57 bytes encode to exactly one 76-character line, which Base64Encode ends with CR LF; that
    // trailing break must not produce an empty extra line.
    QTest::newRow("trailing CR LF of an exact Base64 line")
        << QStringLiteral("AUTHORIZATION: Basic ") + Base64Encode(QByteArray(57, 'u'))
        << Lines{{"AUTHORIZATION", "Basic " + QByteArray(57, 'u').toBase64()}};
    // 60 bytes encode to a 76-character line, CR LF and four more characters; the continuation is
    // joined to the value, giving the 80 characters of unbroken Base64.
    QTest::newRow("Base64 broken over two lines joins up")
        << QStringLiteral("AUTHORIZATION: Basic ") + Base64Encode(QByteArray(60, 'u'))
        << Lines{{"AUTHORIZATION", "Basic " + QByteArray(60, 'u').toBase64()}};
    // A CR LF between two name: value pairs separates them into two lines.
    QTest::newRow("two lines") << QStringLiteral("X-Uno: 1\r\nX-Due:2")
                               << Lines{{"X-Uno", "1"}, {"X-Due", "2"}};
}

void TestSidiCodec::extraHeaderLines()
{
    QFETCH(QString, extra);
    using Lines = QList<QPair<QByteArray, QByteArray>>;
    QFETCH(Lines, expected);
    // The extra header is process-wide, so it is cleared afterwards for the rows and tests that
    // follow.
    HttpTransport::setExtraHeader(extra);
    QCOMPARE(HttpTransport::extraHeaderLines(), expected);
    HttpTransport::setExtraHeader(QString());
}

void TestSidiCodec::headerAddKeepsExisting()
{
    HttpHeaders h;
    // add keeps the first value for a name and compares names without regard to case, so
    // Authorization followed by AUTHORIZATION leaves one entry with Basic x.
    h.add("SOAPAction", "\"a\"");
    h.add("Authorization", "Basic x");
    h.add("AUTHORIZATION", "Basic y");
    // CR and LF inside a value are dropped, so the value stays on one header line and no new
    // header appears: three lines in all.
    h.add("X-Injected", "a\r\nEvil: 1");
    QCOMPARE(h.lines().size(), 3);
    QCOMPARE(h.value("authorization"), QByteArray("Basic x"));
    QCOMPARE(h.value("X-Injected"), QByteArray("aEvil: 1"));
}

void TestSidiCodec::configSearch()
{
    QTemporaryDir dir;
    // Layout under the temporary directory: suite/etc/sidi.ini, found from the main directory,
    // plus explicit.ini and env.ini beside suite.
    const QString mainDir = dir.filePath(QStringLiteral("suite"));
    QVERIFY(QDir().mkpath(mainDir + QStringLiteral("/etc")));
    const QString inMain = mainDir + QStringLiteral("/etc/sidi.ini");
    const QString explicitFile = dir.filePath(QStringLiteral("explicit.ini"));
    const QString envFile = dir.filePath(QStringLiteral("env.ini"));
    for (const QString &f : {inMain, explicitFile, envFile}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file names a production address after its own base name, so the address read back
        // shows which file was chosen.
        file.write("[SIDI]\nProduzione=https://" + QFileInfo(f).baseName().toUtf8() + ".test\n");
    }
    // The variable is cleared first so the search starts without it.
    qunsetenv(SidiConfig::kEnvironmentVariable);
    // With no explicit file, no variable and no main directory, findFile returns an empty path.
    QCOMPARE(SidiConfig::findFile(QString(), QString()), QString());
    // The temporary root has no etc/sidi.ini, so load falls back to the default production
    // address.
    QCOMPARE(SidiConfig::load(QString(), dir.path()).produzione(),
             QString::fromLatin1(SidiConfig::kDefaultProduzione));
    QCOMPARE(SidiConfig::load(QString(), mainDir).produzione(), QStringLiteral("https://sidi.test"));
    qputenv(SidiConfig::kEnvironmentVariable, envFile.toUtf8());
    // Precedence as checked: an explicit file beats the environment variable, which in turn beats
    // etc/sidi.ini under the main directory.
    QCOMPARE(SidiConfig::load(QString(), mainDir).produzione(), QStringLiteral("https://env.test"));
    QCOMPARE(SidiConfig::load(explicitFile, mainDir).produzione(), QStringLiteral("https://explicit.test"));
    // A file named on purpose must be there.
    for (const QString &missing : {dir.filePath(QStringLiteral("none.ini"))}) {
        // A missing file named as an argument or through the variable throws SoapError, rather
        // than falling back to the search.
        QVERIFY_THROWS_EXCEPTION(SoapError, SidiConfig::load(missing, mainDir));
        qputenv(SidiConfig::kEnvironmentVariable, missing.toUtf8());
        QVERIFY_THROWS_EXCEPTION(SoapError, SidiConfig::load(QString(), mainDir));
    }
    // The environment is restored for later tests.
    qunsetenv(SidiConfig::kEnvironmentVariable);
}

void TestSidiCodec::configFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sidi.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Text after a semicolon is a comment and surrounding spaces are dropped, as the expected
    // values below show.
    file.write("[SIDI]\n"
               "Produzione=https://sidi.example:8443/     ; base of the production services\n"
               "Test=http://test.sidi.example\n"
               "CaFile=ca.pem\n"
               "[Namespace]\n"
               "EstraiCodicePrenotazioneWSTrs=http://ns.example/Prenota   ; no final slash\n");
    file.close();
    const SidiConfig c = SidiConfig::fromFile(path);
    // The service address is the production base, then SSANWSTRS/, then the port name; the base's
    // trailing slash is not doubled.
    QCOMPARE(c.serviceAddress(QStringLiteral("EstraiCodicePrenotazioneWSTrsSoapHttpPort")),
             QStringLiteral("https://sidi.example:8443/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
    QCOMPARE(c.test(), QStringLiteral("http://test.sidi.example"));
    // A relative CaFile resolves against the directory of the file that names it.
    QCOMPARE(c.caFile(), dir.filePath(QStringLiteral("ca.pem")));
    // A configured namespace gains a final slash when it lacks one.
    QCOMPARE(c.namespaceOf(QStringLiteral("EstraiCodicePrenotazioneWSTrs")),
             QStringLiteral("http://ns.example/Prenota/"));
    // Interfaces not listed under [Namespace] fall back to defaultNamespace.
    QCOMPARE(c.namespaceOf(QStringLiteral("GestioneAlunnoSidiWSTrs")),
             SidiConfig::defaultNamespace(QStringLiteral("GestioneAlunnoSidiWSTrs")));
    // The CA file is missing: a clear error, not an untrusted connection later.
    QVERIFY_THROWS_EXCEPTION(SoapError, c.caCertificates());

    // What save writes, fromFile reads back.
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    // Loading the saved copy must give back the same production base, the same CA path and the
    // same namespace for every port interface.
    c.save(copy);
    const SidiConfig again = SidiConfig::fromFile(copy);
    QCOMPARE(again.produzione(), c.produzione());
    QCOMPARE(again.caFile(), c.caFile());
    for (const QString &port : SidiConfig::portInterfaces())
        QCOMPARE(again.namespaceOf(port), c.namespaceOf(port));
}

void TestSidiCodec::configArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    // fileFromArguments returns an empty string when the option is absent; otherwise it returns
    // the value in either the separate or the joined = form, ignoring other arguments.
    QTest::newRow("absent") << QStringList{"Dok", "--batch"} << QString();
    QTest::newRow("separate") << QStringList{"Dok", "--sidi-config", "/x/s.ini"} << QStringLiteral("/x/s.ini");
    QTest::newRow("joined") << QStringList{"Dok", "--sidi-config=/y.ini", "-v"} << QStringLiteral("/y.ini");
}

void TestSidiCodec::configArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(SidiConfig::fileFromArguments(arguments), file);
}

void TestSidiCodec::clientStartsOnProductionAddress()
{
    // A default configuration with only the production base changed, made current so that clients
    // created afterwards read it.
    SidiConfig config;
    config.setProduzione(QStringLiteral("https://sidi.example"));
    SidiConfig::setCurrent(config);
    TDokRIOPrenota client;
    // The new client's URL is built from the current production base, and no user is set by
    // default.
    QCOMPARE(client.URL(),
             QStringLiteral("https://sidi.example/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
    QCOMPARE(client.Utente(), QString());
    // An address set by hand is used as given, whatever description was set.
    client.setWSDLLocation(QStringLiteral("https://sidi.example/x?wsdl"));
    // Setting the URL clears the WSDL location set just before it, so the given address is used.
    client.setURL(QStringLiteral("http://altro.example/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));
    QCOMPARE(client.WSDLLocation(), QString());
    // The default configuration is put back so later tests start from it.
    SidiConfig::setCurrent(SidiConfig());
}

// Runs the tests with a QCoreApplication instead of a GUI application; the moc include supplies
// the meta-object code for the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestSidiCodec)
#include "test_sidi_codec.moc"
