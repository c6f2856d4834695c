// Pupils and multi-grade classes through the gateway's dispatcher (codes 9 to
// 12) against the simulator over HTTPS: the search, modify and insert
// decisions, what goes over the wire, the log lines, refused input, and the
// records SIDI stored before a failure reported in the message list; then the
// same through real processes (doksrv-call and the object's client, each with
// its YbAppDokSrv, and sidisim).
#include "SimulatoreInProcesso.h"
#include "GatewayProcessi.h"
#include "TDokRIOAlunno.h"
#include "TDokWSRIO.h"
#include "TNefConfig.h"
#include "TNefDati.h"
#include "TNefLog.h"
#include "TWSDokEsegui.h"

#include <DokWS.h>
#include <GestioneAlunnoSidiWSTrs.h>
#include <DokWSErrore.h>
#include <SidiConfig.h>
#include <SidiSimulator.h>
#include <Table.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

namespace {

// Checks the gateway's pupil and multi-grade class operations, dispatcher codes 9 to 12, against a
// SIDI simulator. initTestCase starts one in-process simulator whose fixture holds a pupil in each
// of two schools and one multi-grade class in kScuola. init then rewrites the ini empty and clears
// recorded requests and injected faults, but not what earlier tests stored, so later calls still
// see the pupils and classes inserted before them. Most tests call the dispatcher through esegui
// and then inspect the operations the simulator recorded, their request bodies, the output rows,
// the message list and the log. The last two tests start sidisim as a separate process with its
// own fixture file and drive the gateway through doksrv-call or a DokWS object.
const QString kScuola = QStringLiteral("RMIC81200X");
const QString kAltraScuola = QStringLiteral("RMIC81300Y");
// Code of the pupil seeded in kScuola with tax code kCfNoto; a search by either of them finds it.
const QString kNoto = QStringLiteral("7100001");
const QString kCfNoto = QStringLiteral("RSSMRA10A01H501X");
// Code of the seeded multi-grade class, whose component classes are 1A and 2A.
const QString kPluriclasse = QStringLiteral("8100001");

// A pupil's input row: every column the operations read, texts but the
// birth date.
dataset::Table inputAlunno(const QString &scuola, const QString &codice, const QString &cf, const QString &stato)
{
    dataset::Table t;
    // Each text column becomes a 100-character String field, and its value is pushed in the same
    // loop, so valori stays in field order.
    const QStringList testi = TDokRIOAlunno::ColonneTesto() + QStringList{"CodAlunnoSIDI", "StatoAlunno"};
    QVariantList valori;
    for (const QString &c : testi) {
        t.addField(c, dataset::FieldType::String, 100);
        // Only these columns get values; every other text column holds an empty string.
        if (c == QLatin1String("CodiceDeboleScuola"))
            valori << scuola;
        else if (c == QLatin1String("AnnoScolastico"))
            valori << QStringLiteral("2021");
        else if (c == QLatin1String("CodFiscale"))
            valori << cf;
        else if (c == QLatin1String("CodAlunnoSIDI"))
            valori << codice;
        else if (c == QLatin1String("StatoAlunno"))
            valori << stato;
        else if (c == QLatin1String("Cognome"))
            valori << QStringLiteral("ROSSI");
        else if (c == QLatin1String("AnnoCronologico"))
            valori << QStringLiteral("2");
        else
            valori << QString();
    }
    // DataNascita is a real date field while DataEvento is a dd/mm/yyyy text, yet modInsAlunno
    // reads both back as dates and expects both sent as yyyyMMdd: 3 May 2010 gives 20100503 and
    // "13/09/2021" gives 20210913.
    t.addField(QStringLiteral("DataNascita"), dataset::FieldType::Date);
    t.addField(QStringLiteral("DataEvento"), dataset::FieldType::String, 10);
    // The two date values come after the loop, matching the two fields added after the text
    // columns.
    valori << QDate(2010, 5, 3) << QStringLiteral("13/09/2021");
    t.append(valori);
    return t;
}

// A multi-grade class: one row per component class ("1A" is year 1, section A).
dataset::Table inputPluriclasse(const QString &codice, const QString &descrizione, const QStringList &classi)
{
    dataset::Table t;
    // Every column is a 250-character String, including AnnoCronologico.
    for (const char *c : {"AnnoScolastico", "CodiceDeboleScuola", "CodPluriclasse", "CodSedeSIDI", "Descrizione",
                          "AnnoCronologico", "Sezione"})
        t.addField(QString::fromLatin1(c), dataset::FieldType::String, 250);
    // Only the first character is the year, the rest is the section: "1A" gives "1" and "A", so a
    // two-digit year would split wrongly.
    for (const QString &classe : classi) {
        // Every row repeats the code, description, seat 12 and kScuola; only year and section
        // change.
        t.append({QStringLiteral("2021"), kScuola, codice, QStringLiteral("12"), descrizione, classe.left(1),
                  classe.mid(1)});
    }
    // The table is returned positioned on its first row.
    t.first();
    return t;
}

// The text of an element in a request body.
QString elemento(const QByteArray &corpo, const QString &nome)
{
    // Matches the first unprefixed element with that name, with any attributes, and captures its
    // text up to the next '<'. A missing element or an empty body gives an empty string, which the
    // tests use to assert that a call was not sent. For example, "<codAlunnoSidi> 7100001
    // </codAlunnoSidi>" gives " 7100001 " with the spaces kept.
    const QRegularExpression re(QStringLiteral("<%1[^>]*>([^<]*)</%1>").arg(nome));
    return re.match(QString::fromUtf8(corpo)).captured(1);
}

} // namespace

// QtTest fixture: each private slot is a test, and each _data slot supplies the rows of the test
// with the same name.
class TestGatewayAlunni : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void modInsAlunno_data();
    void modInsAlunno();
    void presaInCarico();
    void simulatorRemembersPupils();
    void modInsPluriclasse_data();
    void modInsPluriclasse();
    void cancellaPluriclasse();
    void badInputReachesNoSidi_data();
    void badInputReachesNoSidi();
    void answerThatDoesNotFitReportsThePupil();
    void failureAfterInsertionReportsThePupil_data();
    void failureAfterInsertionReportsThePupil();
    void dumpThatCannotBeWritten_data();
    void dumpThatCannotBeWritten();
    void doksrvCallRunsPupilsAndClasses();
    void failedCallOverProcesses_data();
    void failedCallOverProcesses();

