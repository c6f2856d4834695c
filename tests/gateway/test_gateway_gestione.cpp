// Operations on sites, study addresses and classes, through the dispatcher
// and the SIDI clients, against the simulator over HTTPS: what each operation
// asks SIDI and in which order, what it writes back, what a fault in the
// middle does, and input that never reaches SIDI.
#include "SimulatoreInProcesso.h"
#include "TNefConfig.h"
#include "TNefDati.h"
#include "TWSDokEsegui.h"

#include <GestioneClasseSidiWSTrs.h>
#include <GestioneIndirizzoSidiWSTrs.h>
#include <GestioneSedeSidiWSTrs.h>
#include <HeaderOperation.h>
#include <SidiConfig.h>
#include <SidiSimulator.h>
#include <SoapError.h>
#include <TDokRioBase.h>
#include <Table.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <exception>

using dataset::FieldType;
using dataset::Table;

namespace {

// The default school of every helper; in kArchivio it is the school with sites, study addresses
// and classes, so archivio() starts each test at {3, 3, 2}.
const QString kScuola = QStringLiteral("RMIC81200X");

// SIDI's records at the start of every test.
const char kArchivio[] = R"({ "schools": {
  "RMIC81200X": {
    "sites": [
      { "codiceSede": "1", "codiceDeboleScuola": "RMIC81200X", "descr": "Plesso Centrale", "indirizzo": "Via Roma 1",
        "codComuneSidi": "H501", "cap": "00100", "telefono": "06111", "fax": "", "dataInizioValidita": "20100901",
        "dataFineValidita": "" },
      { "codiceSede": "2", "codiceDeboleScuola": "RMIC81200X", "descr": "Plesso Nord", "dataInizioValidita": "20120901" },
      { "codiceSede": "3", "codiceDeboleScuola": "RMIC81200X", "descr": "Plesso Sud" } ],
    "addresses": [
      { "codIndSidi": "11", "codiceDeboleScuola": "RMIC81200X", "descr": "Liceo scientifico", "percorso": "O",
        "classificaz": "LI", "indirizzoMinist": "LI02" },
      { "codIndSidi": "12", "codiceDeboleScuola": "RMIC81200X", "descr": "Liceo classico", "percorso": "O",
        "classificaz": "LI", "indirizzoMinist": "LI01" },
      { "codIndSidi": "14", "codiceDeboleScuola": "RMIC81200X", "descr": "LICEO CLASSICO", "percorso": "S",
        "classificaz": "LI", "indirizzoMinist": "LI01" } ],
    "classes": [
      { "codiceDeboleScuola": "RMIC81200X", "annoScolastico": "2021", "codiceSedeSidi": "1", "annoCronologico": "1",
        "sezione": "A", "tempoScuola": "30", "codicePluriclasse": "" },
      { "codiceDeboleScuola": "RMIC81200X", "annoScolastico": "2021", "codiceSedeSidi": "1", "annoCronologico": "1",
        "sezione": "B", "tempoScuola": "27", "codicePluriclasse": "" } ] },
  "MIEE00100Q": { "strongCode": "MIEE00100Q" } } })";

// The input row of an operation: every column a text of 250 unless the value
// is a date, a number or a flag.
Table ingresso(const QVariantMap &colonne)
{
    Table t;
    QVariantList valori;
    // QVariantMap iterates its keys in sorted order, so the columns come out in alphabetical
    // order; valori is filled in the same loop, so each value stays lined up with its column.
    for (auto it = colonne.begin(); it != colonne.end(); ++it) {
        // The QVariant's type picks the column type: a QDate becomes a Date column, an int an
        // Integer column and a bool a Boolean column. Anything else, such as the QString built
        // from a literal, becomes a 250-wide text. The badInputReachesNoSidi rows rely on this to
        // hand an operation a number, a date or a flag where it wants text.
        switch (it.value().typeId()) {
        case QMetaType::QDate:
            t.addField(it.key(), FieldType::Date);
            break;
        case QMetaType::Int:
            t.addField(it.key(), FieldType::Integer);
            break;
        case QMetaType::Bool:
            t.addField(it.key(), FieldType::Boolean);
            break;
        default:
            t.addField(it.key(), FieldType::String, 250);
        }
        valori << it.value();
    }
    // The table holds exactly one row, and first() leaves the cursor on it for the operation to
    // read.
    t.append(valori);
    t.first();
    return t;
}

QVariantMap conAnno(QVariantMap m, const QString &scuola = kScuola)
{
    // insert overwrites, so the year is always "2021" and the school is always the one passed,
    // whatever the map held before.
    m.insert(QStringLiteral("annoScolastico"), QStringLiteral("2021"));
    m.insert(QStringLiteral("codiceDeboleScuola"), scuola);
    return m;
}

