// The downloads of the gateway (school archives and pupil registry) run by
// TWSDokDownload against the simulator over HTTPS: the packets and their
// mapping, business failures, faults.
#include "SimulatoreInProcesso.h"
#include "TabellaRiga.h"
#include "TDokRIOAlunno.h"
#include "TDokRIOClasse.h"
#include "TDokWS.h"
#include "TDokWSRIO.h"
#include "TNefConfig.h"
#include "TNefDati.h"
#include "TWSDokDownload.h"

#include <AccessoSidiWSTrs.h>
#include <SidiConfig.h>
#include <TDokRioBase.h>
#include <SidiSimulator.h>
#include <SoapError.h>
#include <Table.h>

#include <QDate>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

namespace {

// School code and school year sent with every download unless a test passes another school.
const QString kScuola = QStringLiteral("RMIC81200X");
const QString kAnno = QStringLiteral("2021");

// Builds one class entry for the simulator fixture; every class built here sits in site 0001 with
// school time 30.
QJsonObject classe(const char *anno, const char *sezione)
{
    return {{"annoCronologico", anno}, {"sezione", sezione}, {"codiceSedeSidi", "0001"}, {"tempoScuola", "30"}};
}

// Builds one pupil entry whose code is n and whose surname is Cognome followed by n, so pupils in
// a generated list are distinct and their codes follow their position.
QJsonObject alunno(int n, const char *anno, const char *sezione)
{
    return {{"codAlunno", QString::number(n)},
            {"cognome", QStringLiteral("Cognome%1").arg(n)},
            {"annoCronologico", anno},
            {"sezione", sezione},
            {"codiceSedeSidi", "0001"}};
}

} // namespace

// Runs the gateway against one in-process simulator serving from a temporary directory;
// initTestCase starts it once and init clears what the previous test injected or recorded.
class TestGatewayDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void archiveWithEmptyListsGivesEightEmptyPackets();
    void archiveMapping_data();
    void archiveMapping();
    void archiveReadAlikeWithReferences();
    void archiveBusinessFailure();
    void archiveOtherOutcomeFails();
    void registryRows_data();
    void registryRows();
    void registryMapping();
    void registryErrorsBecomeMessages();
    void simulatorServesAccessArchives();
    void downloadsShowWhatWasInserted();
    void faultsEndTheCall_data();
    void faultsEndTheCall();

private:
    // One download; the outcome, its packets and its error packets.
    int scarica(int oper, const QString &scuola, QByteArrayList &output, QByteArrayList &errori);

    // Declared before m_sim, so it is destroyed after the simulator.
    QTemporaryDir m_dir;
    std::unique_ptr<sidisim::SidiSimulator> m_sim;
};

void TestGatewayDownload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The fixture is read from a JSON file under the directory named by SIDILINK_SOURCE_DIR; two
    // schools are then changed before the simulator starts.
    sidisim::SimFixture fixture = sidisim::SimFixture::fromFile(
        qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/gateway/download.json"));
    // Two classes of 20 and 22 pupils, stored interleaved: the registry
    // groups them by class all the same.
    sidisim::SimSchool &grande = fixture.school(QStringLiteral("RMEE00042X"));
    grande.classes = {classe("1", "A"), classe("2", "A")};
    // Pupils 1 to 40 alternate, odd i going to 2A and even i to 1A, and pupils 41 and 42 go to 2A:
    // 20 pupils in 1A and 22 in 2A.
    for (int i = 0; i < 42; ++i)
        grande.pupils.append(i < 40 ? alunno(i + 1, i % 2 ? "2" : "1", "A") : alunno(i + 1, "2", "A"));
    // Classes without pupils.
    fixture.school(QStringLiteral("RMEE00000E")).classes = {classe("1", "A"), classe("1", "B")};
    // Only the simulator is kept, moved into m_sim; ambiente is local and is destroyed when this
    // function returns.
    SimulatoreInProcesso ambiente;
    ambiente.avvia(m_dir.path(), fixture);
    m_sim = std::move(ambiente.sim);
}

void TestGatewayDownload::init()
{
    // Injected faults and recorded requests would otherwise carry over from one test into the
    // next.
    m_sim->clearInjections();
    m_sim->clearRequests();
}

