// What reaches SIDI, port by port: one request of each port, as the
// simulator received it, against an envelope written by hand from the
// services' contract. Prefixes and layout are free; element names and their
// order, namespaces, xsi:types, array types, texts and the SOAPAction are not.
//
// An expected file holds the SOAPAction line, then the envelope. {TNS} stands
// for the port's target namespace as the simulator serves it, {TYPES} for its
// types namespace (the target namespace followed by "types/").
#include "SimulatoreInProcesso.h"
#include "TabellaRiga.h"
#include "TDokRIOAccessoSidi.h"
#include "TDokRIOAlunno.h"
#include "TDokRIODownloadArchiviScuola.h"
#include "TDokRIOClasse.h"
#include "TDokRIOIndirizzo.h"
#include "TDokRIOPluriclasse.h"
#include "TDokRIOSede.h"
#include "TDokRIOUtility.h"
#include "TNefConfig.h"
#include "TNefDati.h"

#include <SidiConfig.h>
#include <SidiSimulator.h>
#include <Table.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {

// Builds a client of the given type with demo/demo credentials and both pointer arguments null.
template <typename Client>
std::unique_ptr<Client> client()
{
    return TDokWSRIO::Nuovo<Client>(QStringLiteral("demo"), QStringLiteral("demo"), nullptr, nullptr);
}

// One row of the data-driven test: which call to make and which recorded operation to compare with
// which fixture.
struct Caso
{
    const char *nome;
    const char *porta;      // port interface
    const char *operazione; // the SOAP operation whose request is compared
    const char *file;       // under tests/fixtures/gateway/wire
    // Makes the client call; its result is discarded, because only the request the simulator
    // records is checked.
    std::function<void()> chiamata;
};