private:
    // One call through the dispatcher, as the gateway object makes it.
    int esegui(int oper, dataset::Table &in, dataset::Table &out, dataset::Table &messaggi,
               TNefLog *log = nullptr);
    // Names of the requests the in-process simulator recorded since the last clear, in order.
    QStringList operazioni() const;
    // Body of the first recorded request for that operation, or an empty array if there was none.
    QByteArray corpo(const QString &operazione) const;
    // Replaces the in-process simulator's ini with the given text and has the configuration sync
    // before the next call.
    void scriviIni(const QString &testo);

    // sidisim as a process, with the school's one pupil and the faults given.
    bool avviaSimulatore(Simulatore &sim, const QString &cartella, const QJsonArray &guasti = {});
    // Runs the doksrv-call program with the given arguments and returns its exit code, or -1 on
    // timeout or crash.
    int doksrvCall(const Simulatore &sim, const QStringList &argomenti, QByteArray *out = nullptr);

    // Holds the in-process simulator's files for the whole run.
    QTemporaryDir m_dir;
    QString m_ini;
    // Supplies the installed gateway's file paths, programs, environment and log folder to the
    // process tests.
    GatewayInstallato m_gw;
    // Owned here so the simulator outlives the SimulatoreInProcesso that started it in
    // initTestCase.
    std::unique_ptr<sidisim::SidiSimulator> m_sim;
};

void TestGatewayAlunni::initTestCase()
{
    QVERIFY(m_dir.isValid());
    sidisim::SimFixture f = sidisim::SimFixture::defaults();
    // The known pupil, in state T, which modInsAlunno finds by code or by tax code.
    f.school(kScuola).pupils.append(QJsonObject{{"codAlunno", kNoto}, {"codiceFiscale", kCfNoto},
                                                {"cognome", "ROSSI"}, {"codiceDeboleScuola", kScuola},
                                                {"codiceForteScuola", kScuola}, {"statoAlunno", "T"}});
    // A pupil of the other school; presaInCarico moves it into kScuola by its tax code.
    f.school(kAltraScuola).pupils.append(QJsonObject{{"codAlunno", "7100002"}, {"codiceFiscale", "BNCGPP09B02F205Z"},
                                                     {"cognome", "BIANCHI"}, {"codiceDeboleScuola", kAltraScuola},
                                                     {"statoAlunno", "T"}});
    const QJsonArray componenti{QJsonObject{{"annoCronologico", "1"}, {"sezione", "A"}},
                                QJsonObject{{"annoCronologico", "2"}, {"sezione", "A"}}};
    // The seeded class: modInsPluriclasse finds it by code, or by the description "PLURICLASSE 1-2
    // A".
    f.school(kScuola).multiGradeClasses.append(QJsonObject{{"codPluriclasseSidi", kPluriclasse},
                                                           {"descrizione", "PLURICLASSE 1-2 A"},
                                                           {"annoScolastico", "2021"}, {"codiceSede", "12"},
                                                           {"codiceDeboleScuola", kScuola},
                                                           {"classiComponenti", componenti}});
    // Starting the simulator writes the ini that the gateway reads; both the ini path and the
    // simulator are kept before ambiente goes out of scope.
    SimulatoreInProcesso ambiente;
    ambiente.avvia(m_dir.path(), f);
    m_ini = ambiente.ini;
    m_sim = std::move(ambiente.sim);

    // Password file that doksrvCall passes to doksrv-call through --password-file.
    QFile pw(m_gw.file(QStringLiteral("password")));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write("demo\n");
}

void TestGatewayAlunni::init()
{
    // An empty ini restores the defaults after tests that set modificaAlunno_RX.
    scriviIni(QString());
    // Clearing requests makes operazioni and corpo see only this test's calls.
    m_sim->clearRequests();
    m_sim->clearInjections();
}

void TestGatewayAlunni::scriviIni(const QString &testo)
{
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo.toUtf8());
    f.close();
    // The configuration syncs after the file is closed, so the next call runs with the new text.
    TNefConfig::Config().sync();
}

int TestGatewayAlunni::esegui(int oper, dataset::Table &in, dataset::Table &out, dataset::Table &messaggi,
                              TNefLog *log)
{
    // The log may be null, in which case the call writes no log lines that the test reads.
    TWSDokEsegui d(oper, log, nullptr);
    d.setUtente(QStringLiteral("demo"));
    d.setPassword(QStringLiteral("demo"));
    // out and messaggi are replaced by fresh tables shaped for oper, so rows left over from an
    // earlier call in the same test never count.
    out = TNefDati::CreateOutput(oper);
    messaggi = TNefDati::CreateMessaggi();
    // Returns the dispatcher's result: 1 in the passing cases here, 0 when SIDI refused; refused
    // input throws instead of returning.
    return d.Esegui(in, out, messaggi);
}

QStringList TestGatewayAlunni::operazioni() const
{
    QStringList o;
    for (const auto &r : m_sim->requests())
        o << r.operation;
    return o;
}

QByteArray TestGatewayAlunni::corpo(const QString &operazione) const
{
    // Only the first match is returned; each call checked here sends each operation at most once.
    for (const auto &r : m_sim->requests()) {
        if (r.operation == operazione)
            return r.body;
    }
    return QByteArray();
}

void TestGatewayAlunni::modInsAlunno_data()
{
    QTest::addColumn<QString>("scuola");
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("cf");
    QTest::addColumn<QString>("stato");
    QTest::addColumn<int>("esito");
    QTest::addColumn<QStringList>("chiamate");
    // codAlunnoSidi of the modification; NUOVO for the code the insertion gave.
    QTest::addColumn<QString>("modificato");
    QTest::addColumn<QStringList>("statiRighe");  // StatoAlunno of each output row
    QTest::addColumn<QStringList>("log");         // the operation's own lines, in order

    const QString ricerca = QStringLiteral("ricercaAlunno");
    const QString inserisci = QStringLiteral("inserisciAlunno");
    const QString modifica = QStringLiteral("modificaAlunno");
    // The flow line expected in the log; the rows below list how many times it appears.
    const QString flusso = QStringLiteral(" Flusso : 'A4'");
    // The code is searched trimmed, "7100001", and found; the modification then carries it as
    // given, with the spaces, and one row in state T comes out.
    QTest::newRow("codice con spazi: cercato senza, inviato con")
        << kScuola << " " + kNoto + " " << kCfNoto << "T" << 1 << QStringList{ricerca, modifica} << " " + kNoto + " "
        << QStringList{"T"}
        << QStringList{flusso, "ricercaAlunno as=2021", "Alunno CodSIDI=" + kNoto + " CF=" + kCfNoto,
                       "modificaAlunno as=2021"};
    // The tax code is unknown and state F: search and insertion only, so the modification body is
    // empty and elemento returns "" as expected.
    QTest::newRow("nessun codice, nessun alunno, stato F")
        << kScuola << "" << "VRDLGU10A01H501A" << "F" << 1 << QStringList{ricerca, inserisci} << ""
        << QStringList{"F"} << QStringList{flusso, flusso};
    // State T: the pupil is inserted, giving a row in state F, then modified to T, giving a second
    // row; the modification carries the code the insertion returned.
    QTest::newRow("nessun codice, nessun alunno, stato T")
        << kScuola << "" << "VRDLGU10A01H501B" << "T" << 1 << QStringList{ricerca, inserisci, modifica} << "NUOVO"
        << QStringList{"F", "T"} << QStringList{flusso, flusso};
    // Only an uppercase F skips the modification: "f" is inserted, then modified with "f" sent as
    // is.
    QTest::newRow("stato f minuscolo non vale F")
        << kScuola << "" << "VRDLGU10A01H501C" << "f" << 1 << QStringList{ricerca, inserisci, modifica} << "NUOVO"
        << QStringList{"F", "f"} << QStringList{flusso, flusso};
    // Searching by an unknown code finds nothing, so the pupil is inserted.
    QTest::newRow("codice sconosciuto: inserito")
        << kScuola << "7999999" << "VRDLGU10A01H501D" << "F" << 1 << QStringList{ricerca, inserisci} << ""
        << QStringList{"F"} << QStringList{flusso, "ricercaAlunno as=2021", flusso};
    // With no code, the search by tax code finds kNoto, and the modification uses the code found.
    QTest::newRow("trovato per codice fiscale: modificato col codice trovato")
        << kScuola << "" << kCfNoto << "T" << 1 << QStringList{ricerca, modifica} << kNoto << QStringList{"T"}
        << QStringList{flusso};
    // The simulator refuses this school's search: result 0, no further call, no rows, and two
    // messages.
    QTest::newRow("ricerca rifiutata: nessun'altra chiamata")
        << "ERRSCUOLA1" << "" << "VRDLGU10A01H501E" << "T" << 0 << QStringList{ricerca} << "" << QStringList{}
        << QStringList{flusso};
}