QVariantMap indirizzo(const QString &codice, const QString &descrizione)
{
    // IndirizzoSIDI "LI03" differs from the LI01 and LI02 stored in kArchivio, so a row that sees
    // LI03 in the output shows that the input's value reached SIDI.
    return conAnno({{"CodCorsoSIDI", codice}, {"Descrizione", descrizione}, {"PercorsoDidattico", "O"},
                    {"Classificazione", "LI"}, {"IndirizzoSIDI", "LI03"}});
}

QVariantMap sede(const QString &codice, const QString &descr, const QString &scuola = kScuola)
{
    // Dates are dd/MM/yyyy text. The "4 per codice" row checks that "01/09/2020" is sent as
    // 20200901 and comes back as QDate(2020, 9, 1).
    return conAnno({{"codiceSedeSidi", codice}, {"descr", descr}, {"indirizzo", "Via Verdi 2"},
                    {"codComuneSidi", "H501"}, {"fax", ""}, {"cap", "00199"}, {"telefono", "06222"},
                    {"dataInizioValidita", "01/09/2020"}, {"dataFineValidita", ""}},
                   scuola);
}

// Year and school of a class are the columns AnnoScolastico and
// codiceDeboleScuola (the header reads the same year under either case).
QVariantMap classe(const QString &annoCorso, const QString &sezione, const QString &tempo,
                   const QString &sedeNuova = QString())
{
    // CodiceSedeSidiOLD is always "1", the site of both classes in kArchivio.
    QVariantMap m = conAnno({{"CodiceSedeSidiOLD", "1"}, {"AnnoCronologico", annoCorso}, {"Sezione", sezione},
                             {"TempoScuola", tempo}});
    // The default QString() is null, so the CodiceSedeSidiNEW column appears only when a site is
    // passed. An empty but non-null string would still add the column.
    if (!sedeNuova.isNull())
        m.insert(QStringLiteral("CodiceSedeSidiNEW"), sedeNuova);
    return m;
}

QVariantMap senza(QVariantMap m, const char *colonna)
{
    // The map is taken by value, so a changed copy is returned and the caller's map stays as it
    // was.
    m.remove(QLatin1String(colonna));
    return m;
}

QVariantMap con(QVariantMap m, const char *colonna, const QVariant &valore)
{
    m.insert(QLatin1String(colonna), valore);
    return m;
}

} // namespace

class TestGatewayGestione : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void decisions_data();
    void decisions();
    void secondRunFindsWhatTheFirstStored();
    void faultAfterTheSearch_data();
    void faultAfterTheSearch();
    void badInputReachesNoSidi_data();
    void badInputReachesNoSidi();
    void typesNamespacePerPort_data();
    void typesNamespacePerPort();
    void simulatorRefusesWhatSidiWould_data();
    void simulatorRefusesWhatSidiWould();

private:
    struct Esito
    {
        // Stays -1 only if Esegui never returns a value; esegui overwrites it on every normal
        // return.
        int esito = -1;
        Table out;
        Table messaggi;
    };
    Esito esegui(int oper, Table &in);
    QStringList operazioniRicevute() const;
    // Counts of sites, study addresses and classes, in that order; the decisions rows compare
    // against this order in their dopo column.
    QList<int> archivio(const QString &scuola = kScuola);

    // As a member, the directory lives for the whole test case, and with it the ini file and
    // whatever else the environment puts there.
    QTemporaryDir m_dir;
    QString m_ini;
    // Owns the simulator taken over from the local environment in initTestCase, so it keeps
    // serving after that function returns.
    std::unique_ptr<sidisim::SidiSimulator> m_sim;
};

void TestGatewayGestione::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SimulatoreInProcesso ambiente;
    ambiente.avvia(m_dir.path());
    m_ini = ambiente.ini;
    // ambiente is destroyed at the end of this function; moving sim out keeps the simulator
    // running for every later test.
    m_sim = std::move(ambiente.sim);
}

void TestGatewayGestione::init()
{
    // Truncating the ini and syncing the configuration drops any setting an earlier test wrote,
    // such as faultAfterTheSearch's modificaSede_RX=1.
    QFile ini(m_ini);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.close();
    TNefConfig::Config().sync();
    // The store is rebuilt from kArchivio before each test and each data row, so writes made by
    // one row never reach the next.
    m_sim->fixture().schools = sidisim::SimFixture::fromJson(kArchivio).schools;
    // With lastCode at 100, the insertions in these rows expect the code "101".
    m_sim->fixture().lastCode = 100;
    m_sim->clearInjections();
    // Clearing the injections and the recorded requests means operazioniRicevute() and requests()
    // show only the current test's traffic.
    m_sim->clearRequests();
}