// Built once on first call and shared by richiesta_data and richiesta, which address the rows by
// index, so the order here fixes the row numbers.
const QList<Caso> &casi()
{
    static const QList<Caso> tabella = {
        {"utility", "UtilitySidiWSTrs", "leggiModalitaOperativaScuola",
         "utility_leggiModalitaOperativaScuola.xml",
         [] {
             // Each case builds its input as a one-row table from name and value pairs; the output
             // table is filled by the client and never checked.
             dataset::Table in = tabellaRiga({{QStringLiteral("annoScolastico"), QStringLiteral("2021")},
                                       {QStringLiteral("codiceDeboleScuola"), QStringLiteral("RMIC81200X")}});
             dataset::Table out = TNefDati::CreateOutput(1);
             client<TDokRIOUtility>()->leggiModalitaOperativaScuola(in, out);
         }},
        // Found by no description in an empty store, so inserted.
        {"sede", "GestioneSedeSidiWSTrs", "inserisciSede", "sede_inserisciSede.xml",
         [] {
             dataset::Table in = tabellaRiga({{QStringLiteral("annoScolastico"), QStringLiteral("2021")},
                                       {QStringLiteral("codiceDeboleScuola"), QStringLiteral("RMIC81200X")},
                                       {QStringLiteral("codiceSedeSidi"), QString()},
                                       {QStringLiteral("descr"), QStringLiteral("Succursale")},
                                       {QStringLiteral("indirizzo"), QStringLiteral("Via Po 3")},
                                       {QStringLiteral("codComuneSidi"), QStringLiteral("H501")},
                                       {QStringLiteral("fax"), QString()},
                                       {QStringLiteral("cap"), QStringLiteral("00100")},
                                       {QStringLiteral("telefono"), QStringLiteral("06333")},
                                       {QStringLiteral("dataInizioValidita"), QStringLiteral("01/09/2021")},
                                       {QStringLiteral("dataFineValidita"), QString()}});
             dataset::Table out = TNefDati::CreateOutput(4);
             // ModInsSede may send other requests before it; only the last inserisciSede the
             // simulator saw is compared.
             client<TDokRIOSede>()->ModInsSede(in, out);
         }},
        {"indirizzo", "GestioneIndirizzoSidiWSTrs", "inserisciIndirizzo", "indirizzo_inserisciIndirizzo.xml",
         [] {
             dataset::Table in = tabellaRiga({{QStringLiteral("annoScolastico"), QStringLiteral("2021")},
                                       {QStringLiteral("codiceDeboleScuola"), QStringLiteral("RMIC81200X")},
                                       {QStringLiteral("CodCorsoSIDI"), QString()},
                                       {QStringLiteral("Descrizione"), QStringLiteral("Liceo linguistico")},
                                       {QStringLiteral("PercorsoDidattico"), QStringLiteral("O")},
                                       {QStringLiteral("Classificazione"), QStringLiteral("LI")},
                                       {QStringLiteral("IndirizzoSIDI"), QStringLiteral("LI04")}});
             dataset::Table out = TNefDati::CreateOutput(2);
             client<TDokRIOIndirizzo>()->ModInsIndirizzo(in, out);
         }},
        {"classe", "GestioneClasseSidiWSTrs", "inserisciClasse", "classe_inserisciClasse.xml",
         [] {
             // The padding in TempoScuola cannot show up as a difference, because canonico trims
             // element texts before comparing.
             dataset::Table in = tabellaRiga({{QStringLiteral("AnnoScolastico"), QStringLiteral("2021")},
                                       {QStringLiteral("codiceDeboleScuola"), QStringLiteral("RMIC81200X")},
                                       {QStringLiteral("CodiceSedeSidiOLD"), QStringLiteral("3")},
                                       {QStringLiteral("AnnoCronologico"), QStringLiteral("1")},
                                       {QStringLiteral("Sezione"), QStringLiteral("A")},
                                       {QStringLiteral("TempoScuola"), QStringLiteral(" 30 ")}});
             dataset::Table out = TNefDati::CreateOutput(6);
             client<TDokRIOClasse>()->RicInsClasse(in, out);
         }},
        // A pupil SIDI does not know, in state F: found by no one, inserted.
        {"alunno", "GestioneAlunnoSidiWSTrs", "inserisciAlunno", "alunno_inserisciAlunno.xml",
         [] {
             dataset::Table in = tabellaRiga({{QStringLiteral("AnnoScolastico"), QStringLiteral("2021")},
                                       {QStringLiteral("CodiceDeboleScuola"), QStringLiteral("RMIC81200X")},
                                       {QStringLiteral("CodAlunnoSIDI"), QString()},
                                       {QStringLiteral("StatoAlunno"), QStringLiteral("F")},
                                       {QStringLiteral("CodFiscale"), QStringLiteral("RSSMRA10E03H501Q")},
                                       {QStringLiteral("Cognome"), QStringLiteral("ROSSI")},
                                       {QStringLiteral("Nome"), QStringLiteral("MARIO")},
                                       {QStringLiteral("Sesso"), QStringLiteral("M")},
                                       {QStringLiteral("DataNascita"), QStringLiteral("03/05/2010")},
                                       {QStringLiteral("ComuneNascita"), QStringLiteral("H501")},
                                       {QStringLiteral("ComuneResidenza"), QStringLiteral("F205")},
                                       {QStringLiteral("StatoEsteroNascita"), QStringLiteral("215")},
                                       {QStringLiteral("LuogoEsteroNascita"), QStringLiteral("PARIGI")},
                                       {QStringLiteral("PrimaCittadinanza"), QStringLiteral("200")},
                                       {QStringLiteral("SecondaCittadinanza"), QStringLiteral("203")},
                                       {QStringLiteral("Indirizzo"), QStringLiteral("VIA ROMA 1")},
                                       {QStringLiteral("CAP"), QStringLiteral("00185")},
                                       {QStringLiteral("TipologiaStatoAlunno"), QStringLiteral("01")},
                                       {QStringLiteral("DataEvento"), QStringLiteral("20210913")},
                                       {QStringLiteral("CodSedeSIDI"), QStringLiteral("12")},
                                       {QStringLiteral("AnnoCronologico"), QStringLiteral("2")},
                                       {QStringLiteral("Sezione"), QStringLiteral("A")},
                                       {QStringLiteral("CodIndirizzoSIDI"), QStringLiteral("345")},
                                       {QStringLiteral("FlagEsameIdoneita"), QStringLiteral("N")},
                                       {QStringLiteral("NumOreSett"), QStringLiteral("30")},
                                       {QStringLiteral("CodPianoStudio"), QStringLiteral("PS01")}});
             dataset::Table out = TNefDati::CreateOutput(9);
             client<TDokRIOAlunno>()->ModInsAlunno(in, out);
         }},
        // A new multi-grade class of three classes, one per input row.
        {"pluriclasse", "GestionePluriclasseWSTrs", "inserisciPluriclasse", "pluriclasse_inserisciPluriclasse.xml",
         [] {
             // Several rows are needed here, so the fields are declared one by one as strings of
             // size 100 and the rows appended afterwards.
             dataset::Table in;
             for (const char *c : {"AnnoScolastico", "CodiceDeboleScuola", "CodPluriclasse", "CodSedeSIDI",
                                   "Descrizione", "AnnoCronologico", "Sezione"})
                 in.addField(QString::fromLatin1(c), dataset::FieldType::String, 100);
             for (const char *anno : {"1", "2", "3"}) {
                 in.append({QStringLiteral("2021"), QStringLiteral("RMIC81200X"), QString(), QStringLiteral("12"),
                            QStringLiteral("PLURICLASSE 1-2-3 B"), QString::fromLatin1(anno), QStringLiteral("B")});
             }
             // Moves the cursor back to the first row before the client reads the table.
             in.first();
             dataset::Table out = TNefDati::CreateOutput(11);
             client<TDokRIOPluriclasse>()->ModInsPluriclasse(in, out);
         }},
        {"archivi", "ArchiviSidiWSTrs", "estraiAnagraficaArchivi", "archivi_estraiAnagraficaArchivi.xml",
         [] {
             // The downloaded archives land in this list and are ignored; only the extraction
             // request matters.
             QByteArrayList out;
             client<TDokRIODownloadArchiviScuola>()->estraiSidiArchiviScuola(QStringLiteral("RMIC81200X"),
                                                                            QStringLiteral("2021"), out);
         }},
        // Document/literal: the wrapper and its part in the target namespace,
        // the filter's properties (its base's first) in the types namespace.
        {"accesso", "AccessoSidiWSTrs", "estraiSidiAnagrafeAlunni", "accesso_estraiSidiAnagrafeAlunni.xml",
         [] {
             QByteArrayList out;
             client<TDokRIOAccessoSidi>()->estraiSidiAnagrafeAlunni(QStringLiteral("RMIC81200X"),
                                                                   QStringLiteral("2021"), out);
         }},
    };
    return tabella;
}