void TestGatewayAlunni::modInsAlunno()
{
    QFETCH(QString, scuola);
    QFETCH(QString, codice);
    QFETCH(QString, cf);
    QFETCH(QString, stato);
    QFETCH(int, esito);
    QFETCH(QStringList, chiamate);
    QFETCH(QString, modificato);
    QFETCH(QStringList, statiRighe);
    QFETCH(QStringList, log);

    // Removing the earlier log leaves the file holding only this call's lines.
    QFile::remove(TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv.log"));
    TNefLog principale;
    principale.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    dataset::Table in = inputAlunno(scuola, codice, cf, stato);
    dataset::Table out, messaggi;
    // The log is passed so that the operation writes its lines into principale.
    QCOMPARE(esegui(9, in, out, messaggi, &principale), esito);
    principale.Close();

    QCOMPARE(operazioni(), chiamate);
    // The search by code sends it trimmed, and only it; by tax code, only that.
    const QByteArray cercato = corpo(QStringLiteral("ricercaAlunno"));
    // With a code the search carries it trimmed and no tax code; without one it carries only the
    // tax code. For example " 7100001 " is sent as "7100001" with an empty codiceFiscale.
    QCOMPARE(elemento(cercato, QStringLiteral("codAlunnoSidi")), codice.trimmed());
    QCOMPARE(elemento(cercato, QStringLiteral("codiceFiscale")), codice.trimmed().isEmpty() ? cf : QString());
    QCOMPARE(elemento(cercato, QStringLiteral("annoScolastico")), QStringLiteral("2021"));

    QCOMPARE(out.recordCount(), statiRighe.size());
    QStringList stati;
    // Output rows are numbered from 1.
    for (int r = 1; r <= out.recordCount(); ++r) {
        const dataset::Record riga = out.recordAt(r);
        stati << riga.asString(QStringLiteral("StatoAlunno"));
        QCOMPARE(riga.asString(QStringLiteral("CodFiscale")), cf);
        QCOMPARE(riga.asString(QStringLiteral("ScuolaSIDI")), scuola);
        QCOMPARE(riga.value(QStringLiteral("DataNascita")).toDate(), QDate(2010, 5, 3));
        QCOMPARE(riga.value(QStringLiteral("DataEvento")).toDate(), QDate(2021, 9, 13));
        QVERIFY(!riga.isNull(QStringLiteral("CodAlunnoSIDI")));
        // Every row carries the same code as the first, including rows written after an insertion.
        QCOMPARE(riga.asString(QStringLiteral("CodAlunnoSIDI")), out.recordAt(1).asString(QStringLiteral("CodAlunnoSIDI")));
    }
    QCOMPARE(stati, statiRighe);

    const QByteArray modifica = corpo(QStringLiteral("modificaAlunno"));
    // The code an insertion gives is only known after the call, so NUOVO is resolved from the
    // first output row.
    if (modificato == QLatin1String("NUOVO"))
        modificato = out.recordAt(1).asString(QStringLiteral("CodAlunnoSIDI"));
    QCOMPARE(elemento(modifica, QStringLiteral("codAlunnoSidi")), modificato);
    // Only when a modification was sent: state as input, both dates as yyyyMMdd, and flow A4.
    if (!modifica.isEmpty()) {
        QCOMPARE(elemento(modifica, QStringLiteral("statoAlunno")), stato);
        QCOMPARE(elemento(modifica, QStringLiteral("dataNascita")), QStringLiteral("20100503"));
        QCOMPARE(elemento(modifica, QStringLiteral("dataEvento")), QStringLiteral("20210913"));
        QCOMPARE(elemento(modifica, QStringLiteral("codFlusso")), QStringLiteral("A4"));
    }
    // On a refusal the message list has two records, whose first column holds 1 and then 2.
    if (esito != 1) {
        QCOMPARE(messaggi.recordCount(), 2);
        QCOMPARE(messaggi.recordAt(1).asInteger(0), 1);
        QCOMPARE(messaggi.recordAt(2).asInteger(0), 2);
    }

    QFile f(principale.NomeFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList proprie;
    // Drops everything up to the first colon and space, the log's line prefix, and keeps only
    // lines that start with one of the four operation texts; MultilineOption anchors ^ and $ on
    // each line.
    const QRegularExpression riga(QStringLiteral("^[^:]*: ((ricercaAlunno as=| Flusso :|Alunno CodSIDI=|modificaAlunno as=).*)$"),
                                  QRegularExpression::MultilineOption);
    for (auto it = riga.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
        proprie << it.next().captured(1);
    QCOMPARE(proprie, log);
}

void TestGatewayAlunni::presaInCarico()
{
    const QString cf = QStringLiteral("BNCGPP09B02F205Z");
    dataset::Table out, messaggi;
    dataset::Table in = inputAlunno(kScuola, QString(), cf, QStringLiteral("T"));
    // Code 10 takes in the other school's pupil by tax code alone and sends a single
    // presaInCarico.
    QCOMPARE(esegui(10, in, out, messaggi), 1);
    QCOMPARE(operazioni(), QStringList{"presaInCarico"});
    QCOMPARE(elemento(corpo(QStringLiteral("presaInCarico")), QStringLiteral("codiceFiscale")), cf);
    QCOMPARE(out.recordCount(), 1);
    out.first();
    // The pupil keeps its SIDI code and now belongs to this school.
    QCOMPARE(out.asString(QStringLiteral("CodAlunnoSIDI")), QStringLiteral("7100002"));
    QCOMPARE(out.asString(QStringLiteral("ScuolaSIDI")), kScuola);
    QCOMPARE(messaggi.recordCount(), 0);

    // A second time SIDI says no: no rows, its error in the messages.
    QCOMPARE(esegui(10, in, out, messaggi), 0);
    QCOMPARE(out.recordCount(), 0);
    QCOMPARE(messaggi.recordCount(), 1);
    messaggi.first();
    QVERIFY(messaggi.asString(QStringLiteral("descr")).contains(cf));
}

void TestGatewayAlunni::simulatorRemembersPupils()
{
    // Inserted once, then found by its tax code and modified, not inserted again.
    const QString cf = QStringLiteral("CSTPLA13F05H501U");
    dataset::Table out, messaggi;
    dataset::Table in = inputAlunno(kScuola, QString(), cf, QStringLiteral("F"));
    // State F with an unknown tax code: the pupil is only inserted, and its new code is read from
    // the output.
    QCOMPARE(esegui(9, in, out, messaggi), 1);
    const QString codice = out.recordAt(1).asString(QStringLiteral("CodAlunnoSIDI"));
    // Cleared so that operazioni shows only the second call.
    m_sim->clearRequests();
    in = inputAlunno(kScuola, QString(), cf, QStringLiteral("T"));
    // Same tax code, now in state T: the search finds it, so it is modified rather than inserted.
    QCOMPARE(esegui(9, in, out, messaggi), 1);
    QCOMPARE(operazioni(), (QStringList{"ricercaAlunno", "modificaAlunno"}));
    QCOMPARE(out.recordAt(1).asString(QStringLiteral("CodAlunnoSIDI")), codice);
    QCOMPARE(out.recordAt(1).asString(QStringLiteral("StatoAlunno")), QStringLiteral("T"));

    // Deleted, it is unknown by its code and inserted anew under another.
    using sidi::GestioneAlunnoSidiWSTrs;
    // The client is used directly to send cancellaAlunno, which none of the dispatcher codes used
    // here send.
    TDokRIOAlunno client(nullptr, nullptr);
    client.setUtente(QStringLiteral("demo"));
    client.setPassword(QStringLiteral("demo"));
    // The client is prepared from the input table before its header and Invoke are used.
    client.PreparaServizio(in);
    sidi::Value cancella = sidi::Value::object(GestioneAlunnoSidiWSTrs::InputCancellaAlunno());
    cancella.set(u"annoScolastico", sidi::Value("2021"));
    cancella.set(u"codiceDeboleScuola", sidi::Value(kScuola));
    cancella.set(u"codAlunnoSidi", sidi::Value(codice));
    // SIDI's esito 1 means the pupil was deleted.
    QCOMPARE(client.Invoke(GestioneAlunnoSidiWSTrs::cancellaAlunno(), {client.HeaderOp(), cancella})
                 .get(u"esito").toInt(),
             1);
    m_sim->clearRequests();
    in = inputAlunno(kScuola, codice, cf, QStringLiteral("F"));
    QCOMPARE(esegui(9, in, out, messaggi), 1);
    QCOMPARE(operazioni(), (QStringList{"ricercaAlunno", "inserisciAlunno"}));
    QVERIFY(out.recordAt(1).asString(QStringLiteral("CodAlunnoSIDI")) != codice);
}

void TestGatewayAlunni::modInsPluriclasse_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QStringList>("classi");
    QTest::addColumn<int>("esito");
    QTest::addColumn<QStringList>("chiamate");
    QTest::addColumn<QString>("modificata");  // codPluriclasseSidi of the modification

    const QString ricerca = QStringLiteral("ricercaPluriclasse");
    // No code: the search sends the trimmed description, finds nothing, and the class is inserted
    // with three components.
    QTest::newRow("nuova, tre classi") << "" << " PLURICLASSE 1-2-3 B " << QStringList{"1B", "2B", "3B"} << 1
                                       << QStringList{ricerca, "inserisciPluriclasse"} << "";
    // The code with a leading space is searched trimmed and found; the modification carries it as
    // given, with all three components, although the stored class has two.
    QTest::newRow("per codice con spazi") << " " + kPluriclasse << "PLURICLASSE 1-2 A" << QStringList{"1A", "2A", "3A"}
                                          << 1 << QStringList{ricerca, "modificaPluriclasse"} << " " + kPluriclasse;
    // Found by description, so the modification uses the stored code kPluriclasse.
    QTest::newRow("per descrizione trovata") << "" << "PLURICLASSE 1-2 A" << QStringList{"1A", "2A"} << 1
                                             << QStringList{ricerca, "modificaPluriclasse"} << kPluriclasse;
    // An unknown code is not inserted: result 0, no rows, and one message naming the code.
    QTest::newRow("codice sconosciuto: nessun inserimento") << "8999999" << "ALTRA" << QStringList{"4C", "5C"} << 0
                                                            << QStringList{ricerca} << "";
}

void TestGatewayAlunni::modInsPluriclasse()
{
    QFETCH(QString, codice);
    QFETCH(QString, descrizione);
    QFETCH(QStringList, classi);
    QFETCH(int, esito);
    QFETCH(QStringList, chiamate);
    QFETCH(QString, modificata);

    dataset::Table in = inputPluriclasse(codice, descrizione, classi);
    dataset::Table out, messaggi;
    QCOMPARE(esegui(11, in, out, messaggi), esito);
    QCOMPARE(operazioni(), chiamate);
    const QByteArray cercata = corpo(QStringLiteral("ricercaPluriclasse"));
    // The search carries the trimmed code, or, when the code is empty, the trimmed description.
    QCOMPARE(elemento(cercata, QStringLiteral("codPluriclasseSidi")), codice.trimmed());
    QCOMPARE(elemento(cercata, QStringLiteral("descrPluriclasse")), codice.trimmed().isEmpty() ? descrizione.trimmed() : QString());
    QCOMPARE(elemento(corpo(QStringLiteral("modificaPluriclasse")), QStringLiteral("codPluriclasseSidi")), modificata);

    // One component class per input row, in row order, on the wire.
    const QString scritta = chiamate.size() > 1 ? chiamate.last() : QString();
    QStringList inviate;
    // Each item whose tag names ClasseComponente, followed by its annoCronologico and sezione
    // elements, joined like "1B" for comparison with the input.
    const QRegularExpression componente(QStringLiteral("<item[^>]*ClasseComponente[^>]*>\\s*<annoCronologico[^>]*>([^<]*)"
                                                       "</annoCronologico>\\s*<sezione[^>]*>([^<]*)</sezione>"));
    for (auto it = componente.globalMatch(QString::fromUtf8(corpo(scritta))); it.hasNext();) {
        const auto m = it.next();
        inviate << m.captured(1) + m.captured(2);
    }
    QCOMPARE(inviate, scritta.isEmpty() ? QStringList{} : classi);

    // One row per component class of the answer.
    QCOMPARE(out.recordCount(), esito == 1 ? classi.size() : 0);
    for (int r = 1; r <= out.recordCount(); ++r) {
        const dataset::Record riga = out.recordAt(r);
        QCOMPARE(riga.asString(QStringLiteral("AnnoCronologico")) + riga.asString(QStringLiteral("Sezione")), classi[r - 1]);
        // The description comes back exactly as input, so the first row keeps " PLURICLASSE 1-2-3
        // B " with its spaces.
        QCOMPARE(riga.asString(QStringLiteral("Descrizione")), descrizione);
        QCOMPARE(riga.asString(QStringLiteral("CodSedeSIDI")), QStringLiteral("12"));
        QCOMPARE(riga.asString(QStringLiteral("ScuolaSIDI")), kScuola);
        QVERIFY(!riga.isNull(QStringLiteral("CodPluriclasse")));
    }
    if (esito != 1) {
        QCOMPARE(messaggi.recordCount(), 1);
        messaggi.first();
        QVERIFY(messaggi.asString(QStringLiteral("descr")).contains(codice));
    }
}

void TestGatewayAlunni::cancellaPluriclasse()
{
    // A class to delete, then the deletion, then the same deletion again.
    dataset::Table nuova = inputPluriclasse(QString(), QStringLiteral("DA CANCELLARE"), {"1D", "2D"});
    dataset::Table out, messaggi;
    // Creates the class through code 11, so its code is only known from the output.
    QCOMPARE(esegui(11, nuova, out, messaggi), 1);
    const QString codice = out.recordAt(1).asString(QStringLiteral("CodPluriclasse"));
    m_sim->clearRequests();

    // The deletion input needs only the code; the description is empty and one class row is
    // enough.
    dataset::Table in = inputPluriclasse(codice, QString(), {"1D"});
    QCOMPARE(esegui(12, in, out, messaggi), 1);
    QCOMPARE(operazioni(), QStringList{"cancellaPluriclasse"});
    QCOMPARE(elemento(corpo(QStringLiteral("cancellaPluriclasse")), QStringLiteral("codPluriclasseSidi")), codice);
    QCOMPARE(out.recordCount(), 0);
    // Deletion output has two columns and no rows.
    QCOMPARE(out.fieldCount(), 2);
    QCOMPARE(messaggi.recordCount(), 0);

    // The same deletion again is refused with result 0 and one message of type 1 naming the code.
    QCOMPARE(esegui(12, in, out, messaggi), 0);
    QCOMPARE(messaggi.recordCount(), 1);
    messaggi.first();
    QCOMPARE(messaggi.asInteger(QStringLiteral("Tipo")), 1);
    QVERIFY(messaggi.asString(QStringLiteral("descr")).contains(codice));
}

void TestGatewayAlunni::badInputReachesNoSidi_data()
{
    QTest::addColumn<int>("oper");
    QTest::addColumn<QString>("colonna");
    QTest::addColumn<int>("tipo");       // -1: the column is left out
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("errore");
    using dataset::FieldType;
    // A missing column is refused by name before any request.
    QTest::newRow("9 senza CodFiscale") << 9 << "CodFiscale" << -1 << QVariant() << "Campo 'CodFiscale' non trovato";
    QTest::newRow("9 senza CodAlunnoSIDI") << 9 << "CodAlunnoSIDI" << -1 << QVariant()
                                           << "Campo 'CodAlunnoSIDI' non trovato";
    // 31 February has no date, so the text is refused with the value quoted.
    QTest::newRow("9 data di nascita impossibile") << 9 << "DataNascita" << int(FieldType::String) << QVariant("31/02/2010")
                                                   << "Il campo 'DataNascita' non contiene una data valida: \"31/02/2010\"";
    // A numeric column is refused where a date is read, even if its digits look like one.
    QTest::newRow("9 DataEvento numerica") << 9 << "DataEvento" << int(FieldType::Integer) << QVariant(20210913)
                                           << "Il campo 'DataEvento' è di tipo numerico, non di tipo data";
    QTest::newRow("9 StatoAlunno vero/falso") << 9 << "StatoAlunno" << int(FieldType::Boolean) << QVariant(true)
                                              << "Il campo 'StatoAlunno' è di tipo vero/falso, non di tipo testo";
    QTest::newRow("10 senza CodSedeSIDI") << 10 << "CodSedeSIDI" << -1 << QVariant() << "Campo 'CodSedeSIDI' non trovato";
    QTest::newRow("10 data di nascita non data") << 10 << "DataNascita" << int(FieldType::String) << QVariant("3 maggio")
                                                 << "Il campo 'DataNascita' non contiene una data valida: \"3 maggio\"";
    QTest::newRow("11 senza Sezione") << 11 << "Sezione" << -1 << QVariant() << "Campo 'Sezione' non trovato";
    QTest::newRow("11 Descrizione data") << 11 << "Descrizione" << int(FieldType::Date) << QVariant(QDate(2021, 1, 1))
                                         << "Il campo 'Descrizione' è di tipo data, non di tipo testo";
    QTest::newRow("12 senza CodPluriclasse") << 12 << "CodPluriclasse" << -1 << QVariant()
                                             << "Campo 'CodPluriclasse' non trovato";
    // Values the answer would give back into an integer column of the output:
    // refused before the call, not after SIDI stored the pupil.
    QTest::newRow("9 CodSedeSIDI non numerico")
        << 9 << "CodSedeSIDI" << int(FieldType::String) << QVariant("RMEE81201Y")
        << "Il valore 'RMEE81201Y' non è un intero a 32 bit valido per il campo 'CodSedeSIDI'";
    QTest::newRow("9 AnnoCronologico romano")
        << 9 << "AnnoCronologico" << int(FieldType::String) << QVariant("II")
        << "Il valore 'II' non è un intero a 32 bit valido per il campo 'AnnoCronologico'";
    // 99999999999 is above 2147483647, the largest 32-bit integer, so it is refused.
    QTest::newRow("10 NumOreSett oltre l'intero")
        << 10 << "NumOreSett" << int(FieldType::String) << QVariant("99999999999")
        << "Il valore '99999999999' non è un intero a 32 bit valido per il campo 'NumOreSett'";
    QTest::newRow("11 CodSedeSIDI non numerico")
        << 11 << "CodSedeSIDI" << int(FieldType::String) << QVariant("RMEE81201Y")
        << "Il valore 'RMEE81201Y' non è un intero a 32 bit valido per il campo 'CodSedeSIDI'";
}

void TestGatewayAlunni::badInputReachesNoSidi()
{
    QFETCH(int, oper);
    QFETCH(QString, colonna);
    QFETCH(int, tipo);
    QFETCH(QVariant, valore);
    QFETCH(QString, errore);
    // Codes 9 and 10 start from a valid pupil input, 11 and 12 from a valid class input with the
    // seeded code.
    const dataset::Table buono = oper <= 10 ? inputAlunno(kScuola, QString(), QStringLiteral("VRDLGU10A01H501Z"), "T")
                                            : inputPluriclasse(kPluriclasse, QStringLiteral("X"), {"1A", "2A"});
    // The same input with the one column changed or left out.
    dataset::Table in;
    // Field definitions are copied unchanged except the one column, which gets the new type with
    // size 20, or is dropped when tipo is -1.
    for (const dataset::Field &f : buono.fields()) {
        if (f.name != colonna)
            in.addField(f.name, f.type, f.size);
        else if (tipo >= 0)
            in.addField(f.name, dataset::FieldType(tipo), 20);
    }
    // Values are copied row by row; the changed column takes valore and a dropped column takes
    // nothing, keeping each row aligned with the fields.
    for (int r = 1; r <= buono.recordCount(); ++r) {
        QVariantList valori;
        for (const dataset::Field &f : buono.fields()) {
            if (f.name != colonna)
                valori << buono.recordAt(r).value(f.name);
            else if (tipo >= 0)
                valori << valore;
        }
        in.append(valori);
    }
    in.first();
    dataset::Table out, messaggi;
    // The input must throw; if esegui returns, the test fails.
    try {
        esegui(oper, in, out, messaggi);
        QFAIL("accepted");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), errore);
    }
    // Refused input sends no request and adds no message.
    QCOMPARE(m_sim->requests().size(), 0);
    QCOMPARE(messaggi.recordCount(), 0);
}