TestGatewayGestione::Esito TestGatewayGestione::esegui(int oper, Table &in)
{
    Esito e;
    // The output and messages tables are shaped for the given operation before the dispatcher
    // fills them.
    e.out = TNefDati::CreateOutput(oper);
    e.messaggi = TNefDati::CreateMessaggi();
    TWSDokEsegui d(oper, nullptr, nullptr);
    d.setUtente(QStringLiteral("demo"));
    d.setPassword(QStringLiteral("demo"));
    // The input is passed by reference because an operation can write back into it; the "4 per
    // descrizione trovata" row checks this. Esegui can throw std::exception, which is not caught
    // here and reaches the caller.
    e.esito = d.Esegui(in, e.out, e.messaggi);
    return e;
}

QStringList TestGatewayGestione::operazioniRicevute() const
{
    QStringList ops;
    // Operation names in the order the simulator received them.
    for (const sidisim::RecordedRequest &r : m_sim->requests())
        ops << r.operation;
    return ops;
}

// Sites, study addresses and classes SIDI holds for the school.
QList<int> TestGatewayGestione::archivio(const QString &scuola)
{
    const sidisim::SimSchool &s = m_sim->fixture().school(scuola);
    return {int(s.sites.size()), int(s.addresses.size()), int(s.classes.size())};
}

