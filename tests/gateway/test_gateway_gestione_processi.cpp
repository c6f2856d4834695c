// Sites, study addresses and classes as a script runs them: doksrv-call, the
// gateway server and sidisim as real processes over HTTPS, one call after the
// other on the same SIDI store.
#include "GatewayProcessi.h"

#include <Table.h>

#include <QProcess>

namespace {

// One user, one site ("1") and one study address ("11"), with no classes; every later step builds
// on what the earlier ones store.
const char kFixture[] = R"({ "users": { "demo": "demo" },
  "schools": { "RMIC81200X": {
    "sites": [ { "codiceSede": "1", "codiceDeboleScuola": "RMIC81200X", "descr": "Plesso Centrale",
                 "dataInizioValidita": "20100901" } ],
    "addresses": [ { "codIndSidi": "11", "codiceDeboleScuola": "RMIC81200X", "descr": "Liceo scientifico" } ] } } })";

// One call: the operation, its input columns (texts), what doksrv-call
// prints, and an output column with its value on each row. "NUOVA" stands
// for the code SIDI gave the site of the first call.
struct Passo
{
    int oper;
    QList<std::pair<const char *, QString>> input;
    // The exact standard output doksrv-call must print for this call.
    const char *stampato;
    // The output column whose values valori lists, one per row; an empty list means no rows.
    const char *colonna;
    QStringList valori;
};

} // namespace

class TestGatewayGestioneProcessi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneStoreAcrossCalls();
    void answerDumpThatCannotBeWritten();

private:
    GatewayInstallato m_gw;
    Simulatore m_sim;
};