// Builds a fresh TWSDokDownload with the demo credentials and the fixed year and returns
// Download's outcome; the tests expect 1 with data packets in output, and 0 with one message
// packet in errori on a business failure.
int TestGatewayDownload::scarica(int oper, const QString &scuola, QByteArrayList &output, QByteArrayList &errori)
{
    TWSDokDownload d(oper, nullptr, nullptr);
    d.setUtente(QStringLiteral("demo"));
    d.setPassword(QStringLiteral("demo"));
    d.setCodMecc(scuola);
    d.setAnnoScol(kAnno);
    return d.Download(output, errori);
}

void TestGatewayDownload::archiveWithEmptyListsGivesEightEmptyPackets()
{
    QByteArrayList out, errori;
    // A school SIDI holds nothing of.
    QCOMPARE(scarica(100, QStringLiteral("RMMM00000Z"), out, errori), 1);
    QVERIFY(errori.isEmpty());
    // Each of the eight packets must match, by position, the layout built by the factory at the
    // same index, even when it holds no rows.
    const QList<dataset::Table> layout = {
        TNefDati::CreateOutput(4),
        TNefDati::InitOutputTempoScuolaSidi(),
        TNefDati::InitOutputFrazioneTemporaleSidi(),
        TNefDati::InitOutputClassiSidi(),
        TNefDati::InitOutputAnagrafePluriclasse(),
        TNefDati::InitOutputIndirizzoSidi(),
        TNefDati::InitOutputTipoInterruzFrequenza(),
        TNefDati::InitOutputIndirizzoMinisteriale(),
    };
    QCOMPARE(out.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const dataset::Table t = dataset::Table::fromPacket(out[i]);
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(t.fields(), layout[i].fields());
    }
}

void TestGatewayDownload::archiveMapping_data()
{
    QTest::addColumn<int>("pacchetto");
    QTest::addColumn<int>("riga");
    QTest::addColumn<QString>("colonna");
    QTest::addColumn<QVariant>("atteso");
    const QVariant nullo;
    // Each row names a packet index (0-based), a record number (1-based), a column and the
    // expected value; a default QVariant means the field must be Null.
    QTest::newRow("sede: anno della chiamata") << 0 << 1 << "annoScolastico" << QVariant(kAnno);
    QTest::newRow("sede: codiceSede") << 0 << 1 << "codiceSedeSidi" << QVariant("0001");
    QTest::newRow("sede: codice forte") << 0 << 1 << "codiceForteScuola" << QVariant("RMIC81200F");
    QTest::newRow("sede: telefono") << 0 << 1 << "Telefono" << QVariant("0687654321");
    QTest::newRow("sede: cap") << 0 << 1 << "Cap" << QVariant("00100");
    // Both validity dates reach the packet as QDate, whichever of the two accepted text forms they
    // were sent in.
    QTest::newRow("sede: fine gg/mm/aaaa") << 0 << 1 << "dataFineValidita" << QVariant(QDate(2025, 8, 31));
    QTest::newRow("sede: inizio aaaammgg") << 0 << 1 << "dataInizioValidita" << QVariant(QDate(2020, 9, 1));
    QTest::newRow("sede senza fine") << 0 << 2 << "dataFineValidita" << nullo;
    // Columns expected as int, such as TempoScuola, CodicePluriClasse and CodiceSedeSidi, must
    // come back as integers, not as text.
    QTest::newRow("tempo scuola") << 1 << 2 << "TempoScuola" << QVariant(27);
    QTest::newRow("tempo scuola: codice della chiamata") << 1 << 2 << "codiceDeboleScuola" << QVariant(kScuola);
    QTest::newRow("frazione") << 2 << 1 << "FrazioneTemporale" << QVariant(2);
    QTest::newRow("frazione: tipo") << 2 << 1 << "TipoFrazioneTemporale" << QVariant("Q");
    QTest::newRow("classe: pluriclasse") << 3 << 2 << "CodicePluriClasse" << QVariant(9001);
    QTest::newRow("classe: sede") << 3 << 2 << "CodiceSedeSidi" << QVariant(2);
    QTest::newRow("classe: sezione") << 3 << 2 << "Sezione" << QVariant("B");
    QTest::newRow("classe: senza fonte") << 3 << 1 << "CodiceIndirizzoSidi" << nullo;
    // The multi-grade class yields one row per component, so rows 1 and 2 carry years 2 and 3
    // under the same code 9001.
    QTest::newRow("pluriclasse: prima componente") << 4 << 1 << "AnnoCronologico" << QVariant(2);
    QTest::newRow("pluriclasse: seconda componente") << 4 << 2 << "AnnoCronologico" << QVariant(3);
    QTest::newRow("pluriclasse: codice") << 4 << 2 << "CodPluriclasse" << QVariant(9001);
    QTest::newRow("pluriclasse: sede") << 4 << 2 << "CodSedeSidi" << QVariant(2);
    QTest::newRow("pluriclasse: descrizione") << 4 << 2 << "DescrPluriclasse" << QVariant("Pluriclasse 2B-3B");
    QTest::newRow("indirizzo: codIndSidi") << 5 << 1 << "IndirizzoScuola" << QVariant(77);
    QTest::newRow("indirizzo: classificaz") << 5 << 1 << "ClassificazioneMinisteriale" << QVariant("PR");
    QTest::newRow("indirizzo: percorso") << 5 << 1 << "PercorsoDidattico" << QVariant("O");
    QTest::newRow("indirizzo: ministeriale") << 5 << 1 << "IndirizzoMinisteriale" << QVariant("EE01");
    QTest::newRow("interruzione: annoSco") << 6 << 1 << "annoScolastico" << QVariant("2021");
    QTest::newRow("interruzione: fascia") << 6 << 1 << "FasciaEtaFin" << QVariant(16);
    QTest::newRow("interruzione: codice") << 6 << 1 << "CodiceInterruzione" << QVariant("03");
    QTest::newRow("ministeriale: durata") << 7 << 1 << "DurataAnni" << QVariant(5);
    QTest::newRow("ministeriale: piano orario") << 7 << 1 << "CodPiaora" << QVariant("P01");
    QTest::newRow("ministeriale: anno di corso") << 7 << 1 << "AnnoCorso" << QVariant(1);
}