void TestGatewayGestione::decisions_data()
{
    QTest::addColumn<int>("oper");
    QTest::addColumn<QVariantMap>("input");
    // Entries line up by index with nelleRichieste, which may be shorter; a missing entry reads as
    // "" and matches any body.
    QTest::addColumn<QStringList>("chiamate");    // SIDI operations, in order
    QTest::addColumn<QStringList>("nelleRichieste"); // per call, a text its body holds ("" any)
    QTest::addColumn<int>("esito");
    QTest::addColumn<QString>("chiave");          // an output column...
    QTest::addColumn<QStringList>("valori");      // ...and its value on each row
    QTest::addColumn<QVariantMap>("primaRiga");   // more values of the first row
    QTest::addColumn<int>("messaggi");
    QTest::addColumn<QList<int>>("dopo");         // sites, addresses, classes afterwards
    QTest::addColumn<QVariantMap>("ingressoDopo"); // input columns the operation wrote

    const QStringList ricIns{"ricercaIndirizzo", "inserisciIndirizzo"};
    const QStringList ricModInd{"ricercaIndirizzo", "modificaIndirizzo"};
    // The store as kArchivio leaves it: 3 sites, 3 study addresses and 2 classes.
    const QList<int> intatto{3, 3, 2};

    // Code 99 is not in SIDI: the search is the only call, esito is 0, two messages are produced
    // and nothing is inserted.
    QTest::newRow("2 codice che SIDI non ha: nessun inserimento")
        << 2 << indirizzo("99", "Liceo artistico") << QStringList{"ricercaIndirizzo"} << QStringList{">99</codIndSidi>"}
        << 0 << "CodCorsoSIDI" << QStringList{} << QVariantMap{} << 2 << intatto << QVariantMap{};
    // The search carries the trimmed code ">12<", while the modification sends the code exactly as
    // given, spaces included.
    QTest::newRow("2 per codice: cercato senza spazi, modificato col codice dato")
        << 2 << indirizzo(" 12 ", "Liceo classico europeo") << ricModInd
        << QStringList{">12</codIndSidi>", "> 12 </codIndSidi>"} << 1 << "CodCorsoSIDI" << QStringList{"12"}
        << QVariantMap{{"Descrizione", "Liceo classico europeo"}, {"ScuolaSIDI", kScuola}, {"IndirizzoSIDI", "LI03"},
                       {"codiceDeboleScuola", kScuola}}
        << 0 << intatto << QVariantMap{};
    // Blank code: the search uses the trimmed description as descrIndirizzo, and the insertion
    // sends it untrimmed as descr. The store grows to 4 study addresses.
    QTest::newRow("2 per descrizione nuova: inserimento")
        << 2 << indirizzo("  ", " Istituto tecnico ") << ricIns
        << QStringList{">Istituto tecnico</descrIndirizzo>", "> Istituto tecnico </descr>"} << 1 << "CodCorsoSIDI"
        << QStringList{"101"} << QVariantMap{{"PercorsoDidattico", "O"}, {"Classificazione", "LI"}} << 0
        << QList<int>{3, 4, 2} << QVariantMap{};
    // "liceo classico" matches both 12 and 14 ("LICEO CLASSICO") without regard to case; the
    // second request shows that 12, the first match, is the one modified.
    QTest::newRow("2 per descrizione trovata: modificato il primo")
        << 2 << indirizzo("", "liceo classico") << ricModInd << QStringList{"", ">12</codIndSidi>"} << 1
        << "CodCorsoSIDI" << QStringList{"12"} << QVariantMap{{"IndirizzoSIDI", "LI03"}} << 0 << intatto << QVariantMap{};
    QTest::newRow("3 eliminazione")
        << 3 << conAnno({{"CodCorsoSIDI", "11"}}) << QStringList{"cancellaIndirizzo"} << QStringList{">11</codIndSidi>"}
        << 1 << "CodCorsoSIDI" << QStringList{} << QVariantMap{} << 0 << QList<int>{3, 2, 2} << QVariantMap{};
    // The deletion request is still sent for an unknown code, but esito is 0 with two messages.
    QTest::newRow("3 codice che SIDI non ha")
        << 3 << conAnno({{"CodCorsoSIDI", "99"}}) << QStringList{"cancellaIndirizzo"} << QStringList{""} << 0
        << "CodCorsoSIDI" << QStringList{} << QVariantMap{} << 2 << intatto << QVariantMap{};

    // The output carries Cap and Telefono under those capitalised names, and the school as
    // codiceForteScuola.
    QTest::newRow("4 per codice: modifica")
        << 4 << sede("2", "Plesso Nord rinnovato") << QStringList{"ricercaSede", "modificaSede"}
        << QStringList{">2</codiceSedeSidi>", ">20200901</dataInizioValidita>"} << 1 << "codiceSedeSidi"
        << QStringList{"2"}
        << QVariantMap{{"descr", "Plesso Nord rinnovato"}, {"dataInizioValidita", QDate(2020, 9, 1)},
                       {"Cap", "00199"}, {"Telefono", "06222"}, {"codiceForteScuola", kScuola}}
        << 0 << intatto << QVariantMap{};
    QTest::newRow("4 codice che SIDI non ha") << 4 << sede("9", "Plesso Ovest") << QStringList{"ricercaSede"}
                                              << QStringList{""} << 0 << "codiceSedeSidi" << QStringList{}
                                              << QVariantMap{} << 2 << intatto << QVariantMap{};
    // The search uses the trimmed description and finds site 3. That code is written back into the
    // input's codiceSedeSidi, the only input column allowed to change, and the output keeps the
    // untrimmed descr.
    QTest::newRow("4 per descrizione trovata: il codice nell'ingresso, poi la modifica")
        << 4 << sede("", " plesso sud ") << QStringList{"ricercaSede", "modificaSede"}
        << QStringList{">plesso sud</descrizioneSede>", ">3</codiceSedeSidi>"} << 1 << "codiceSedeSidi"
        << QStringList{"3"} << QVariantMap{{"descr", " plesso sud "}, {"codiceDeboleScuola", kScuola}} << 0
        << intatto << QVariantMap{{"codiceSedeSidi", "3"}};
    // An empty dataFineValidita comes back as a null QVariant in the output.
    QTest::newRow("4 per descrizione nuova: inserimento")
        << 4 << sede("", "Plesso Est") << QStringList{"ricercaSede", "inserisciSede"}
        << QStringList{">Plesso Est</descrizioneSede>", ""} << 1 << "codiceSedeSidi" << QStringList{"101"}
        << QVariantMap{{"descr", "Plesso Est"}, {"dataFineValidita", QVariant()}} << 0 << QList<int>{4, 3, 2} << QVariantMap{};
    // For this school SIDI refuses the search: esito 0, three messages and no write.
    QTest::newRow("4 scuola che SIDI rifiuta") << 4 << sede("", "Plesso", QStringLiteral("ERRORE0001"))
                                               << QStringList{"ricercaSede"} << QStringList{""} << 0
                                               << "codiceSedeSidi" << QStringList{} << QVariantMap{} << 3 << intatto << QVariantMap{};
    // Deleting site 1 leaves 2 sites; the two classes on that site are still counted afterwards.
    QTest::newRow("5 cancellazione")
        << 5 << conAnno({{"codiceSedeSidi", "1"}}) << QStringList{"cancellaSede"} << QStringList{">1</codiceSedeSidi>"}
        << 1 << "codiceDeboleScuola" << QStringList{} << QVariantMap{} << 0 << QList<int>{2, 3, 2} << QVariantMap{};

    // With an empty section the search finds the stored classes, and the first one (section A) is
    // returned without an insertion. TempoScuola and codiceSedeSIDI come back as numbers.
    QTest::newRow("6 classe che SIDI ha: la prima, nessun inserimento")
        << 6 << classe("1", "", "30") << QStringList{"ricercaClasse"} << QStringList{""} << 1 << "Sezione"
        << QStringList{"A"} << QVariantMap{{"TempoScuola", 30}, {"codiceSedeSIDI", 1}, {"AnnoScolastico", "2021"}}
        << 0 << intatto << QVariantMap{};
    // The search names the old site 1, and the insertion sends the trimmed tempoScuola 40.
    QTest::newRow("6 classe nuova: inserimento")
        << 6 << classe("2", "C", " 40 ") << QStringList{"ricercaClasse", "inserisciClasse"}
        << QStringList{">1</codiceSede>", ">40</tempoScuola>"} << 1 << "Sezione" << QStringList{"C"}
        << QVariantMap{{"AnnoCronologico", 2}, {"TempoScuola", 40}, {"ScuolaSIDI", kScuola}, {"CodPluriclasse", QVariant()}}
        << 0 << QList<int>{3, 3, 3} << QVariantMap{};
    // When no class is found, esito is still 1, but the output has no rows and no modification is
    // sent.
    QTest::newRow("7 nessuna classe: esito 1, nessuna riga")
        << 7 << classe("5", "Z", "30", "2") << QStringList{"ricercaClasse"} << QStringList{""} << 1 << "Sezione"
        << QStringList{} << QVariantMap{} << 0 << intatto << QVariantMap{};
    // Moving a found class to site 2 goes through modificaClasse as codSedeSidiNew, so the class
    // count stays at 2.
    QTest::newRow("7 classe trovata: modificata e spostata")
        << 7 << classe("1", "B", "36", "2") << QStringList{"ricercaClasse", "modificaClasse"}
        << QStringList{"", ">2</codSedeSidiNew>"} << 1 << "Sezione" << QStringList{"B"}
        << QVariantMap{{"codiceSedeSIDI", 2}, {"TempoScuola", 36}} << 0 << intatto << QVariantMap{};
    QTest::newRow("8 cancellazione")
        << 8
        << conAnno({{"CodiceSedeSidi", "1"}, {"AnnoCronologico", "1"}, {"Sezione", "A"}})
        << QStringList{"cancellaClasse"} << QStringList{">A</sezione>"} << 1 << "Sezione" << QStringList{}
        << QVariantMap{} << 0 << QList<int>{3, 3, 1} << QVariantMap{};

    // Sites come back in SIDI's order. The first row's dates become QDate values, and
    // annoScolastico compares equal to an empty QVariant.
    QTest::newRow("13 le sedi nell'ordine di SIDI")
        << 13 << conAnno({}) << QStringList{"ricercaSede"} << QStringList{""} << 1 << "codiceSedeSidi"
        << QStringList{"1", "2", "3"}
        << QVariantMap{{"descr", "Plesso Centrale"}, {"dataInizioValidita", QDate(2010, 9, 1)},
                       {"indirizzo", "Via Roma 1"}, {"annoScolastico", QVariant()}}
        << 0 << intatto << QVariantMap{};
    // MIEE00100Q has no sites: esito 1 and an empty output.
    QTest::newRow("13 nessuna sede: esito 1, nessuna riga")
        << 13 << conAnno({}, QStringLiteral("MIEE00100Q")) << QStringList{"ricercaSede"} << QStringList{""} << 1
        << "codiceSedeSidi" << QStringList{} << QVariantMap{} << 0 << intatto << QVariantMap{};
}