// One line per element, indented by depth: {namespace}name, its attributes
// sorted (namespace declarations left out; the QName values of xsi:type and
// SOAP-ENC:arrayType resolved to {namespace}name), then its text when any.
QStringList canonico(const QByteArray &xml)
{
    const QString xsi = QString::fromLatin1(sidi::kInstanceNamespace);
    const QString enc = QString::fromLatin1(sidi::kEncodingNamespace);
    QStringList righe;
    // One prefix-to-URI map per open element, innermost last, so a declaration on an inner element
    // shadows the same prefix declared further out.
    QList<QHash<QString, QString>> ambiti;
    QXmlStreamReader r(xml);
    // Resolves a QName by searching from the innermost scope outwards. With no colon, due is -1,
    // so the prefix is empty and mid(0) keeps the whole name, resolved through the default
    // namespace. An unbound prefix yields {?prefix}name, so the line shows a mismatch instead of
    // resolving silently.
    auto risolvi = [&ambiti](const QString &qname) {
        const qsizetype due = qname.indexOf(QLatin1Char(':'));
        const QString prefisso = due < 0 ? QString() : qname.left(due);
        for (auto it = ambiti.crbegin(); it != ambiti.crend(); ++it) {
            if (it->contains(prefisso))
                return QLatin1Char('{') + it->value(prefisso) + QLatin1Char('}') + qname.mid(due + 1);
        }
        return QStringLiteral("{?%1}").arg(prefisso) + qname.mid(due + 1);
    };
    QString testo;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            QHash<QString, QString> ambito;
            // The element's own declarations are pushed before its attributes are read, since an
            // element may declare the very prefix its xsi:type uses.
            for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations())
                ambito.insert(d.prefix().toString(), d.namespaceUri().toString());
            ambiti.append(ambito);
            QStringList attributi;
            for (const QXmlStreamAttribute &a : r.attributes()) {
                QString valore = a.value().toString();
                const QString ns = a.namespaceUri().toString();
                // Only xsi:type and arrayType carry QName values; every other attribute value is
                // compared verbatim.
                if (ns == xsi && a.name() == QLatin1String("type"))
                    valore = risolvi(valore);
                if (ns == enc && a.name() == QLatin1String("arrayType")) {
                    // An arrayType such as p:T[3] is split at the bracket: p:T is resolved and [3]
                    // is kept as written.
                    const qsizetype q = valore.indexOf(QLatin1Char('['));
                    valore = risolvi(valore.left(q)) + valore.mid(q);
                }
                attributi << QStringLiteral("{%1}%2=%3").arg(ns, a.name().toString(), valore);
            }
            // Sorting the attributes makes their order in the source irrelevant.
            attributi.sort();
            // Indented two spaces per open element, with this one already counted, so the Envelope
            // sits at two spaces.
            righe << QString(ambiti.size() * 2, QLatin1Char(' ')) + QStringLiteral("{%1}%2")
                                                                          .arg(r.namespaceUri().toString(),
                                                                               r.name().toString())
                         + (attributi.isEmpty() ? QString() : QLatin1Char(' ') + attributi.join(QLatin1Char(' ')));
            // Each start and each end clears the collected text, so only a leaf's own content
            // survives, and whitespace between sibling elements never reaches the output.
            testo.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            testo += r.text();
            break;
        case QXmlStreamReader::EndElement:
            // Blank text adds no line, so an empty element and one holding only spaces compare
            // equal; non-blank text goes one level deeper than its element and is written before
            // the scope is popped.
            if (!testo.trimmed().isEmpty())
                righe << QString(ambiti.size() * 2 + 2, QLatin1Char(' ')) + QStringLiteral("\"%1\"").arg(testo.trimmed());
            testo.clear();
            ambiti.removeLast();
            break;
        default:
            break;
        }
    }
    // A parse error adds a line of its own, so a broken envelope fails the comparison instead of
    // being silently cut short.
    if (r.hasError())
        righe << QStringLiteral("XML non valido: %1").arg(r.errorString());
    return righe;
}

} // namespace