// SIDI's answer holds a value the output cannot take (a code of its own, not
// one the call sent): SIDI has taken the pupil in all the same, and the message
// list says so beside the error.
void TestGatewayAlunni::answerThatDoesNotFitReportsThePupil()
{
    const QString cf = QStringLiteral("VRDMRA09B02F205Q");
    // This pupil carries "3B" in codArticolazione, which the answer to presaInCarico passes back
    // into an integer output column.
    m_sim->fixture().school(kAltraScuola).pupils.append(
        QJsonObject{{"codAlunno", "7100009"}, {"codiceFiscale", cf}, {"cognome", "VERDI"},
                    {"codiceDeboleScuola", kAltraScuola}, {"statoAlunno", "T"}, {"codArticolazione", "3B"}});
    dataset::Table in = inputAlunno(kScuola, QString(), cf, QStringLiteral("T"));
    dataset::Table out, messaggi;
    QString visto;
    try {
        esegui(10, in, out, messaggi);
        QFAIL("accepted");
    } catch (const std::exception &e) {
        visto = QString::fromUtf8(e.what());
    }
    // The error names the output column CodClasseArticolata, not the input column.
    QCOMPARE(visto, QStringLiteral("Il valore '3B' non è un intero a 32 bit valido per il campo 'CodClasseArticolata'"));
    QCOMPARE(operazioni(), QStringList{"presaInCarico"});
    QCOMPARE(messaggi.recordCount(), 1);
    messaggi.first();
    // The single message has code REGISTRATO and names both the code and the tax code of the pupil
    // SIDI took in.
    QCOMPARE(messaggi.asString(QStringLiteral("codice")), QStringLiteral("REGISTRATO"));
    QCOMPARE(messaggi.asString(QStringLiteral("descr")),
             QStringLiteral("Già registrato in SIDI prima dell'errore: alunno CodAlunnoSIDI 7100009, CodFiscale %1")
                 .arg(cf));
}