void TestGatewayGestione::decisions()
{
    QFETCH(int, oper);
    QFETCH(QVariantMap, input);
    QFETCH(QStringList, chiamate);
    QFETCH(QStringList, nelleRichieste);
    QFETCH(int, esito);
    QFETCH(QString, chiave);
    QFETCH(QStringList, valori);
    QFETCH(QVariantMap, primaRiga);
    QFETCH(int, messaggi);
    QFETCH(QList<int>, dopo);
    QFETCH(QVariantMap, ingressoDopo);

    Table in = ingresso(input);
    Esito e = esegui(oper, in);
    // The whole list is compared, so an extra or reordered call fails the row.
    QCOMPARE(operazioniRicevute(), chiamate);
    QCOMPARE(e.esito, esito);
    QCOMPARE(e.messaggi.recordCount(), messaggi);
    QStringList visti;
    // Collects the key column over every output row; an empty valori means the output must have no
    // rows.
    for (e.out.first(); !e.out.eof(); e.out.next())
        visti << e.out.asString(chiave);
    QCOMPARE(visti, valori);
    e.out.first();
    for (auto it = primaRiga.begin(); it != primaRiga.end(); ++it)
        QCOMPARE(e.out.value(it.key()), it.value());
    QCOMPARE(archivio(), dopo);
    // Every input column must still hold its original value unless ingressoDopo names it, in which
    // case it must hold the value ingressoDopo gives.
    for (auto it = input.begin(); it != input.end(); ++it)
        QCOMPARE(in.value(it.key()), ingressoDopo.value(it.key(), it.value()));

    const auto richieste = m_sim->requests();
    // chiamate was compared equal to the received operations above, so chiamate[i] is in range for
    // every request.
    for (int i = 0; i < richieste.size(); ++i) {
        // Every call names its operation in the port's namespace.
        QVERIFY2(richieste[i].header("SOAPAction").endsWith("//" + chiamate[i].toUtf8() + '"'),
                 richieste[i].header("SOAPAction").constData());
        // nelleRichieste.value(i) gives "" past the end of the list, and an empty text is
        // contained in any body.
        QVERIFY2(richieste[i].body.contains(nelleRichieste.value(i).toUtf8()), richieste[i].body.constData());
    }
}