class TestGatewayWire : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void richiesta_data();
    void richiesta();

private:
    QTemporaryDir m_dir;
    // One simulator serves every row; it is cleared before each call rather than restarted.
    std::unique_ptr<sidisim::SidiSimulator> m_sim;
};

void TestGatewayWire::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SimulatoreInProcesso ambiente;
    ambiente.avvia(m_dir.path());
    // Only the simulator is kept beyond this function; it is moved out of the local environment
    // into the member.
    m_sim = std::move(ambiente.sim);
}

void TestGatewayWire::richiesta_data()
{
    // Rows carry only an index into casi(); the name of each case becomes the row's tag.
    QTest::addColumn<int>("caso");
    for (int i = 0; i < casi().size(); ++i)
        QTest::newRow(casi()[i].nome) << i;
}

void TestGatewayWire::richiesta()
{
    QFETCH(int, caso);
    const Caso &c = casi()[caso];
    // Cleared first, so only requests made by this row's call are searched.
    m_sim->clearRequests();
    try {
        c.chiamata();
    } catch (const std::exception &e) {
        // A business answer is fine here; only the request matters.
        qInfo("%s", e.what());
    }
    const QList<sidisim::RecordedRequest> richieste = m_sim->requests();
    const sidisim::RecordedRequest *vista = nullptr;
    // Keeps the last request bearing the operation's name, because a client may send other
    // operations, or retries, before it.
    for (const sidisim::RecordedRequest &r : richieste) {
        if (r.operation == QLatin1String(c.operazione))
            vista = &r;
    }
    QVERIFY2(vista, "the operation never reached the simulator");

    QFile file(QStringLiteral(SIDILINK_WIRE_DIR "/") + QLatin1String(c.file));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString tns = m_sim->namespaceOf(QLatin1String(c.porta));
    QByteArray atteso = file.readAll();
    // If the simulator serves the port at namespace N, {TNS} becomes N and {TYPES} becomes N
    // followed by "types/".
    atteso.replace("{TNS}", tns.toUtf8()).replace("{TYPES}", (tns + QStringLiteral("types/")).toUtf8());
    // The first line of the fixture holds the SOAPAction; everything after the first newline is
    // the envelope.
    const qsizetype fine = atteso.indexOf('\n');
    const QByteArray azione = atteso.left(fine).trimmed();
    QVERIFY(azione.startsWith("SOAPAction: "));
    // mid(12) drops "SOAPAction: ", eleven characters plus the space, and the remaining value must
    // match the header exactly.
    QCOMPARE(vista->header("SOAPAction"), azione.mid(12));

    const QStringList attese = canonico(atteso.mid(fine + 1));
    const QStringList viste = canonico(vista->body);
    // The shared length is compared first, so a failure names the first differing line and prints
    // the whole sent envelope. The size check that follows catches one list being a prefix of the
    // other.
    for (int i = 0; i < qMin(attese.size(), viste.size()); ++i) {
        if (attese[i] != viste[i]) {
            QFAIL(qPrintable(QStringLiteral("line %1 differs\nexpected: %2\nsent:     %3\nsent envelope:\n%4")
                                 .arg(i + 1)
                                 .arg(attese[i], viste[i], viste.join(QLatin1Char('\n')))));
        }
    }
    QCOMPARE(viste.size(), attese.size());
}

QTEST_GUILESS_MAIN(TestGatewayWire)
#include "test_gateway_wire.moc"