void TestGatewayAlunni::failureAfterInsertionReportsThePupil_data()
{
    QTest::addColumn<int>("guasto");
    QTest::addColumn<QString>("errore");  // a part of the error text
    QTest::newRow("SOAP fault") << int(sidisim::SimInjection::Kind::SoapFault) << "Servizio sospeso";
    QTest::newRow("HTTP 500") << int(sidisim::SimInjection::Kind::Http500) << "500";
    // An empty part always matches, so for a timeout only a non-empty error text is required.
    QTest::newRow("tempo scaduto") << int(sidisim::SimInjection::Kind::Slow) << "";
}

void TestGatewayAlunni::failureAfterInsertionReportsThePupil()
{
    QFETCH(int, guasto);
    QFETCH(QString, errore);
    // Set before the call; init restores the empty ini for the next test.
    scriviIni(QStringLiteral("[INTERNET]\nmodificaAlunno_RX=1\n"));
    sidisim::SimInjection g;
    g.kind = sidisim::SimInjection::Kind(guasto);
    g.text = QStringLiteral("Servizio sospeso");
    g.delayMs = 3000;
    g.operation = QStringLiteral("modificaAlunno");
    // The fault hits only the first modificaAlunno, the one this call makes after its insertion.
    g.times = 1;
    m_sim->inject(g);

    // The last character is 'A' plus the fault kind, so each row inserts a new pupil; a tax code
    // from an earlier row would be found and modified instead.
    const QString cf = QStringLiteral("GLLNNA11C41H501%1").arg(QChar(u'A' + guasto));
    dataset::Table in = inputAlunno(kScuola, QString(), cf, QStringLiteral("T"));
    dataset::Table out, messaggi;
    QString visto;
    try {
        esegui(9, in, out, messaggi);
        QFAIL("accepted");
    } catch (const std::exception &e) {
        visto = QString::fromUtf8(e.what());
    }
    QVERIFY2(!visto.isEmpty() && visto.contains(errore), qPrintable(visto));
    // Search and insertion succeeded; the failure comes at the third call.
    QCOMPARE(operazioni(), (QStringList{"ricercaAlunno", "inserisciAlunno", "modificaAlunno"}));

    // SIDI holds the new pupil; the message list says which.
    QString codice;
    // The stored pupil is found in the simulator's fixture by tax code, since the failed call
    // returns no output.
    for (const QJsonObject &p : m_sim->fixture().school(kScuola).pupils) {
        if (p.value(QLatin1String("codiceFiscale")).toString() == cf)
            codice = p.value(QLatin1String("codAlunno")).toString();
    }
    QVERIFY(!codice.isEmpty());
    QCOMPARE(messaggi.recordCount(), 1);
    messaggi.first();
    // The message that SIDI already holds the pupil has type 2.
    QCOMPARE(messaggi.asInteger(QStringLiteral("Tipo")), 2);
    QCOMPARE(messaggi.asString(QStringLiteral("descr")),
             QStringLiteral("Già registrato in SIDI prima dell'errore: alunno CodAlunnoSIDI %1, CodFiscale %2")
                 .arg(codice, cf));
}