void TestGatewayGestione::secondRunFindsWhatTheFirstStored()
{
    // A study address given by its description is inserted once, then found
    // and modified under the same code.
    Table primo = ingresso(indirizzo("", "Istituto professionale"));
    const Esito inserito = esegui(2, primo);
    QCOMPARE(operazioniRicevute(), (QStringList{"ricercaIndirizzo", "inserisciIndirizzo"}));
    // The code the insertion received; the second run must find the address under this same code.
    const QString codice = inserito.out.asString(QStringLiteral("CodCorsoSIDI"));
    QVERIFY(!codice.isEmpty());

    m_sim->clearRequests();
    // The description differs only in case, so it matches the address just inserted. The changed
    // PercorsoDidattico shows that the modification reached it.
    Table secondo = ingresso(con(indirizzo("", "ISTITUTO PROFESSIONALE"), "PercorsoDidattico", "S"));
    const Esito modificato = esegui(2, secondo);
    QCOMPARE(operazioniRicevute(), (QStringList{"ricercaIndirizzo", "modificaIndirizzo"}));
    QCOMPARE(modificato.out.asString(QStringLiteral("CodCorsoSIDI")), codice);
    QCOMPARE(modificato.out.asString(QStringLiteral("PercorsoDidattico")), QStringLiteral("S"));
    // One insertion and one modification leave 4 study addresses, not 5.
    QCOMPARE(archivio(), (QList<int>{3, 4, 2}));

    // A site inserted by description is in the next list of the sites, with
    // the code the insertion gave it, and deleted by that code.
    Table sedeNuova = ingresso(sede("", "Succursale"));
    const QString codiceSede = esegui(4, sedeNuova).out.asString(QStringLiteral("codiceSedeSidi"));
    Table elenco = ingresso(conAnno({}));
    Esito sedi = esegui(13, elenco);
    // setRecNo with recordCount moves to the last row, where the new site is expected to come
    // after the three stored ones.
    sedi.out.setRecNo(sedi.out.recordCount());
    QCOMPARE(sedi.out.recordCount(), 4);
    QCOMPARE(sedi.out.asString(QStringLiteral("codiceSedeSidi")), codiceSede);
    QCOMPARE(sedi.out.asString(QStringLiteral("descr")), QStringLiteral("Succursale"));
    Table cancella = ingresso(conAnno({{"codiceSedeSidi", codiceSede}}));
    QCOMPARE(esegui(5, cancella).esito, 1);
    // elenco is unchanged by operation 13, so it can be reused to list the sites again after the
    // deletion.
    QCOMPARE(esegui(13, elenco).out.recordCount(), 3);
}

void TestGatewayGestione::faultAfterTheSearch_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("errore");
    using K = sidisim::SimInjection::Kind;
    // Kind is stored as int because the data column is declared int; the test casts it back.
    QTest::newRow("SOAP fault") << int(K::SoapFault) << "Servizio sospeso per manutenzione";
    QTest::newRow("HTTP 500") << int(K::Http500) << "HTTP 500";
    // Slow holds the answer for delayMs (3000 ms), while the ini written in the test sets
    // modificaSede_RX=1; the row expects the timeout message.
    QTest::newRow("tempo scaduto") << int(K::Slow) << "Tempo di attesa scaduto";
}

void TestGatewayGestione::faultAfterTheSearch()
{
    QFETCH(int, tipo);
    QFETCH(QString, errore);
    QFile ini(m_ini);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only this setting is written; init truncates the ini again before the next test.
    ini.write("[INTERNET]\nmodificaSede_RX=1\n");
    ini.close();
    TNefConfig::Config().sync();
    sidisim::SimInjection guasto;
    guasto.kind = sidisim::SimInjection::Kind(tipo);
    guasto.text = QStringLiteral("Servizio sospeso per manutenzione");
    guasto.operation = QStringLiteral("modificaSede");
    guasto.delayMs = 3000;
    // The fault hits a single modificaSede call; the search before it is answered normally.
    guasto.times = 1;
    m_sim->inject(guasto);

    // Found by its description: the search succeeds, the modification fails.
    Table in = ingresso(sede("", "Plesso Sud"));
    QString visto;
    // If Esegui does not throw, visto stays empty and the check below fails.
    try {
        esegui(4, in);
    } catch (const std::exception &e) {
        visto = QString::fromUtf8(e.what());
    }
    QVERIFY2(visto.contains(errore), qPrintable(visto));
    // Exactly two calls: the failed modification is not repeated.
    QCOMPARE(operazioniRicevute(), (QStringList{"ricercaSede", "modificaSede"}));
}