void TestGatewayDownload::archiveMapping()
{
    QFETCH(int, pacchetto);
    QFETCH(int, riga);
    QFETCH(QString, colonna);
    QFETCH(QVariant, atteso);
    QByteArrayList out, errori;
    QCOMPARE(scarica(100, kScuola, out, errori), 1);
    QCOMPARE(out.size(), 8);
    // Rows per list; the multi-grade class without components has none.
    const QList<int> righe = {2, 2, 1, 2, 2, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(dataset::Table::fromPacket(out[i]).recordCount(), righe[i]);
    const dataset::Table t = dataset::Table::fromPacket(out[pacchetto]);
    QCOMPARE(t.recordAt(riga).value(colonna), atteso);
}

void TestGatewayDownload::archiveReadAlikeWithReferences()
{
    QByteArrayList inline_, riferimenti, errori;
    QCOMPARE(scarica(100, kScuola, inline_, errori), 1);
    // The same answer sent as href/id multi-references is read through the tree.
    m_sim->setMultiReference(true);
    const int esito = scarica(100, kScuola, riferimenti, errori);
    m_sim->setMultiReference(false);
    QCOMPARE(esito, 1);
    // FileRisposta names the file holding the saved raw answer of the operation; its content
    // proves the second download really carried href references.
    QFile risposta(TDokWSRIO::FileRisposta(QStringLiteral("estraiAnagraficaArchivi")));
    QVERIFY(risposta.open(QIODevice::ReadOnly));
    QVERIFY(risposta.readAll().contains("href=\"#"));
    // Both downloads must yield byte-identical packets.
    QCOMPARE(riferimenti, inline_);
}

void TestGatewayDownload::archiveBusinessFailure()
{
    QByteArrayList out, errori;
    // For ERRIC00000 the download fails with outcome 0, no data packets and one message packet.
    QCOMPARE(scarica(100, QStringLiteral("ERRIC00000"), out, errori), 0);
    QVERIFY(out.isEmpty());
    QCOMPARE(errori.size(), 1);
    const dataset::Table m = dataset::Table::fromPacket(errori[0]);
    QCOMPARE(m.recordCount(), 3);
    // The first three columns of each expected message, in order; the fourth must be filled, but
    // its text is not checked.
    const QList<QStringList> attese = {{"1", "SCUOLA", "E001"}, {"1", "UTENTE", "E002"}, {"2", "ARCHIVI", "M001"}};
    for (int i = 0; i < 3; ++i) {
        const dataset::Record r = m.recordAt(i + 1);
        QCOMPARE((QStringList{r.asString(0), r.asString(1), r.asString(2)}), attese[i]);
        QVERIFY(!r.asString(3).isEmpty());
    }
}

void TestGatewayDownload::archiveOtherOutcomeFails()
{
    // TDokWS is used directly: its Download takes operation, school and year, and it keeps the
    // messages of the last call for ListaMessaggi.
    TDokWS o;
    o.setUtente(QStringLiteral("demo"));
    o.setPassword(QStringLiteral("demo"));
    QByteArrayList out;
    QCOMPARE(o.Download(100, QStringLiteral("ERRIC00000"), kAnno, out), 0);
    // After the failing call three messages are stored; the checks below prove the next call
    // clears them.
    QCOMPARE(dataset::Table::fromPacket(o.ListaMessaggi()).recordCount(), 3);
    // An outcome that is neither success nor a failure with messages: the
    // call fails, and no stale message stands for it.
    try {
        o.Download(100, QStringLiteral("ESITO2XXXX"), kAnno, out);
        QFAIL("nessun errore");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Scarico non riuscito: SIDI ha risposto con esito 2 senza messaggi"));
    }
    QVERIFY(out.isEmpty());
    // The thrown call leaves an empty message list, so the three earlier messages are gone.
    QCOMPARE(dataset::Table::fromPacket(o.ListaMessaggi()).recordCount(), 0);
    // An answer without an outcome is no business failure either.
    try {
        o.Download(100, QStringLiteral("SENZAESITO"), kAnno, out);
        QFAIL("nessun errore");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Risposta di SIDI senza esito valido"));
    }
    QVERIFY(out.isEmpty());
}

void TestGatewayDownload::registryRows_data()
{
    QTest::addColumn<QString>("scuola");
    QTest::addColumn<QStringList>("classi");  // year of course of each row, in order
    QTest::newRow("classi senza alunni") << "RMEE00000E" << QStringList{};
    QStringList attese;
    // Expected years for the large school: 20 rows of year 1 then 22 of year 2, although the
    // fixture interleaves the pupils.
    for (int i = 0; i < 42; ++i)
        attese << (i < 20 ? "1" : "2");
    QTest::newRow("20 e 22 alunni") << "RMEE00042X" << attese;
}

void TestGatewayDownload::registryRows()
{
    QFETCH(QString, scuola);
    QFETCH(QStringList, classi);
    QByteArrayList out, errori;
    // Operation 101 downloads the pupil registry as one packet with the registry layout; a school
    // with classes but no pupils yields zero rows.
    QCOMPARE(scarica(101, scuola, out, errori), 1);
    QVERIFY(errori.isEmpty());
    QCOMPARE(out.size(), 1);
    const dataset::Table t = dataset::Table::fromPacket(out[0]);
    QCOMPARE(t.fields(), TNefDati::InitOutputAnagrafeAlunni().fields());
    QStringList ottenute;
    QList<int> codici;
    // Records are numbered from 1 to recordCount inclusive.
    for (int i = 1; i <= t.recordCount(); ++i) {
        ottenute << t.recordAt(i).asString(QStringLiteral("AnnoCronologico"));
        codici << t.recordAt(i).asInteger(QStringLiteral("CodAlunnoSidi"));
    }
    QCOMPARE(ottenute, classi);
    // Within a class, the pupils keep SIDI's order.
    for (int i = 1; i < codici.size(); ++i) {
        // Only neighbours in the same class are compared; across a class boundary the codes may go
        // down.
        if (ottenute[i] == ottenute[i - 1])
            QVERIFY(codici[i] > codici[i - 1]);
    }
}

void TestGatewayDownload::registryMapping()
{
    QByteArrayList out, errori;
    QCOMPARE(scarica(101, kScuola, out, errori), 1);
    // value(0) gives an empty QByteArray when no packet came back, so the count check fails
    // instead of indexing past the list.
    const dataset::Table t = dataset::Table::fromPacket(out.value(0));
    QCOMPARE(t.recordCount(), 3);
    // Class 1A holds Mario and Giulia, then class 2B Luca.
    const dataset::Record mario = t.recordAt(1);
    const dataset::Record luca = t.recordAt(3);
    QCOMPARE(mario.asString(QStringLiteral("Cognome")), QStringLiteral("Rossi"));
    QCOMPARE(t.recordAt(2).asString(QStringLiteral("Cognome")), QStringLiteral("Verdi"));
    QCOMPARE(luca.asString(QStringLiteral("Cognome")), QStringLiteral("Bianchi"));
    QCOMPARE(mario.asString(QStringLiteral("annoScolastico")), kAnno);
    QCOMPARE(mario.asString(QStringLiteral("codiceDeboleScuola")), kScuola);
    // Site and address codes come back as integers, dates as QDate, and an empty source field such
    // as CodiceMotivazioneInterruz as Null.
    QCOMPARE(mario.value(QStringLiteral("CodiceSedeSidi")), QVariant(1));
    QCOMPARE(mario.value(QStringLiteral("CodiceIndirizzoSidi")), QVariant(77));
    QCOMPARE(mario.value(QStringLiteral("DataNascita")), QVariant(QDate(2015, 1, 1)));
    QCOMPARE(mario.value(QStringLiteral("NumOreSet")), QVariant(40));
    QCOMPARE(mario.asString(QStringLiteral("Cap")), QStringLiteral("00100"));
    QCOMPARE(mario.asString(QStringLiteral("FlgEsameIdo")), QStringLiteral("N"));
    QVERIFY(mario.isNull(QStringLiteral("CodiceMotivazioneInterruz")));
    QCOMPARE(luca.value(QStringLiteral("DataNascita")), QVariant(QDate(2014, 2, 2)));
    QCOMPARE(luca.value(QStringLiteral("CodiceMotivazioneInterruz")), QVariant(3));  // sent as " 3 "
    QCOMPARE(luca.value(QStringLiteral("DatiTrasf")), QVariant(QDate(2021, 3, 15)));
    QCOMPARE(luca.asString(QStringLiteral("Desluonas")), QStringLiteral("Tirana"));
    QCOMPARE(luca.value(QStringLiteral("CodiceSedeSidi")), QVariant(2));
    QCOMPARE(luca.value(QStringLiteral("CodAlunnoSidi")), QVariant(5002));
}

void TestGatewayDownload::registryErrorsBecomeMessages()
{
    QByteArrayList out, errori;
    // The same failing school through operation 101: the two errors become two message rows in one
    // packet.
    QCOMPARE(scarica(101, QStringLiteral("ERRIC00000"), out, errori), 0);
    QVERIFY(out.isEmpty());
    QCOMPARE(errori.size(), 1);
    const dataset::Table m = dataset::Table::fromPacket(errori[0]);
    QCOMPARE(m.recordCount(), 2);
    QCOMPARE(m.recordAt(1).asString(QStringLiteral("descr")), QStringLiteral("Scuola ERRIC00000 non censita in SIDI"));
    QCOMPARE(m.recordAt(2).asString(QStringLiteral("descr")), QStringLiteral("Utente demo non abilitato all'anagrafe"));
    for (int i = 1; i <= 2; ++i) {
        // Only descr is filled; Tipo, Area and codice must stay Null in both rows.
        for (const char *vuota : {"Tipo", "Area", "codice"})
            QVERIFY(m.recordAt(i).isNull(QString::fromLatin1(vuota)));
    }
}

void TestGatewayDownload::simulatorServesAccessArchives()
{
    // The access port's other operation, which the gateway does not call,
    // answers from the same store under its own property names.
    using sidi::AccessoSidiWSTrs;
    using sidi::Value;
    // Calls the access port directly through TDokRioBase, at the address the current SidiConfig
    // gives for that port's name.
    sidi::TDokRioBase client;
    client.setURL(sidi::SidiConfig::current().serviceAddress(AccessoSidiWSTrs::port().portName));
    client.setUtente(QStringLiteral("demo"));
    client.setPassword(QStringLiteral("demo"));
    // Builds the request with a filter of school code, supplier and year, invokes the operation
    // and returns the result part of the answer.
    auto chiedi = [&](const QString &scuola) {
        Value filtro = Value::object(AccessoSidiWSTrs::Filtro());
        filtro.set(u"codiceDebole", Value(scuola)).set(u"fornitore", Value("NORV")).set(u"annoScolastico", Value(kAnno));
        Value richiesta = Value::object(AccessoSidiWSTrs::estraiSidiArchiviScuolaElement());
        richiesta.set(u"filtro", filtro);
        return client.Invoke(AccessoSidiWSTrs::estraiSidiArchiviScuola(), {richiesta}).get(u"result");
    };
    // Here the raw answer keeps dates as yyyymmdd text and numbers as text, unlike the packets the
    // gateway builds from it.
    const Value r = chiedi(kScuola);
    QVERIFY(!r.has(u"errors"));
    QCOMPARE(r.get(u"codiceForteScuola").toString(), QStringLiteral("RMIC81200F"));
    QCOMPARE(r.get(u"arrSedeSidi").size(), 2);
    QCOMPARE(r.get(u"arrSedeSidi").item(0).get(u"descrSede").toString(), QStringLiteral("Sede centrale"));
    QCOMPARE(r.get(u"arrSedeSidi").item(0).get(u"dataIni").toString(), QStringLiteral("20200901"));
    QCOMPARE(r.get(u"arrClassiSidi").item(1).get(u"codicePluriClasse").toString(), QStringLiteral("9001"));
    QCOMPARE(r.get(u"arrIndirizzoSidi").item(0).get(u"indirizzoScuola").toString(), QStringLiteral("77"));
    QCOMPARE(r.get(u"arrIndirizzoMinisteriale").item(0).get(u"durataAnni").toString(), QStringLiteral("5"));
    // The failing school gets two entries under errors.
    QCOMPARE(chiedi(QStringLiteral("ERRIC00000")).get(u"errors").size(), 2);
}

void TestGatewayDownload::downloadsShowWhatWasInserted()
{
    // A class and a pupil of it inserted through the management ports, in a
    // school SIDI held nothing of, then both downloads.
    const QString scuola = QStringLiteral("RMIC00INS0");
    // tabellaRiga builds a one-row table from name/value pairs; the pupil below uses the same year
    // 4, section C and site 3 as this class.
    dataset::Table classe = tabellaRiga({{"AnnoScolastico", kAnno}, {"codiceDeboleScuola", scuola}, {"CodiceSedeSidiOLD", "3"},
                                  {"AnnoCronologico", "4"}, {"Sezione", "C"}, {"TempoScuola", "30"}});
    dataset::Table outClasse = TNefDati::CreateOutput(6);
    TDokRIOClasse c(nullptr, nullptr);
    c.setUtente(QStringLiteral("demo"));
    c.setPassword(QStringLiteral("demo"));
    // RicInsClasse fills outClasse, built with the layout of operation 6, and the test requires
    // esito 1.
    QCOMPARE(c.RicInsClasse(classe, outClasse).get(u"esito").toInt(), 1);

    // CodAlunnoSIDI is left empty here; the assigned code is read back from outAlunno after the
    // call.
    dataset::Table alunno = tabellaRiga({{"AnnoScolastico", kAnno}, {"CodiceDeboleScuola", scuola}, {"CodAlunnoSIDI", ""},
                                  {"StatoAlunno", "F"}, {"CodFiscale", "NRIANN10E43H501Z"}, {"Cognome", "NERI"},
                                  {"Nome", "ANNA"}, {"Sesso", "F"}, {"DataNascita", "03/05/2010"},
                                  {"ComuneNascita", "H501"}, {"ComuneResidenza", "H501"}, {"StatoEsteroNascita", ""},
                                  {"LuogoEsteroNascita", ""}, {"PrimaCittadinanza", "200"}, {"SecondaCittadinanza", ""},
                                  {"Indirizzo", "VIA ROMA 1"}, {"CAP", "00185"}, {"TipologiaStatoAlunno", ""},
                                  {"DataEvento", ""}, {"CodSedeSIDI", "3"}, {"AnnoCronologico", "4"}, {"Sezione", "C"},
                                  {"CodIndirizzoSIDI", ""}, {"FlagEsameIdoneita", "N"}, {"NumOreSett", "30"},
                                  {"CodPianoStudio", ""}});
    dataset::Table outAlunno = TNefDati::CreateOutput(9);
    TDokRIOAlunno a(nullptr, nullptr);
    a.setUtente(QStringLiteral("demo"));
    a.setPassword(QStringLiteral("demo"));
    QCOMPARE(a.ModInsAlunno(alunno, outAlunno).get(u"esito").toInt(), 1);
    // Moves outAlunno to its first record before the code is read from it.
    outAlunno.first();
    const int codice = outAlunno.asInteger(QStringLiteral("CodAlunnoSIDI"));
    QVERIFY(codice > 0);

    QByteArrayList out, errori;
    // The registry must return exactly the inserted pupil: same code, the dd/mm/yyyy birth date as
    // a QDate, year and site as integers.
    QCOMPARE(scarica(101, scuola, out, errori), 1);
    const dataset::Table anagrafe = dataset::Table::fromPacket(out.value(0));
    QCOMPARE(anagrafe.recordCount(), 1);
    const dataset::Record r = anagrafe.recordAt(1);
    QCOMPARE(r.asInteger(QStringLiteral("CodAlunnoSidi")), codice);
    QCOMPARE(r.asString(QStringLiteral("Cognome")), QStringLiteral("NERI"));
    QCOMPARE(r.value(QStringLiteral("DataNascita")), QVariant(QDate(2010, 5, 3)));
    QCOMPARE(r.value(QStringLiteral("AnnoCronologico")), QVariant(4));
    QCOMPARE(r.value(QStringLiteral("CodiceSedeSidi")), QVariant(3));

    QCOMPARE(scarica(100, scuola, out, errori), 1);
    // Index 3 is the classes packet of the archive download; the inserted class must be its only
    // row.
    const dataset::Table classi = dataset::Table::fromPacket(out.value(3));
    QCOMPARE(classi.recordCount(), 1);
    QCOMPARE(classi.recordAt(1).asString(QStringLiteral("Sezione")), QStringLiteral("C"));
    QCOMPARE(classi.recordAt(1).value(QStringLiteral("TempoScuola")), QVariant(30));
}

void TestGatewayDownload::faultsEndTheCall_data()
{
    QTest::addColumn<int>("oper");
    QTest::addColumn<QString>("guasto");
    QTest::addColumn<QString>("errore");
    // Each row names the fault kind to inject and a text the thrown message must contain; for SOAP
    // faults this is the injected text.
    QTest::newRow("archivi: SOAP fault") << 100 << "soap-fault" << "Servizio sospeso";
    QTest::newRow("anagrafe: SOAP fault") << 101 << "soap-fault" << "Servizio sospeso";
    QTest::newRow("archivi: tempo scaduto") << 100 << "slow" << "Tempo di attesa scaduto";
    QTest::newRow("anagrafe: HTTP 500") << 101 << "http-500" << "HTTP 500";
    QTest::newRow("anagrafe: risposta troncata") << 101 << "malformed" << "non valida";
}

void TestGatewayDownload::faultsEndTheCall()
{
    QFETCH(int, oper);
    QFETCH(QString, guasto);
    QFETCH(QString, errore);
    sidisim::SimInjection inj;
    // kindFromName turns the row's name into a fault kind and fails the test on an unknown name;
    // the same text and a 3000 ms delay are set for every kind.
    QVERIFY(sidisim::SimInjection::kindFromName(guasto, &inj.kind));
    inj.text = QStringLiteral("Servizio sospeso");
    inj.delayMs = 3000;
    m_sim->inject(inj);
    {
        // Truncate replaces what a previous row wrote; the block closes the file before sync()
        // runs.
        QFile ini(m_dir.filePath(QStringLiteral("YbAppDokSrv.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[INTERNET]\nestraiAnagraficaArchivi_RX=1\n");
    }
    TNefConfig::Config().sync();
    QByteArrayList out, errori;
    try {
        scarica(oper, kScuola, out, errori);
        QFAIL("nessun errore");
    } catch (const std::exception &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(errore), e.what());
    }
    // A fault ends the call with an exception and leaves both lists empty, neither data nor
    // messages.
    QVERIFY(out.isEmpty());
    QVERIFY(errori.isEmpty());
}

// The moc include is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_GUILESS_MAIN(TestGatewayDownload)
#include "test_gateway_download.moc"