// A dump name taken by something that is not a file (a folder here): the
// request's dump fails the call before anything reaches SIDI; the answer's,
// once SIDI stored the pupil, is only logged and the call reports the pupil.
void TestGatewayAlunni::dumpThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("risposta");
    QTest::addColumn<QString>("cf");
    QTest::newRow("request") << false << QStringLiteral("VRDLGU11C41H501K");
    QTest::newRow("response") << true << QStringLiteral("VRDLGU11C41H501L");
}

void TestGatewayAlunni::dumpThatCannotBeWritten()
{
    QFETCH(bool, risposta);
    QFETCH(QString, cf);
    const QString metodo = QStringLiteral("inserisciAlunno");
    // The dump path of the insertion's request or answer, which must lie in the log folder.
    const QString dump = risposta ? TDokWSRIO::FileRisposta(metodo) : TDokWSRIO::FileRichiesta(metodo);
    QVERIFY(dump.startsWith(TNefLog::GetTempPath()));
    // A leftover file from an earlier call is removed, so mkpath can create a folder with the same
    // name, which the dump cannot then be written to.
    QFile::remove(dump); // an earlier call's dump
    QVERIFY(QDir().mkpath(dump));
    // The folder is removed when the test ends, whether the test passes or fails.
    const auto togli = qScopeGuard([&dump] { QDir().rmdir(dump); });

    QFile::remove(TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv.log"));
    TNefLog principale;
    principale.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
    dataset::Table in = inputAlunno(kScuola, QString(), cf, QStringLiteral("T"));
    dataset::Table out, messaggi;
    QString errore;
    int esito = -1;
    try {
        esito = esegui(9, in, out, messaggi, &principale);
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    principale.Close();

    QString codice;
    for (const QJsonObject &p : m_sim->fixture().school(kScuola).pupils) {
        if (p.value(QLatin1String("codiceFiscale")).toString() == cf)
            codice = p.value(QLatin1String("codAlunno")).toString();
    }
    // A request dump that cannot be written stops the call before insertion: only the search
    // reached SIDI, and no pupil was stored.
    if (!risposta) {
        QVERIFY2(errore.contains(QStringLiteral("Impossibile scrivere il file %1").arg(dump)), qPrintable(errore));
        QCOMPARE(operazioni(), QStringList{"ricercaAlunno"});
        QVERIFY(codice.isEmpty());
        return;
    }
    // An answer dump that cannot be written does not fail the call: it returns 1 with the pupil's
    // code, and the error appears only in the log.
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(esito, 1);
    QVERIFY(!codice.isEmpty());
    QVERIFY(out.recordCount() >= 1);
    QCOMPARE(out.recordAt(1).asString(QStringLiteral("CodAlunnoSIDI")), codice);
    QFile log(TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Impossibile scrivere il file %1").arg(dump)));
}

bool TestGatewayAlunni::avviaSimulatore(Simulatore &sim, const QString &cartella, const QJsonArray &guasti)
{
    const QJsonObject alunno{{"codAlunno", kNoto}, {"codiceFiscale", kCfNoto}, {"cognome", "ROSSI"},
                             {"codiceDeboleScuola", kScuola}, {"statoAlunno", "T"}};
    // User demo with password demo, the faults given, and one school holding the known pupil.
    const QJsonObject fixture{{"users", QJsonObject{{"demo", "demo"}}},
                              {"injections", guasti},
                              {"schools", QJsonObject{{kScuola, QJsonObject{{"pupils", QJsonArray{alunno}}}}}}};
    const QString file = QDir(cartella).filePath(QStringLiteral("fixture.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(fixture).toJson());
    f.close();
    // Returns false if the fixture file cannot be written; otherwise the result of starting
    // sidisim with --fixture.
    return sim.avvia(cartella, {QStringLiteral("--fixture"), file});
}

int TestGatewayAlunni::doksrvCall(const Simulatore &sim, const QStringList &argomenti, QByteArray *out)
{
    QProcess p;
    // The gateway's environment is pointed at this simulator's ini.
    p.setProcessEnvironment(m_gw.ambiente(sim.ini()));
    // The child's error output goes to the test's own, so its messages show in the test log.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Credentials come first: user demo and the password file written in initTestCase, followed by
    // the caller's arguments.
    p.start(m_gw.doksrvCall(), QStringList{QStringLiteral("--user"), QStringLiteral("demo"),
                                           QStringLiteral("--password-file"), m_gw.file(QStringLiteral("password"))}
                                   + argomenti);
    // Gives up after 60 seconds and returns -1.
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    // A crash returns -1, so it is never mistaken for exit code 0 or 1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestGatewayAlunni::doksrvCallRunsPupilsAndClasses()
{
    QTemporaryDir cartella;
    Simulatore sim;
    QVERIFY(avviaSimulatore(sim, cartella.path()));
    // A failed QVERIFY inside the lambda leaves only the lambda, but the test is still recorded as
    // failed.
    auto scriviPacchetto = [&](const QString &nome, const dataset::Table &t) {
        QFile f(m_gw.file(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(t.toPacket());
    };
    // Shadows the member esegui. It returns the standard output on exit 0, otherwise "<code>
    // uscita", so a failed QCOMPARE shows the exit code; exit 1 gives "1 uscita".
    auto esegui = [&](int oper, const QString &input) {
        QByteArray out;
        const int uscita = doksrvCall(sim, {QStringLiteral("esegui"), QString::number(oper), QStringLiteral("--input"),
                                            m_gw.file(input), QStringLiteral("--output"), m_gw.file(QStringLiteral("out.cbor")),
                                            QStringLiteral("--messages"), m_gw.file(QStringLiteral("msg.cbor"))},
                                      &out);
        return uscita == 0 ? out : QByteArray::number(uscita) + " uscita";
    };
    // Reads the output table that the last call wrote to out.cbor.
    auto uscita = [&] { return dataset::Table::fromPacket(m_gw.leggiByte(m_gw.file(QStringLiteral("out.cbor")))); };

    // A new pupil in state T: inserted, then modified; two rows.
    scriviPacchetto(QStringLiteral("alunno.cbor"), inputAlunno(kScuola, QString(), QStringLiteral("NREFBA12D03H501K"), "T"));
    // doksrv-call prints the operation's result, here 1 followed by a newline.
    QCOMPARE(esegui(9, QStringLiteral("alunno.cbor")), QByteArray("1\n"));
    dataset::Table righe = uscita();
    QCOMPARE(righe.recordCount(), 2);
    QCOMPARE(righe.recordAt(2).asString(QStringLiteral("StatoAlunno")), QStringLiteral("T"));
    // Search, insertion and modification reached the simulator.
    QCOMPARE(sim.richieste(), 3);

    // A multi-grade class of three classes, then its deletion.
    scriviPacchetto(QStringLiteral("pluri.cbor"), inputPluriclasse(QString(), QStringLiteral("TRE CLASSI"), {"1E", "2E", "3E"}));
    QCOMPARE(esegui(11, QStringLiteral("pluri.cbor")), QByteArray("1\n"));
    righe = uscita();
    QCOMPARE(righe.recordCount(), 3);
    const QString codice = righe.recordAt(1).asString(QStringLiteral("CodPluriclasse"));
    QVERIFY(!codice.isEmpty());
    // Deletion input carrying the code the insertion returned.
    scriviPacchetto(QStringLiteral("cancella.cbor"), inputPluriclasse(codice, QString(), {"1E"}));
    QCOMPARE(esegui(12, QStringLiteral("cancella.cbor")), QByteArray("1\n"));
    QCOMPARE(uscita().recordCount(), 0);
    // Searched again by its description, it is gone: a new one is inserted.
    QCOMPARE(esegui(11, QStringLiteral("pluri.cbor")), QByteArray("1\n"));
    QVERIFY(uscita().recordAt(1).asString(QStringLiteral("CodPluriclasse")) != codice);
}

void TestGatewayAlunni::failedCallOverProcesses_data()
{
    QTest::addColumn<QString>("guasto");   // injected on modificaAlunno; empty for none
    QTest::addColumn<QString>("togli");    // input column left out
    QTest::addColumn<QString>("errore");   // a part of the error text
    QTest::addColumn<int>("richieste");    // requests that reached SIDI
    // Three requests: search, insertion and the failing modification.
    QTest::newRow("SOAP fault dopo l'inserimento") << "soap-fault" << "" << "Servizio sospeso" << 3;
    QTest::newRow("HTTP 500 dopo l'inserimento") << "http-500" << "" << "500" << 3;
    QTest::newRow("tempo scaduto dopo l'inserimento") << "slow" << "" << "" << 3;
    // A missing column stops the call before any request, and no fault is needed.
    QTest::newRow("colonna mancante") << "" << "Sezione" << "Campo 'Sezione' non trovato" << 0;
}

void TestGatewayAlunni::failedCallOverProcesses()
{
    QFETCH(QString, guasto);
    QFETCH(QString, togli);
    QFETCH(QString, errore);
    QFETCH(int, richieste);
    QTemporaryDir cartella;
    Simulatore sim;
    QJsonArray guasti;
    if (!guasto.isEmpty()) {
        // times 2 covers the two calls below, each of which reaches modificaAlunno.
        guasti.append(QJsonObject{{"kind", guasto}, {"operation", "modificaAlunno"}, {"times", 2},
                                  {"text", "Servizio sospeso"}, {"delayMs", 4000}});
    }
    QVERIFY(avviaSimulatore(sim, cartella.path(), guasti));
    // Written into the gateway's own ini; both paths below reset it to empty before their
    // remaining checks.
    m_gw.scriviIni(QStringLiteral("[INTERNET]\nmodificaAlunno_RX=1\n"));

    // Builds a state-T pupil input without the togli column; with togli empty every column is
    // kept, since none has an empty name.
    auto input = [&togli](const QString &cf) {
        const dataset::Table pieno = inputAlunno(kScuola, QString(), cf, QStringLiteral("T"));
        dataset::Table in;
        QVariantList valori;
        for (const dataset::Field &f : pieno.fields()) {
            if (f.name != togli) {
                in.addField(f.name, f.type, f.size);
                valori << pieno.recordAt(1).value(f.name);
            }
        }
        in.append(valori);
        return in;
    };
    const QString cf = QStringLiteral("FRRLCU12E04H501W");
    const dataset::Table in = input(cf);

    // The DokWS object runs the gateway program with an environment pointed at this simulator.
    DokWS::Opzioni o;
    o.programma = m_gw.programma();
    o.ambiente = m_gw.ambiente(sim.ini());
    DokWS oggetto(o);
    oggetto.setUtente(QStringLiteral("demo"));
    oggetto.setPassword(QStringLiteral("demo"));
    QByteArray out("non toccato");
    QString visto;
    try {
        // The failure is expected to arrive as a DokWSErrore.
        oggetto.Esegui(9, in.toPacket(), out);
        QFAIL("accepted");
    } catch (const DokWSErrore &e) {
        visto = e.messaggio();
    }
    QVERIFY2(!visto.isEmpty() && visto.contains(errore), qPrintable(visto));
    // Counted by the simulator process itself, because the in-process simulator's request list
    // does not see this call.
    QCOMPARE(sim.richieste(), richieste);

    // After the failed call the message list names what SIDI stored.
    const dataset::Table messaggi = dataset::Table::fromPacket(oggetto.ListaMessaggi());
    if (richieste == 0) {
        m_gw.scriviIni(QString());
        QCOMPARE(messaggi.recordCount(), 0);
        return;
    }
    QCOMPARE(messaggi.recordCount(), 1);
    const dataset::Record m = messaggi.recordAt(1);
    QCOMPARE(m.asInteger(QStringLiteral("Tipo")), 2);
    // The code is not known here, so the pattern accepts 7 followed by six digits, with exactly
    // this tax code at the end.
    const QRegularExpression atteso(QStringLiteral("^Già registrato in SIDI prima dell'errore: alunno CodAlunnoSIDI "
                                                   "7\\d{6}, CodFiscale %1$").arg(cf));
    QVERIFY2(atteso.match(m.asString(QStringLiteral("descr"))).hasMatch(), qPrintable(m.asString(QStringLiteral("descr"))));
    // And so does the log of the call.
    QVERIFY(m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log")).contains(m.asString(QStringLiteral("descr"))));

    // A script gets the same list from doksrv-call, whose call fails.
    {
        QFile f(m_gw.file(QStringLiteral("guasto.cbor")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A second pupil with a different tax code, so it is inserted again before the fault hits.
        f.write(input(QStringLiteral("MRNLSN12E04H501V")).toPacket());
    }
    const QString lista = m_gw.file(QStringLiteral("messaggi-guasto.cbor"));
    QFile::remove(lista);
    // The failed call makes doksrv-call exit with 1, yet it writes the message list to the given
    // file.
    QCOMPARE(doksrvCall(sim, {QStringLiteral("esegui"), QStringLiteral("9"), QStringLiteral("--input"),
                              m_gw.file(QStringLiteral("guasto.cbor")), QStringLiteral("--messages"), lista}),
             1);
    m_gw.scriviIni(QString());
    const dataset::Table daScript = dataset::Table::fromPacket(m_gw.leggiByte(lista));
    QCOMPARE(daScript.recordCount(), 1);
    // The script's message names the second pupil's tax code.
    QVERIFY(daScript.recordAt(1).asString(QStringLiteral("descr")).endsWith(QStringLiteral("MRNLSN12E04H501V")));
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestGatewayAlunni)
#include "test_gateway_alunni.moc"