void TestGatewayGestione::badInputReachesNoSidi_data()
{
    QTest::addColumn<int>("oper");
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<QString>("errore");
    QTest::newRow("2 senza IndirizzoSIDI") << 2 << senza(indirizzo("", "Liceo"), "IndirizzoSIDI")
                                           << "Campo 'IndirizzoSIDI' non trovato";
    QTest::newRow("2 né codice né descrizione") << 2 << indirizzo(" ", "  ")
                                               << "Indicare il codice SIDI dell'indirizzo di studio (CodCorsoSIDI) o la sua descrizione (Descrizione)";
    QTest::newRow("3 senza CodCorsoSIDI") << 3 << conAnno({}) << "Campo 'CodCorsoSIDI' non trovato";
    // 31 February does not exist, so the text fails date parsing even though its format is right.
    QTest::newRow("4 data che non esiste") << 4 << con(sede("2", "Plesso"), "dataFineValidita", "31/02/2021")
                                           << "Il campo 'dataFineValidita' non contiene una data valida: \"31/02/2021\"";
    // ingresso makes the int an Integer column, which is rejected where a date is expected.
    QTest::newRow("4 data numerica") << 4 << con(sede("2", "Plesso"), "dataInizioValidita", 20200901)
                                     << "Il campo 'dataInizioValidita' è di tipo numerico, non di tipo data";
    QTest::newRow("4 senza fax") << 4 << senza(sede("", "Plesso"), "fax") << "Campo 'fax' non trovato";
    QTest::newRow("4 né codice né descrizione") << 4 << sede("", " ")
                                               << "Indicare il codice SIDI della sede (codiceSedeSidi) o la sua descrizione (descr)";
    QTest::newRow("5 senza codiceSedeSidi") << 5 << conAnno({}) << "Campo 'codiceSedeSidi' non trovato";
    // A QDate value makes AnnoCronologico a Date column where text is expected.
    QTest::newRow("6 anno di corso come data") << 6 << con(classe("1", "A", "30"), "AnnoCronologico", QDate(2021, 1, 1))
                                               << "Il campo 'AnnoCronologico' è di tipo data, non di tipo testo";
    QTest::newRow("7 senza la sede nuova") << 7 << classe("1", "A", "30") << "Campo 'CodiceSedeSidiNEW' non trovato";
    // A bool value makes Sezione a Boolean column.
    QTest::newRow("8 sezione vero/falso")
        << 8 << conAnno({{"CodiceSedeSidi", "1"}, {"AnnoCronologico", "1"}, {"Sezione", true}})
        << "Il campo 'Sezione' è di tipo vero/falso, non di tipo testo";
    QTest::newRow("13 senza la scuola") << 13 << senza(conAnno({}), "codiceDeboleScuola")
                                        << "Campo 'codiceDeboleScuola' non trovato";
}

void TestGatewayGestione::badInputReachesNoSidi()
{
    QFETCH(int, oper);
    QFETCH(QVariantMap, input);
    QFETCH(QString, errore);
    Table in = ingresso(input);
    QString visto;
    try {
        esegui(oper, in);
        // Reached only if Esegui returns; every row expects a throw.
        QFAIL("accettato");
    } catch (const std::exception &e) {
        visto = QString::fromUtf8(e.what());
    }
    QCOMPARE(visto, errore);
    // Validation comes before any call: even the operations that only search send nothing.
    QCOMPARE(m_sim->requests().size(), 0);
}

void TestGatewayGestione::typesNamespacePerPort_data()
{
    QTest::addColumn<int>("oper");
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<QString>("tipi");  // namespace of the header's and the input's types
    // This runs after initTestCase, so m_sim already exists. The study-address port puts its types
    // under the port namespace plus "types/", while sites and classes use the port namespace
    // itself.
    QTest::newRow("sedi") << 13 << conAnno({}) << m_sim->namespaceOf(QStringLiteral("GestioneSedeSidiWSTrs"));
    QTest::newRow("indirizzi di studio") << 3 << conAnno({{"CodCorsoSIDI", "11"}})
                                         << m_sim->namespaceOf(QStringLiteral("GestioneIndirizzoSidiWSTrs")) + "types/";
    QTest::newRow("classi") << 7 << classe("1", "A", "30", "2")
                            << m_sim->namespaceOf(QStringLiteral("GestioneClasseSidiWSTrs"));
}