void TestGatewayGestioneProcessi::initTestCase()
{
    QFile f(m_gw.file(QStringLiteral("fixture.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kFixture);
    f.close();
    // The simulator runs as its own process on the fixture file written just above.
    QVERIFY(m_sim.avvia(m_gw.cartella(), {QStringLiteral("--fixture"), f.fileName()}));
    QFile pw(m_gw.file(QStringLiteral("password")));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    // The file is closed when pw goes out of scope at the end of this function.
    pw.write("demo\n");
}

void TestGatewayGestioneProcessi::oneStoreAcrossCalls()
{
    const QString anno = QStringLiteral("2021");
    const QString scuola = QStringLiteral("RMIC81200X");
    const QList<std::pair<const char *, QString>> sede = {
        {"codiceSedeSidi", ""}, {"descr", "Succursale"}, {"indirizzo", "Via Po 3"}, {"codComuneSidi", "H501"},
        {"fax", ""}, {"cap", "00100"}, {"telefono", "06333"}, {"dataInizioValidita", "01/09/2021"},
        {"dataFineValidita", ""}};
    const QList<std::pair<const char *, QString>> classe = {
        {"CodiceSedeSidiOLD", "NUOVA"}, {"AnnoCronologico", "1"}, {"Sezione", "A"}, {"TempoScuola", "30"},
        {"CodiceSedeSidiNEW", "1"}};
    // In order: insert Succursale, list the sites, insert an address by description, try the
    // unknown code 77 (printing 0), delete 11, insert a class on the new site, find it again, move
    // it to site 1, delete it, fail to find it, delete the new site and list the sites again.
    const QList<Passo> passi = {
        {4, sede, "1\n", "descr", {"Succursale"}},
        {13, {}, "1\n", "codiceSedeSidi", {"1", "NUOVA"}},
        {2, {{"CodCorsoSIDI", ""}, {"Descrizione", "Liceo linguistico"}, {"PercorsoDidattico", "O"},
             {"Classificazione", "LI"}, {"IndirizzoSIDI", "LI04"}},
         "1\n", "Descrizione", {"Liceo linguistico"}},
        {2, {{"CodCorsoSIDI", "77"}, {"Descrizione", "Liceo musicale"}, {"PercorsoDidattico", "O"},
             {"Classificazione", "LI"}, {"IndirizzoSIDI", "LI05"}},
         "0\n", "Descrizione", {}},
        {3, {{"CodCorsoSIDI", "11"}}, "1\n", "Descrizione", {}},
        {6, classe, "1\n", "codiceSedeSIDI", {"NUOVA"}},
        {6, classe, "1\n", "codiceSedeSIDI", {"NUOVA"}},
        {7, classe, "1\n", "codiceSedeSIDI", {"1"}},
        {8, {{"CodiceSedeSidi", "1"}, {"AnnoCronologico", "1"}, {"Sezione", "A"}}, "1\n", "codiceDeboleScuola", {}},
        {7, classe, "1\n", "codiceSedeSIDI", {}},
        {5, {{"codiceSedeSidi", "NUOVA"}}, "1\n", "codiceDeboleScuola", {}},
        {13, {}, "1\n", "codiceSedeSidi", {"1"}},
    };
    QString nuova;
    // The simulator's counter is read first, so only requests made by this test are counted.
    const int primaDiTutto = m_sim.richieste();
    for (int i = 0; i < passi.size(); ++i) {
        const Passo &p = passi[i];
        dataset::Table in;
        // Every call starts with the year and the school, in 4- and 10-wide text columns that fit
        // "2021" and the school code.
        QVariantList valori{anno, scuola};
        in.addField(QStringLiteral("annoScolastico"), dataset::FieldType::String, 4);
        in.addField(QStringLiteral("codiceDeboleScuola"), dataset::FieldType::String, 10);
        for (const auto &[colonna, valore] : p.input) {
            in.addField(QString::fromLatin1(colonna), dataset::FieldType::String, 100);
            // "NUOVA" becomes the code captured at step 0. No step before that uses it, so nuova
            // is never read while still empty.
            valori << (valore == QLatin1String("NUOVA") ? nuova : valore);
        }
        in.append(valori);
        // Files are numbered by step, so each call keeps its own input, output and messages.
        const QString ingresso = m_gw.file(QStringLiteral("in%1.cbor").arg(i));
        const QString uscita = m_gw.file(QStringLiteral("out%1.cbor").arg(i));
        {
            QFile f(ingresso);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(in.toPacket());
        }
        QProcess call;
        call.setProcessEnvironment(m_gw.ambiente(m_sim.ini()));
        call.start(m_gw.doksrvCall(),
                   {QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--password-file"),
                    m_gw.file(QStringLiteral("password")), QStringLiteral("esegui"), QString::number(p.oper),
                    QStringLiteral("--input"), ingresso, QStringLiteral("--output"), uscita,
                    QStringLiteral("--messages"), m_gw.file(QStringLiteral("msg%1.cbor").arg(i))});
        QVERIFY(call.waitForFinished(60000));
        const QByteArray errori = call.readAllStandardError();
        // stderr is the failure message, so a non-zero exit shows why the call failed.
        QVERIFY2(call.exitCode() == 0, errori.constData());
        QCOMPARE(call.readAllStandardOutput(), QByteArray(p.stampato));

        dataset::Table out = dataset::Table::fromPacket(m_gw.leggiByte(uscita));
        if (i == 0) {
            nuova = out.asString(QStringLiteral("codiceSedeSidi"));
            // The new code must differ from site 1, or the later list and move steps could not
            // tell the two sites apart.
            QVERIFY(!nuova.isEmpty() && nuova != QLatin1String("1"));
        }
        QStringList attesi;
        for (const QString &v : p.valori)
            attesi << (v == QLatin1String("NUOVA") ? nuova : v);
        QStringList visti;
        for (out.first(); !out.eof(); out.next())
            visti << out.asString(QString::fromLatin1(p.colonna));
        QVERIFY2(visti == attesi, qPrintable(QStringLiteral("passo %1: %2").arg(i).arg(visti.join(QLatin1Char(',')))));
    }
    // No call asked SIDI more than its decision needed: a search, then at most one write.
    QCOMPARE(m_sim.richieste() - primaDiTutto, 2 + 1 + 2 + 1 + 1 + 2 + 1 + 2 + 1 + 1 + 1 + 1);
    // Each preparation logs its flow: once per call, twice where an insertion
    // followed the search.
    const QString log = m_gw.leggi(m_gw.cartellaLog() + QStringLiteral("/YbAppDokSrv.log"));
    // Site calls are steps 0, 1, 10 and 11 (4). Flow A0 appears once more for step 0's insertion,
    // which gives 5.
    QCOMPARE(log.count(QStringLiteral(": -- TDokRIOSede\n")), 4);
    QCOMPARE(log.count(QStringLiteral(":  Flusso : 'A0'\n")), 5);
    // Study-address calls are steps 2, 3 and 4 (3), plus the insertion at step 2, which gives 4 A1
    // lines.
    QCOMPARE(log.count(QStringLiteral(": -- TDokRIOIndirizzo\n")), 3);
    QCOMPARE(log.count(QStringLiteral(":  Flusso : 'A1'\n")), 4);
    // Class calls are steps 5 to 9 (5), plus the insertion at step 5, which gives 6 A2 lines; the
    // modification at step 7 adds none.
    QCOMPARE(log.count(QStringLiteral(": -- TDokRIOClasse\n")), 5);
    QCOMPARE(log.count(QStringLiteral(":  Flusso : 'A2'\n")), 6);
}

// After SIDI answered, an answer dump that cannot be written (a link where it
// goes, as the previous calls left their dumps) is only logged: the call still
// reports the site SIDI stored, and nothing is written through the link.
void TestGatewayGestioneProcessi::answerDumpThatCannotBeWritten()
{
    const QDir cartella(m_gw.cartellaLog());
    // The dumps come from the calls of oneStoreAcrossCalls, which runs first; without them the
    // test stops here.
    const QStringList risposte = cartella.entryList({QStringLiteral("YbAppDokSrv_*_SOAPResponse.xml")}, QDir::Files);
    QVERIFY(!risposte.isEmpty());
    const QString esca = m_gw.file(QStringLiteral("esca"));
    for (const QString &nome : risposte) {
        QVERIFY(QFile::remove(cartella.filePath(nome)));
        // Each dump becomes a link to a path under "esca", which does not exist, so writing
        // through the link would have to create it.
        QVERIFY(QFile::link(esca + QLatin1Char('/') + nome, cartella.filePath(nome)));
    }
    dataset::Table in;
    const QList<std::pair<const char *, QString>> sede = {
        {"annoScolastico", "2021"},  {"codiceDeboleScuola", "RMIC81200X"}, {"codiceSedeSidi", ""},
        {"descr", "Terza sede"},     {"indirizzo", "Via Tevere 9"},       {"codComuneSidi", "H501"},
        {"fax", ""},                 {"cap", "00100"},                     {"telefono", "06444"},
        {"dataInizioValidita", "01/09/2021"}, {"dataFineValidita", ""}};
    QVariantList valori;
    for (const auto &[colonna, valore] : sede) {
        in.addField(QString::fromLatin1(colonna), dataset::FieldType::String, 100);
        valori << valore;
    }
    in.append(valori);
    const QString ingresso = m_gw.file(QStringLiteral("in-esca.cbor"));
    {
        QFile f(ingresso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(in.toPacket());
    }
    const int prima = m_sim.richieste();
    QProcess call;
    call.setProcessEnvironment(m_gw.ambiente(m_sim.ini()));
    call.start(m_gw.doksrvCall(),
               {QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--password-file"),
                m_gw.file(QStringLiteral("password")), QStringLiteral("esegui"), QStringLiteral("4"),
                QStringLiteral("--input"), ingresso, QStringLiteral("--output"), m_gw.file(QStringLiteral("out-esca.cbor")),
                QStringLiteral("--messages"), m_gw.file(QStringLiteral("msg-esca.cbor"))});
    QVERIFY(call.waitForFinished(60000));
    QVERIFY2(call.exitCode() == 0, call.readAllStandardError().constData());
    QCOMPARE(call.readAllStandardOutput(), QByteArray("1\n"));
    // The call did reach SIDI, so the dump failure came after its answer.
    QVERIFY(m_sim.richieste() > prima);
    dataset::Table out = dataset::Table::fromPacket(m_gw.leggiByte(m_gw.file(QStringLiteral("out-esca.cbor"))));
    QCOMPARE(out.recordCount(), 1);
    out.first();
    QVERIFY(!out.asString(QStringLiteral("codiceSedeSidi")).isEmpty());
    // Nothing followed the links: "esca" was never created.
    QVERIFY(!QFileInfo::exists(esca));
    for (const QString &nome : risposte)
        QVERIFY(QFileInfo(cartella.filePath(nome)).isSymLink());
    // The dump that could not be written is in the log, for whoever looks.
    QVERIFY(m_gw.leggi(cartella.filePath(QStringLiteral("YbAppDokSrv.log")))
                .contains(QStringLiteral("Impossibile scrivere il file ") + cartella.path()));
}

QTEST_GUILESS_MAIN(TestGatewayGestioneProcessi)
#include "test_gateway_gestione_processi.moc"