void TestGatewayGestione::typesNamespacePerPort()
{
    QFETCH(int, oper);
    QFETCH(QVariantMap, input);
    QFETCH(QString, tipi);
    Table in = ingresso(input);
    esegui(oper, in);
    const auto richieste = m_sim->requests();
    QVERIFY(!richieste.isEmpty());
    for (const sidisim::RecordedRequest &r : richieste) {
        // The xsi:type of headerOperazione and theInput, its prefix resolved.
        QXmlStreamReader xml(r.body);
        // Prefix declarations are gathered across the whole body, without scoping, as a map from
        // prefix to URI.
        QHash<QString, QString> prefissi;
        QStringList visti;
        QString operazioneNs;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            for (const QXmlStreamNamespaceDeclaration &d : xml.namespaceDeclarations())
                prefissi.insert(d.prefix().toString(), d.namespaceUri().toString());
            // Remembers the namespace of the element named after the operation, for the SOAPAction
            // check below.
            if (xml.name() == r.operation)
                operazioneNs = xml.namespaceUri().toString();
            if (xml.name() == QLatin1String("headerOperazione") || xml.name() == QLatin1String("theInput")) {
                // xsi:type is read by its namespace URI, not by its prefix. A value such as
                // "p:HeaderOperation" is split into the URI bound to p and the local name.
                const QString tipo = xml.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                                            QStringLiteral("type")).toString();
                visti << prefissi.value(tipo.section(QLatin1Char(':'), 0, 0)) + QLatin1Char(' ')
                             + tipo.section(QLatin1Char(':'), 1);
            }
        }
        // Exactly two typed elements, with the header before the input.
        QCOMPARE(visti.size(), 2);
        QCOMPARE(visti[0], tipi + QStringLiteral(" HeaderOperation"));
        // Only the start is compared because the input's type name changes from one operation to
        // another.
        QVERIFY2(visti[1].startsWith(tipi + QStringLiteral(" Input")), qPrintable(visti[1]));
        // The operation element itself stays in the target namespace.
        QVERIFY(!operazioneNs.isEmpty());
        QVERIFY(!operazioneNs.endsWith(QLatin1String("types/")));
        // The SOAPAction is the quoted operation namespace, a slash and the operation name.
        QCOMPARE(QString::fromUtf8(r.header("SOAPAction")), '"' + operazioneNs + '/' + r.operation + '"');
    }
}

void TestGatewayGestione::simulatorRefusesWhatSidiWould_data()
{
    using namespace sidi;
    // The operations are the shared objects their accessors return, so storing pointers to them in
    // the data table is enough.
    QTest::addColumn<const Operation *>("operazione");
    QTest::addColumn<QString>("flusso");  // empty: no header at all
    QTest::addColumn<QString>("scuola");
    QTest::addColumn<QString>("errore");
    // An empty flow means the call is sent with no header at all.
    QTest::newRow("senza header") << &GestioneSedeSidiWSTrs::ricercaSede() << "" << kScuola
                                  << "Header dell'operazione mancante";
    QTest::newRow("flusso di un altro servizio")
        << &GestioneIndirizzoSidiWSTrs::cancellaIndirizzo() << "A0" << kScuola
        << "Codice flusso \"A0\" non valido per il servizio (atteso \"A1\")";
    // A school of a single space counts as not given.
    QTest::newRow("senza scuola") << &GestioneClasseSidiWSTrs::ricercaClasse() << "A2" << " "
                                  << "Codice scuola non indicato";
    QTest::newRow("classe senza sezione")
        << &GestioneClasseSidiWSTrs::inserisciClasse() << "A2" << kScuola
        << "Classe non identificata: anno scolastico, sede, anno di corso e sezione sono obbligatori";
}

void TestGatewayGestione::simulatorRefusesWhatSidiWould()
{
    QFETCH(const sidi::Operation *, operazione);
    QFETCH(QString, flusso);
    QFETCH(QString, scuola);
    QFETCH(QString, errore);
    using sidi::Value;
    Value header;
    if (!flusso.isEmpty()) {
        // The header is built only when a flow is given; otherwise the default Value is sent as it
        // is.
        header = Value::object(sidi::HeaderOperation::type());
        header.set(u"codFlusso", Value(flusso));
        header.set(u"fornitore", Value("NORV"));
    }
    // The input's school, and for a class every part of its key but the section.
    const sidi::Type &tipo = *operazione->input[1].type;
    Value input = Value::object(tipo);
    Value *dati = &input;
    Value classe;
    // When the input type has a classeAula member, the key and the school go into a separate
    // ClasseAula, and dati points to it.
    if (tipo.indexOf(u"classeAula") >= 0) {
        classe = Value::object(sidi::GestioneClasseSidiWSTrs::ClasseAula());
        dati = &classe;
        classe.set(u"annoScolastico", Value("2021"));
        classe.set(u"codiceSedeSidi", Value("1"));
        classe.set(u"annoCronologico", Value("3"));
    }
    // The school goes under whichever of the two names the type declares.
    dati->set(tipo.indexOf(u"codiceDebole") >= 0 ? u"codiceDebole" : u"codiceDeboleScuola", Value(scuola));
    if (dati == &classe)
        input.set(u"classeAula", classe);

    sidi::TDokRioBase client;
    client.setUtente(QStringLiteral("demo"));
    client.setPassword(QStringLiteral("demo"));
    // The test calls SIDI directly through the port's address, without the dispatcher and its
    // checks before the call.
    client.setURL(sidi::SidiConfig::current().serviceAddress(operazione->port->portName));
    try {
        client.Invoke(*operazione, {header, input});
        QFAIL("accettata");
    } catch (const sidi::SoapError &e) {
        QVERIFY2(e.message().contains(errore), qPrintable(e.message()));
    }
    // The refused call must leave SIDI's store as init built it.
    QCOMPARE(archivio(), (QList<int>{3, 3, 2}));
}

QTEST_GUILESS_MAIN(TestGatewayGestione)
#include "test_gateway_gestione.moc"
