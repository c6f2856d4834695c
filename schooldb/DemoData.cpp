/*
 * Builds a repeatable demo school database from a seed. A Mersenne Twister drives every random
 * choice: names, grades, places, outcomes and votes. Every row is written through prepared INSERTs
 * inside one transaction. DemoBuilder::build must run its steps in a fixed order. fixedRows writes
 * the lookup tables and fills planSubjects; makePupils creates 32 case pupils plus generic ones
 * and computes their tax codes; makeClasses groups pupils into classes for three school years and
 * fills classOf; writePupils writes registry rows and situations and fills mainSituation;
 * writeYearEnd uses those maps for the 2016/2017 votes. Ids are list positions or running
 * counters, so rows reference each other without reading anything back.
 */
#include "DemoData.h"

#include "Fail.h"
#include "TQxErroreSql.h"
#include "SchoolDatabase.h"

#include <QDate>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

namespace schooldb {

namespace {

// Draws from the Mersenne Twister directly: its output is fixed by the
// standard, the standard distributions are not.
class Rng
{
public:
    // Output depends on the seed and on the exact sequence of calls. Adding, removing or
    // reordering any draw in DemoBuilder changes every value drawn after it for the same seed.
    explicit Rng(quint32 seed) : gen(seed) {}
    // Takes the remainder of one 32-bit draw, giving 0..n-1; below(6) yields 0 to 5. When n is
    // zero or negative it returns 0 and consumes no generator output.
    int below(int n) { return n > 0 ? int(gen() % quint32(n)) : 0; }
    // True with probability perMille/1000. For example, chance(120) holds when below(1000) returns
    // any of 0..119.
    bool chance(int perMille) { return below(1000) < perMille; }
    // Both ends are inclusive and hi must not be below lo. For example, between(-2, 0) is -2 +
    // below(3), giving -2, -1 or 0.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    std::mt19937 gen;
};

// One prepared INSERT, executed once per row inside the caller's transaction.
class Inserter
{
public:
    // With two columns A and B the text becomes "INSERT INTO T (A, B) VALUES (?, ?)". A failed
    // prepare is passed to fail with the table name in the message.
    Inserter(QSqlDatabase &db, const QString &table, const QStringList &columns) : query(db), table(table)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!query.prepare(sql))
            fail(TQxErroreSql::Testo(QStringLiteral("Errore nella preparazione dei dati dimostrativi (%1)").arg(table),
                                     query.lastError()));
    }
    // Values bind by position, so each call must list them in the constructor's column order, one
    // per column. A failed exec reports through fail, naming the table.
    void add(const QVariantList &values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
        if (!query.exec())
            fail(TQxErroreSql::Testo(QStringLiteral("Errore nell'inserimento dei dati dimostrativi (%1)").arg(table),
                                     query.lastError()));
    }

private:
    QSqlQuery query;
    QString table;
};

// Each overload turns the "absent" value of its type into SQL NULL instead of storing 0, an empty
// text or an invalid date: id 0, an empty string and an invalid QDate all become QVariant().
QVariant orNull(int value) { return value ? QVariant(value) : QVariant(); }
QVariant orNull(const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); }
QVariant orNull(const QDate &value) { return value.isValid() ? QVariant(value) : QVariant(); }

// ---------------------------------------------------------------------------
// Fixed lists
// ---------------------------------------------------------------------------

const char *const kMaleNames[] = {
    "LUCA", "MARCO", "ALESSANDRO", "FRANCESCO", "MATTIA", "LORENZO", "ANDREA", "GABRIELE", "LEONARDO", "RICCARDO",
    "TOMMASO", "EDOARDO", "DAVIDE", "GIUSEPPE", "ANTONIO", "FEDERICO", "PIETRO", "SIMONE", "STEFANO", "NICOLÒ",
    "DIEGO", "CHRISTIAN", "SAMUELE", "EMANUELE", "FILIPPO", "GIOVANNI", "MICHELE", "PAOLO", "ROBERTO", "VINCENZO"};
const char *const kFemaleNames[] = {
    "GIULIA", "SOFIA", "AURORA", "ALICE", "GINEVRA", "EMMA", "GIORGIA", "GRETA", "BEATRICE", "ANNA",
    "MARTINA", "CHIARA", "SARA", "FRANCESCA", "ELISA", "NOEMI", "VITTORIA", "MATILDE", "REBECCA", "ARIANNA",
    "ELENA", "LUDOVICA", "CAMILLA", "BIANCA", "ASIA", "SERENA", "FEDERICA", "VALENTINA", "ILARIA", "NICOLE"};
const char *const kSurnames[] = {
    "ROSSI", "RUSSO", "FERRARI", "ESPOSITO", "BIANCHI", "ROMANO", "COLOMBO", "RICCI", "MARINO", "GRECO",
    "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO", "LOMBARDI", "MORETTI",
    "BARBIERI", "FONTANA", "SANTORO", "MARIANI", "RINALDI", "CARUSO", "FERRARA", "GALLI", "MARTINI", "LEONE",
    "LONGO", "GENTILE", "MARTINELLI", "VITALE", "LOMBARDO", "SERRA", "COPPOLA", "DE SANTIS", "D'ANGELO", "MARCHETTI",
    "PARISI", "VILLA", "CONTE", "FERRO", "FABBRI", "BIANCO", "MARINI", "GRASSO", "VALENTINI", "MESSINA",
    "SALA", "DE ANGELIS", "GATTI", "PELLEGRINI", "PALUMBO", "SANNA", "FARINA", "RIZZI", "MONTI", "CATTANEO",
    "MORELLI", "AMATO", "SILVESTRI", "MAZZA", "TESTA", "GRASSI", "PELLEGRINO", "CARBONE", "GIULIANI", "BENEDETTI",
    "BARONE", "ROSSETTI", "CAPUTO", "MONTANARI", "GUERRA", "PALMIERI", "BERNARDI", "MARTINO", "FIORE", "DE ROSA",
    "FERRANTE", "BRUNETTI", "NICOLÒ", "D'AMICO", "FUMAGALLI", "MEMOLI", "CIPRIANI", "ORLANDO", "NEGRI", "PIRAS"};
const char *const kStreets[] = {
    "VIA TIBURTINA", "VIA NOMENTANA", "VIA APPIA NUOVA", "VIA TUSCOLANA", "VIA CASILINA", "VIA PRENESTINA",
    "VIA DEI SABELLI", "VIA DEGLI ETRUSCHI", "VIA DEI VOLSCI", "VIA DEI MARSI", "VIA DEGLI EQUI", "PIAZZA DEI SANNITI",
    "VIA CASTELFIDARDO", "VIA GOITO", "VIA PALESTRO", "VIALE REGINA MARGHERITA", "VIA SALARIA", "VIA FLAMINIA",
    "VIA AURELIA", "VIA CASSIA", "VIALE MAZZINI", "VIA GARIBALDI", "CORSO VITTORIO EMANUELE", "VIA DELLA CONCILIAZIONE"};

// One Italian town. The cadastral code is the place part of the tax code and SSRPCCODCATA; region
// goes into TSRPC.IREGID.
struct Comune
{
    const char *name;
    const char *code; // cadastral
    const char *province;
    const char *cap;
    int region;
};
// TCOM_COMUNI / TSCOM_COMUNI_SIDI / TSRPC ids are the 1-based positions.
const Comune kComuni[] = {
    {"ROMA", "H501", "RM", "00185", 12},           {"TIVOLI", "L182", "RM", "00019", 12},
    {"GUIDONIA MONTECELIO", "E263", "RM", "00012", 12}, {"FIUMICINO", "M297", "RM", "00054", 12},
    {"POMEZIA", "G811", "RM", "00071", 12},        {"VELLETRI", "L719", "RM", "00049", 12},
    {"LATINA", "E472", "LT", "04100", 12},         {"FROSINONE", "D810", "FR", "03100", 12},
    {"VITERBO", "M082", "VT", "01100", 12},        {"RIETI", "H282", "RI", "02100", 12},
    {"MILANO", "F205", "MI", "20121", 3},          {"NAPOLI", "F839", "NA", "80121", 15},
    {"TORINO", "L219", "TO", "10121", 1},          {"FIRENZE", "D612", "FI", "50121", 9},
    {"BOLOGNA", "A944", "BO", "40121", 8},         {"BARI", "A662", "BA", "70121", 16},
    {"PALERMO", "G273", "PA", "90121", 19},        {"GENOVA", "D969", "GE", "16121", 7}};
// 18 towns, so TCAP and TCOMCAP ids 1..18 belong to them, and the extra Rome postal codes take
// 19..23.
constexpr int kComuniCount = int(std::size(kComuni));
// More postal codes of Rome; TCAP ids follow those of the list above.
const char *const kRomeCaps[] = {"00184", "00161", "00152", "00176", "00136"};

// A state with its SIDI code, its Z code (used as the tax-code place for births abroad), one town,
// and an end date that is invalid (so NULL) except for Yugoslavia.
struct State
{
    int id;
    const char *name;
    const char *sidiCode;
    const char *zCode;
    const char *city; // a town of the state, for births and homes abroad
    QDate end;
};
// ISTAID 1 is Italy; the towns abroad get TCOM/TSRPC id 200 + ISTAID, the
// state as a whole TSRPC id 100 + ISTAID.
const State kStates[] = {
    {1, "ITALIA", "200", "", "", {}},
    {2, "ROMANIA", "235", "Z129", "BUCAREST", {}},
    {3, "ALBANIA", "201", "Z100", "TIRANA", {}},
    {4, "MAROCCO", "436", "Z330", "CASABLANCA", {}},
    {5, "CINA", "314", "Z210", "PECHINO", {}},
    {6, "FILIPPINE", "323", "Z216", "MANILA", {}},
    {7, "UCRAINA", "243", "Z138", "KIEV", {}},
    {8, "JUGOSLAVIA", "224", "Z118", "BELGRADO", QDate(1992, 4, 27)},
    {9, "FRANCIA", "215", "Z110", "PARIGI", {}},
    {10, "PERU'", "605", "Z611", "LIMA", {}}};
// These ids are ISTAID values and equal the positions in kStates.
constexpr int kStateItaly = 1, kStateRomania = 2, kStateYugoslavia = 8, kStateFrance = 9;
// For example, Romania (2) gets town id 202. Ids 202..210 share TCOM, TSRPC and TCOMCAP without
// colliding with towns 1..18 or with TCOMCAP 40.
int foreignTownPlace(int stateId) { return 200 + stateId; }
// Romania as a state without a town is TSRPC 102. The range 102..110 appears only in TSRPC.
int foreignStatePlace(int stateId) { return 100 + stateId; }

// School years: IANSID = index + 1.
struct Year
{
    int start;
    int shift; // how far pupils are from where they are in 2016/2017
};
// Year index y is IANSID y+1. A pupil's grade plus shift gives their grade that year: grade 10 is
// 9 in 2015 and 15 in 2021.
const Year kYears[] = {{2015, -1}, {2016, 0}, {2021, 5}};
constexpr int kYearMain = 1; // 2016/2017
// September 1 of the start year. It is the DSTART of every class and situation of that year.
QDate yearStart(int y) { return QDate(kYears[y].start, 9, 1); }

// Site groups (TDWGSED ids) and sites.
constexpr int kDwgPrimary = 1, kDwgLower = 2, kDwgInfanzia = 3, kDwgUpper = 4, kDwgUpperTivoli = 5;
// TDWGSED ids 1 and 2 both map to site 5; 3 maps to site 6, 4 to site 7, and 5 to site 8.
int siteOfDwgsed(int dwgsed) { return dwgsed <= 2 ? 5 : dwgsed == 3 ? 6 : dwgsed == 4 ? 7 : 8; }
// TDWGSED 5 joins group 4, so upper secondary runs at two sites (7 and 8); each other TDWGSED id
// is its own group.
int groupOfDwgsed(int dwgsed) { return dwgsed == 5 ? 4 : dwgsed; }

// Study plans (TPST id = address id = SIDI address id = timetable frame id).
struct Plan
{
    const char *name;
    const char *address;
    const char *sidiCode;
    const char *sidiDesc;
    const char *sidiClass;
    int years;
    const char *subjects; // codes of kSubjects, see below
};
// Plan id is position + 1. The subject string lists kSubjects keys in the order written as
// IMATRMAPSTORDINE and kept in planSubjects.
const Plan kPlans[] = {
    {"PRIMARIA 27 ORE", "PRIMARIA", "PRI1", "SCUOLA PRIMARIA - TEMPO NORMALE", "EE", 5, "IMNSRAEUCP"},
    {"SECONDARIA DI I GRADO 30 ORE", "SECONDARIA DI I GRADO", "MED1", "SCUOLA SECONDARIA DI I GRADO - TEMPO NORMALE",
     "MM", 3, "IMNFSRTAUECP"},
    {"LICEO SCIENTIFICO", "LICEO SCIENTIFICO", "LI01", "LICEO SCIENTIFICO", "LI", 5, "ILMYRNSAECP"},
    {"LICEO LINGUISTICO", "LICEO LINGUISTICO", "LI02", "LICEO LINGUISTICO", "LI", 5, "ILNFMSRECP"},
    {"IEFP OPERATORE DELLA RISTORAZIONE", "OPERATORE DELLA RISTORAZIONE", "IP13",
     "OPERATORE DELLA RISTORAZIONE (IEFP TRIENNALE)", "Q3", 3, "IMNGECP"},
    {"IEFP TECNICO DEI SERVIZI DI SALA", "TECNICO DEI SERVIZI DI SALA", "IP14",
     "TECNICO DEI SERVIZI DI SALA E VENDITA (IEFP QUADRIENNALE)", "Q4", 4, "IMNGSECP"},
    {"AMMINISTRAZIONE FINANZA E MARKETING SERALE", "AFM CORSO SERALE", "SE01",
     "AMMINISTRAZIONE FINANZA E MARKETING - CORSO SERALE", "SE", 5, "IMNXS"},
    {"INFORMATICA E TELECOMUNICAZIONI", "INFORMATICA E TELECOMUNICAZIONI", "IT01",
     "TECNICO INFORMATICA E TELECOMUNICAZIONI", "IT", 5, "IMNXSRECP"},
    {"SCUOLA DELL'INFANZIA", "INFANZIA", "INF1", "SCUOLA DELL'INFANZIA", "AA", 3, ""}};
constexpr int kPlanPrimary = 1, kPlanLower = 2, kPlanScience = 3, kPlanLanguages = 4, kPlanQ3 = 5, kPlanQ4 = 6,
              kPlanEvening = 7, kPlanInformatics = 8, kPlanInfanzia = 9;
constexpr int kPlanCount = int(std::size(kPlans));

// Subjects, by one-letter code: TMAT id, name, code for the suite, SIDI code,
// weekly hours.
struct Subject
{
    char key;
    const char *name;
    const char *velta;
    const char *sidi;
    int hours;
};
// TMAT id is position + 1; subjectId and subject convert between key and id.
const Subject kSubjects[] = {
    {'I', "ITALIANO", "ITALIANO", "A001", 6},       {'M', "MATEMATICA", "MATEMATICA", "A002", 5},
    {'N', "INGLESE", "INGLESE", "A003", 3},         {'S', "STORIA", "STORIA", "A004", 2},
    {'R', "SCIENZE", "SCIENZE", "A005", 2},         {'Y', "FISICA", "FISICA", "A006", 3},
    {'L', "LATINO", "LATINO", "A007", 3},           {'F', "FRANCESE", "FRANCESE", "A008", 3},
    {'X', "INFORMATICA", "INFORMATICA", "A009", 3}, {'A', "ARTE E IMMAGINE", "ARTE", "A010", 2},
    {'E', "SCIENZE MOTORIE", "MOTORIA", "A011", 2}, {'C', "RELIGIONE CATTOLICA", "RELIGIONE", "A012", 1},
    {'P', "COMPORTAMENTO", "CONDOTTA", "A013", 1},  {'G', "ENOGASTRONOMIA", "ENOGASTRONOMIA", "I025", 6},
    {'T', "TECNOLOGIA", "TECNOLOGIA", "A014", 2},   {'U', "MUSICA", "MUSICA", "A015", 2}};
// Linear search by key, returning 1-based id or 0 when absent. Callers here pass only keys that
// appear in kSubjects.
int subjectId(char key)
{
    for (int i = 0; i < int(std::size(kSubjects)); ++i)
        if (kSubjects[i].key == key)
            return i + 1;
    return 0;
}
// Expects a 1-based id from subjectId.
const Subject &subject(int id) { return kSubjects[id - 1]; }

// Grade levels (TLIV id = TSCALIV id).
constexpr int kLevelNC = 11, kLevelReligionFirst = 13, kLevelNA = 17;
struct Level
{
    const char *shortText;
    const char *longText;
    int pass;
};
const Level kLevels[] = {{"1", "UNO", 0},          {"2", "DUE", 0},       {"3", "TRE", 0},
                         {"4", "QUATTRO", 0},      {"5", "CINQUE", 0},    {"6", "SEI", 1},
                         {"7", "SETTE", 1},        {"8", "OTTO", 1},      {"9", "NOVE", 1},
                         {"10", "DIECI", 1},       {"NC", "NON CLASSIFICATO", 0}, {"ES", "ESONERATO", 1},
                         {"S", "SUFFICIENTE", 1},  {"B", "BUONO", 1},     {"D", "DISTINTO", 1},
                         {"OTT", "OTTIMO", 1},     {"NA", "NON SI AVVALE", 1}};

// Components: 1 single vote, 2 religion, 3 notes (not a vote).
constexpr int kCmpVote = 1, kCmpReligion = 2, kCmpNotes = 3;

// Sessions (TANSSESDWG ids).
constexpr int kSessionLowerFinal = 1, kSessionUpperFinal = 2, kSessionUpperDeferred = 3, kSessionUpperFirstTerm = 4;

// Final positions.
constexpr int kFinAdmitted = 1, kFinNotAdmitted = 2, kFinSuspended = 11;

// ---------------------------------------------------------------------------
// Pupils
// ---------------------------------------------------------------------------

struct Pupil
{
    int id = 0;
    QString surname, name;
    int sex = 1; // TSEX_SESSO
    QDate birth;
    // A TSRPC id: 1..18 for an Italian town, 202..210 for a town abroad, 0 for none (written as
    // NULL, tax-code place Z999).
    int birthPlace = 1; // TSRPC, 0 = none
    QString taxCode;
    // When set, makePupils overwrites the last five characters of the tax code, and LANACODFISFITT
    // is written as 1.
    bool madeUpTaxCode = false;
    QString sidiCode;
    QString sogeiState;
    std::vector<int> citizenships{kStateItaly};
    // A TCOMCAP id: 1..23, 40 or 202..210. At 0 no home rows are written.
    int residence = 1; // TCOMCAP, 0 = no residence
    QString address;
    int ethnicGroup = 0;
    // Where the pupil is in 2016/2017: grade 1..5 primary, 6..8 lower
    // secondary, 9..13 upper secondary, -2..0 pre-primary.
    int grade = 1;
    // Used only in years where the shifted grade falls in 9..13.
    int upperPlan = kPlanScience;
    int upperDwgsed = kDwgUpper;
    // 2016/2017 only.
    int attendance = 1;
    QDate leftOn;
    int finalPosition = kFinAdmitted;
    // Either 0 or kFinSuspended. It is written as IPOSFINID_SOSP for 2016/2017 and also enables
    // the deferred-session votes.
    int suspended = 0;
    int frequency = 1;
    // More than one writes extra situations in every year the pupil has a class. The extras get
    // attendance 3 and no outcome.
    int situationsPerYear = 1;
    // Suppresses the vote of the second plan subject in the final session.
    bool missingVote = false;
    // Gives the first plan subject level NC.
    bool notClassified = false;
    bool religionNA = false;
    // The first this-many subjects in plan order get vote 4 or 5.
    int insufficient = 0; // how many insufficient votes in the final session
};

// dwgsed 0 means the pupil has no class that year.
struct Placement
{
    int dwgsed = 0;
    int plan = 0;
    int course = 0; // year of course
};

// Shifts the 2016/2017 grade to the given year and maps ranges to order and year of course. For
// example, grade 10 in 2015 gives g = 9, so course 1 of the pupil's upper plan. Grade 13 on the
// three-year Q3 plan gives course 5 > 3, so no placement.
Placement placementOf(const Pupil &p, int year)
{
    const int g = p.grade + kYears[year].shift;
    if (g >= -2 && g <= 0)
        return {kDwgInfanzia, kPlanInfanzia, g + 3};
    if (g >= 1 && g <= 5)
        return {kDwgPrimary, kPlanPrimary, g};
    if (g >= 6 && g <= 8)
        return {kDwgLower, kPlanLower, g - 5};
    if (g >= 9 && g <= 13 && g - 8 <= kPlans[p.upperPlan - 1].years)
        return {p.upperDwgsed, p.upperPlan, g - 8};
    return {};
}

// NFD splits accents from their letters, and only A..Z are kept. So "NICOLÒ" becomes "NICOLO", and
// "D'ANGELO" or "DE LUCA" lose the apostrophe and space.
QString lettersOf(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += c;
    return out;
}

bool isVowel(QChar c) { return QStringLiteral("AEIOU").contains(c); }

// Consonants first, then vowels, then X padding, cut to three letters: "ROSSI" gives RSS and
// "ANNA" gives NNA. A name with four or more consonants takes the first, third and fourth:
// "ALESSANDRO" (LSSNDR) gives LSN.
QString taxCodePart(const QString &text, bool isName)
{
    const QString letters = lettersOf(text.toUpper());
    QString consonants, vowels;
    for (const QChar c : letters)
        (isVowel(c) ? vowels : consonants) += c;
    if (isName && consonants.size() >= 4)
        return QString(consonants.at(0)) + consonants.at(2) + consonants.at(3);
    return (consonants + vowels + QStringLiteral("XXX")).left(3);
}

} // namespace

// Concatenates surname part, name part, two-digit year, month letter, day (plus 40 for women) and
// the first four characters of the place code, then appends a check letter. For example, a woman
// born 5 March 2010 gets "10", the third month letter, then "45".
QString taxCode(const QString &surname, const QString &name, int year, int month, int day, bool female,
                const QString &placeCode)
{
    // Index month - 1 picks the letter, so month must be 1..12.
    static const char months[] = "ABCDEHLMPRST";
    // Weights for characters at even (0-based) positions, indexed by digit value or by letter
    // offset from 'A'.
    static const int odd[] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    QString code = taxCodePart(surname, false) + taxCodePart(name, true);
    code += QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
    code += QLatin1Char(months[(month - 1) % 12]);
    code += QStringLiteral("%1").arg(day + (female ? 40 : 0), 2, 10, QLatin1Char('0'));
    code += placeCode.left(4);
    int sum = 0;
    // Characters at even 0-based positions add their table weight; those at odd positions add
    // their plain value (digit value or offset from 'A').
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A';
        sum += (i % 2 == 0) ? odd[v] : v;
    }
    // The check letter is 'A' plus the sum modulo 26.
    return code + QLatin1Char('A' + sum % 26);
}

namespace {

// Holds the pupils, classes and id maps that the steps of build pass to each other in memory.
class DemoBuilder
{
public:
    // The options are copied; the generator starts from options.seed.
    DemoBuilder(QSqlDatabase &db, const DemoOptions &options) : db(db), rng(options.seed), options(options) {}

    // The order is required. makePupils and writeYearEnd draw from the shared generator;
    // writeYearEnd reads planSubjects from fixedRows, classes from makeClasses and mainSituation
    // from writePupils.
    void build()
    {
        fixedRows();
        makePupils();
        makeClasses();
        writePupils();
        writeYearEnd();
    }

private:
    QSqlDatabase &db;
    Rng rng;
    DemoOptions options;
    std::vector<Pupil> pupils;

    // One class in one year. id is also its section, its TCLSPST row and its ordering value.
    struct ClassInfo
    {
        int id = 0;
        int year = 0;
        Placement at;
        int clspst = 0;
        // Pupil indexes in pupil order, at most 24 (20 on the evening plan).
        std::vector<int> members; // indexes into pupils
    };
    std::vector<ClassInfo> classes;
    // pupil index -> class index, per year
    std::vector<std::array<int, 3>> classOf;

    // -----------------------------------------------------------------------
    void fixedRows()
    {
        // Three school years with id 1..3. Start, teaching start and end dates come from kYears.
        Inserter ans(db, "TANS_ANNISCOLAST",
                     {"IANSID", "SANSANNODESC", "IANSVALORE", "DANSVELTAINIZIO", "DANSINIZIO", "DANSFINE"});
        for (int y = 0; y < 3; ++y) {
            const int s = kYears[y].start;
            ans.add({y + 1, QStringLiteral("%1/%2").arg(s).arg(s + 1), s, yearStart(y), QDate(s, 9, 14),
                     QDate(s + 1, 6, 8)});
        }

        // Only Yugoslavia has an end date; the others store NULL.
        Inserter sta(db, "TSTA_STATI", {"ISTAID", "SSTALDESC", "SSTACODSISSI", "DEND"});
        for (const State &s : kStates)
            sta.add({s.id, s.name, s.sidiCode, orNull(s.end)});
        Inserter scom(db, "TSCOM_COMUNI_SIDI", {"ISCOMID", "SSCOMCOD", "SSCOMDESC", "SSCOMPROVCOD"});
        Inserter com(db, "TCOM_COMUNI", {"ICOMID", "SCOMDESC", "ISCOMID"});
        Inserter srpc(db, "TSRPC", {"ISRPCID", "ISTAID", "IREGID", "ICOMID", "SSRPCCODCATA", "DEND"});
        Inserter cap(db, "TCAP", {"ICAPID", "SCAPVALUE"});
        Inserter comcap(db, "TCOMCAP", {"ICOMCAPID", "ISRPCID", "ICAPID"});
        // Each Italian town uses the same id i in TSCOM, TCOM, TSRPC, TCAP and TCOMCAP, so a
        // TCOMCAP id equals its town's TSRPC id.
        for (int i = 1; i <= kComuniCount; ++i) {
            const Comune &c = kComuni[i - 1];
            scom.add({i, c.code, c.name, c.province});
            com.add({i, c.name, i});
            srpc.add({i, kStateItaly, c.region, i, c.code, QVariant()});
            cap.add({i, c.cap});
            comcap.add({i, i, i});
        }
        // Ids 19..23: more postal codes, all pointing at TSRPC 1, Rome.
        for (int i = 0; i < int(std::size(kRomeCaps)); ++i) {
            cap.add({kComuniCount + 1 + i, kRomeCaps[i]});
            comcap.add({kComuniCount + 1 + i, 1, kComuniCount + 1 + i});
        }
        // Rome without a postal code, and the towns abroad (no postal codes).
        comcap.add({kRomeWithoutCap, 1, QVariant()});
        // Two TSRPC rows per foreign state: the state alone (100 + id, no town) and its town (200
        // + id), which also gets TCOM and a TCOMCAP row without a postal code.
        for (const State &s : kStates) {
            if (s.id == kStateItaly)
                continue;
            srpc.add({foreignStatePlace(s.id), s.id, QVariant(), QVariant(), s.zCode, QVariant()});
            com.add({foreignTownPlace(s.id), s.city, QVariant()});
            srpc.add({foreignTownPlace(s.id), s.id, QVariant(), foreignTownPlace(s.id), s.zCode, QVariant()});
            comcap.add({foreignTownPlace(s.id), foreignTownPlace(s.id), QVariant()});
        }

        // Sites 5..8 are the ones siteOfDwgsed returns.
        Inserter sed(db, "TSED_SEDI", {"ISEDID"});
        Inserter sinfo(db, "TSEDINF_SEDEINFO",
                       {"ISEDID", "SSEDINFCODMECC", "SSEDINFLDESC", "SSEDINFSDESC", "SSEDINFINDIRIZZO", "ICOMCAPID",
                        "SSEDINFTELEFONO", "SSEDINFTELEFONO2", "SSEDINFFAX", "SSEDINFEMAIL", "SSEDINFCODFISCALE",
                        "ISEDINFCODSEDESIDI", "DSTART"});
        struct SiteRow
        {
            int id;
            const char *code, *longName, *shortName, *address;
            int comcap;
            const char *phone, *phone2, *fax, *email, *fiscal;
        };
        // Site 7 uses TCOMCAP kComuniCount + 2 = 20, the second extra Rome postal code. Sites 7
        // and 8 share code and fiscal code. The SIDI site code is 100000 + id, for example 100005.
        const SiteRow sites[] = {
            {5, "XXIC00000X", "ISTITUTO COMPRENSIVO VIA DEI SABELLI", "IC VIA DEI SABELLI", "VIA DEI SABELLI 88", 1,
             "06 4450001", "06 4450002", "06 4450003", "xxic00000x@istruzione.it", "97000000581"},
            {6, "XXAA00000X", "SCUOLA DELL'INFANZIA GIRASOLE", "INFANZIA GIRASOLE", "VIA DEI VOLSCI 12", 1,
             "06 4450011", "", "06 4450013", "xxaa00000x@istruzione.it", "97000000582"},
            {7, "XXIS00000X", "ISTITUTO DI ISTRUZIONE SUPERIORE GALILEO GALILEI", "IIS GALILEO GALILEI",
             "VIALE REGINA MARGHERITA 10", kComuniCount + 2, "06 4450021", "06 4450022", "06 4450023",
             "xxis00000x@istruzione.it", "97000000583"},
            {8, "XXIS00000X", "ISTITUTO DI ISTRUZIONE SUPERIORE GALILEO GALILEI - SEDE DI TIVOLI",
             "IIS GALILEO GALILEI TIVOLI", "VIA ACQUAREGNA 3", 2, "0774 330001", "", "", "xxis00000x@istruzione.it",
             "97000000583"}};
        for (const SiteRow &s : sites) {
            sed.add({s.id});
            sinfo.add({s.id, s.code, s.longName, s.shortName, s.address, s.comcap, s.phone, orNull(QString(s.phone2)),
                       orNull(QString(s.fax)), s.email, s.fiscal, 100000 + s.id, QDate(2000, 9, 1)});
        }

        Inserter dwg(db, "TDWG_DATAOWNERGRP", {"IDWGID", "IDOWID"});
        Inserter dwgsed(db, "TDWGSED", {"IDWGSEDID", "IDWGID", "ISEDID"});
        // Groups 1..4, each with the data owner of the same id.
        for (int g = 1; g <= 4; ++g)
            dwg.add({g, g});
        // TDWGSED 1..5, with group and site from the two mapping helpers.
        for (int d = 1; d <= 5; ++d)
            dwgsed.add({d, groupOfDwgsed(d), siteOfDwgsed(d)});
        Inserter gra(db, "TSCUGRA", {"ISCUGRAID", "SSCUGRALDESC"});
        Inserter stog(db, "TSCUTYPORDGRA", {"ISCUTYPORDGRAID", "ISCUGRAID"});
        Inserter otg(db, "TOTGDWG", {"ISCUTYPORDGRAID", "IDOWID"});
        const char *const grades[] = {"SCUOLA PRIMARIA", "SCUOLA SECONDARIA DI I GRADO", "SCUOLA DELL'INFANZIA",
                                      "SCUOLA SECONDARIA DI II GRADO"};
        // School grades 1..4 link one-to-one to type-order-grade and data-owner rows, matching
        // group ids.
        for (int g = 1; g <= 4; ++g) {
            gra.add({g, grades[g - 1]});
            stog.add({g, g});
            otg.add({g, g});
        }

        Inserter dokind(db, "TDOKIND_INDIRIZZI", {"IDOKINDID", "SDOKINDCODMIN", "SDOKINDDESC", "SDOKINDCLASS"});
        Inserter ind(db, "TIND_INDIRIZZO", {"IINDID", "SINDLDESC", "IINDID_P"});
        Inserter qo(db, "TDOKQO_DOKQUADRIOR",
                    {"IDOKQOID", "SDOKQOCODICEPIANODISTUDI", "SDOKQOANNOSCOLASTICO", "SDOKQOMECCDEBOLE"});
        Inserter pst(db, "TPST_PIANISTUDIO", {"IPSTID", "SPSTLDESC", "IINDID", "IDOKQOID"});
        // One row per plan in each table, all with the plan id. The pre-primary plan has no
        // timetable frame, so its TPST.IDOKQOID is NULL.
        for (int p = 1; p <= kPlanCount; ++p) {
            const Plan &plan = kPlans[p - 1];
            dokind.add({p, plan.sidiCode, plan.sidiDesc, plan.sidiClass});
            ind.add({p, plan.address, p});
            const bool hasFrame = p != kPlanInfanzia;
            if (hasFrame)
                qo.add({p, QStringLiteral("PS%1").arg(p, 4, 10, QLatin1Char('0')), "2016",
                        p <= kPlanLower ? "XXIC00000X" : "XXIS00000X"});
            pst.add({p, plan.name, p, hasFrame ? QVariant(p) : QVariant()});
        }

        // SIDI address codes per site code and year, with the "Fase A" flag;
        // none for 2021 at the comprehensive site.
        Inserter codind(db, "TCODIND_CODMECC",
                        {"ICODINDID", "IINDID", "CODSCUOLADEBOLE", "ICODANSVALORE", "CODINDSIDI", "ISCODCONFRAVVIOAS"});
        // Running id across years and plans: 8 rows each for 2015 and 2016, 6 for 2021, 22 in all.
        int codindId = 0;
        for (int y = 0; y < 3; ++y) {
            for (int p = 1; p <= kPlanCount; ++p) {
                const bool lower = p <= kPlanLower;
                // Pre-primary never gets a row, and primary and lower secondary get none in 2021.
                // 2021 rows have NULL for the last column.
                if (p == kPlanInfanzia || (lower && kYears[y].start == 2021))
                    continue;
                codind.add({++codindId, p, lower ? "XXIC00000X" : "XXIS00000X", kYears[y].start, kPlans[p - 1].sidiCode,
                            kYears[y].start == 2021 ? QVariant() : QVariant(1)});
            }
        }

        // All three codes refer to year id 2, 2016/2017.
        Inserter scod(db, "TSCOD_CODICETEVO", {"ISCODID", "SSCODMECC", "SSCODPRENOTAZIONE", "IANSID", "SSCODTIPOSCUOLA"});
        scod.add({1, "XXIC00000X", "ABCDE", 2, "MM"});
        scod.add({2, "XXAA00000X", "FGHIJ", 2, "AA"});
        scod.add({3, "XXIS00000X", "KLMNO", 2, "SS"});

        Inserter acs(db, "TACS_ANNICORSO", {"IACSID", "IACSANNOCORSO", "SACSSDESC"});
        for (int a = 1; a <= 5; ++a)
            acs.add({a, a, QString::number(a)});
        // TMS 1 is the default for pre-primary classes in makeClasses; 0 becomes NULL there.
        Inserter tms(db, "TTMS_TEMPOSCUOLA", {"ITMSID", "STMSDESC", "STMSCODTEVO", "STMSSIGLASCUOLA", "ITMSVISIBLE"});
        tms.add({1, "TEMPO NORMALE 40 ORE", "40 ", "AA", 1});
        tms.add({2, "TEMPO RIDOTTO 25 ORE", "25", "AA", 1});
        tms.add({3, "TEMPO PROLUNGATO 50 ORE", "50", "AA", 1});
        tms.add({4, "TEMPO PIENO 40 ORE", "T40", "EE", 1});

        // Subject id s is used in TMAT, TMATRMA and TDOKMAT. The discipline rows get one per
        // subject and year with NULL frame.
        Inserter mat(db, "TMAT_MATERIE", {"IMATID", "SMATLDESC", "SMATCODVELTA"});
        Inserter mr(db, "TMATRMA", {"IMATRMAID", "IMATID"});
        Inserter dokmat(db, "TDOKMAT_MATERIE", {"IDOKMATID", "SDOKMATCODSIDI", "SDOKMATDESC"});
        Inserter disc(db, "TDOKDISC_DISCIPLIN", {"IDOKDISCID", "SDOKDISCDESC"});
        Inserter qods(db, "TDOKQODS_DOKQODISC",
                      {"IDOKQODSID", "IDOKQOID", "SDOKQODSANNOSCOLASTICO", "SDOKQODSCODDISCIMINISTERIALE"});
        int qodsId = 0;
        for (int s = 1; s <= int(std::size(kSubjects)); ++s) {
            const Subject &sub = kSubjects[s - 1];
            mat.add({s, sub.name, sub.velta});
            mr.add({s, s});
            dokmat.add({s, sub.sidi, sub.name});
            for (int y = 0; y < 3; ++y)
                qods.add({++qodsId, QVariant(), QString::number(kYears[y].start), sub.sidi});
        }
        // Discipline 1 is referenced only by subject G's plan rows.
        disc.add({1, "LABORATORIO DI ENOGASTRONOMIA"});

        // Hour ids equal their hour counts, so TMATRMAPST can pass sub.hours (at most 6 here) as
        // IOANID.
        Inserter oan(db, "TOAN_OREAN", {"IOANID", "IOANSETTIMANALI"});
        for (int h = 1; h <= 8; ++h)
            oan.add({h, h});
        Inserter mrp(db, "TMATRMAPST",
                     {"IMATRMAPSTID", "IMATRMAID", "IPSTID", "IOANID", "IMATSIDIID", "IDOKDISCID", "IMATRMAPSTINMEDIA",
                      "IMATRMAPSTORDINE", "DDELETE"});
        int mrpId = 0;
        // Besides the plan-subject rows, this loop fills planSubjects, which writeYearEnd reads.
        for (int p = 1; p <= kPlanCount; ++p) {
            const QString keys = QString::fromLatin1(kPlans[p - 1].subjects);
            for (int k = 0; k < keys.size(); ++k) {
                const int s = subjectId(keys.at(k).toLatin1());
                const Subject &sub = subject(s);
                const bool religion = qstrcmp(sub.velta, "RELIGIONE") == 0;
                // TMATRMA and SIDI subject ids equal the TMAT id. Only G gets discipline 1.
                // Religion is kept out of the average (0). The order is the 1-based position in
                // the plan string.
                mrp.add({++mrpId, s, p, sub.hours, s, sub.key == 'G' ? QVariant(1) : QVariant(), religion ? 0 : 1,
                         k + 1, QVariant()});
                planSubjects[p].push_back(s);
            }
        }
        // A subject taken off the science plan: neither hours nor votes.
        mrp.add({++mrpId, subjectId('U'), kPlanScience, 2, subjectId('U'), QVariant(), 1, 99, QDate(2015, 6, 30)});

        // Session 1 has no final-term link; 2 and 3 refer to 3 and 7.
        Inserter ses(db, "TSES_SESSIONE", {"ISESID", "SSESDESC", "IFTSID"});
        ses.add({1, "PRIMO QUADRIMESTRE", QVariant()});
        ses.add({2, "SCRUTINIO FINALE", 3});
        ses.add({3, "SCRUTINIO GIUDIZIO SOSPESO", 7});
        // Row ids equal the kSession constants. All are for year id 2; group 2 is lower secondary
        // and group 4 upper.
        Inserter asd(db, "TANSSESDWG", {"IANSSESDWGID", "IANSID", "IDWGID", "ISESID", "ISFIID"});
        asd.add({kSessionLowerFinal, 2, 2, 2, 2});
        asd.add({kSessionUpperFinal, 2, 4, 2, 2});
        asd.add({kSessionUpperDeferred, 2, 4, 3, 3});
        asd.add({kSessionUpperFirstTerm, 2, 4, 1, 1});

        Inserter cmp(db, "TCMP_COMPONENTI", {"ICMPID", "SCMPLDESC"});
        cmp.add({1, "VOTO UNICO"});
        cmp.add({2, "GIUDIZIO DI RELIGIONE"});
        cmp.add({3, "ANNOTAZIONI"});
        // Ids equal kCmpVote, kCmpReligion and kCmpNotes. Only notes carry 1 in the last column.
        Inserter csc(db, "TCMPSCA", {"ICMPSCAID", "ICMPID", "ICMPSCATASS"});
        csc.add({kCmpVote, 1, 0});
        csc.add({kCmpReligion, 2, 0});
        csc.add({kCmpNotes, 3, 1});
        Inserter liv(db, "TLIV_LIVELLI", {"ILIVID", "SLIVSDESC", "SLIVLDESC"});
        Inserter sl(db, "TSCALIV", {"ISCALIVID", "ILIVID", "ISCALIVSUFFICIENTE"});
        // Level l uses id l in both tables, with the pass flag from kLevels.
        for (int l = 1; l <= int(std::size(kLevels)); ++l) {
            liv.add({l, kLevels[l - 1].shortText, kLevels[l - 1].longText});
            sl.add({l, l, kLevels[l - 1].pass});
        }

        Inserter gre(db, "TGRE_GRUPPIETNICI", {"IGREID", "SGRESDESC"});
        gre.add({1, "ROM"});
        gre.add({2, "SINTI"});
        Inserter obf(db, "TOBF_OBBFORMATIVO", {"IOBFID", "SOBFLDESC"});
        obf.add({1, "ISTRUZIONE"});
        obf.add({2, "FORMAZIONE PROFESSIONALE"});
        Inserter stcold(db, "TSTCOLD", {"ISTCOLDID", "SSTCOLDLDESC"});
        stcold.add({1, "CELIBE/NUBILE"});
        // Sex 1 and 2 map to state rows 1 and 2; writePupils uses these for every tenth pupil.
        Inserter stcsex(db, "TSTCSEX", {"ISTCSEXID", "ISTCOLDID", "ISEXID"});
        stcsex.add({1, 1, 1});
        stcsex.add({2, 1, 2});
    }

    // TCOMCAP 40 lies between the Rome postal codes (23) and the foreign towns (202), so Rome
    // appears once more without a postal code.
    static constexpr int kRomeWithoutCap = 40;
    // Only plan rows without a delete date are added. The science plan's extra U row therefore
    // gets no session subjects or votes.
    std::map<int, std::vector<int>> planSubjects; // plan -> TMAT ids, in plan order

    // -----------------------------------------------------------------------
    QString pickName(bool female)
    {
        // Names come from the male or female list by one draw of its size.
        return female ? QString::fromUtf8(kFemaleNames[rng.below(int(std::size(kFemaleNames)))])
                      : QString::fromUtf8(kMaleNames[rng.below(int(std::size(kMaleNames)))]);
    }

    // Draws every field of an ordinary pupil. The number and order of draws here are part of what
    // the seed reproduces.
    Pupil genericPupil(int id)
    {
        Pupil p;
        p.id = id;
        // Sex 2 (female) with probability one half.
        p.sex = rng.chance(500) ? 2 : 1;
        p.surname = QString::fromUtf8(kSurnames[rng.below(int(std::size(kSurnames)))]);
        p.name = pickName(p.sex == 2);
        // School order by share of a real institute, then year of course.
        const int order = rng.below(100);
        // Out of 100 draws: 12 pre-primary, 30 primary, 20 lower secondary, 38 upper secondary.
        // Year of course is drawn uniformly inside the range.
        if (order < 12)
            p.grade = rng.between(-2, 0);
        else if (order < 42)
            p.grade = rng.between(1, 5);
        else if (order < 62)
            p.grade = rng.between(6, 8);
        else
            p.grade = rng.between(9, 13);
        // Upper plan shares out of 100: 30 science, 15 languages, 25 informatics, 12 Q3, 12 Q4, 6
        // evening.
        const int planDraw = rng.below(100);
        p.upperPlan = planDraw < 30   ? kPlanScience
                      : planDraw < 45 ? kPlanLanguages
                      : planDraw < 70 ? kPlanInformatics
                      : planDraw < 82 ? kPlanQ3
                      : planDraw < 94 ? kPlanQ4
                                      : kPlanEvening;
        // A pupil already past the last course of a shorter plan in 2016/2017 switches to
        // informatics. For example, grade 12 on Q3 gives course 4 > 3.
        if (p.grade >= 9 && p.grade - 8 > kPlans[p.upperPlan - 1].years)
            p.upperPlan = kPlanInformatics;
        // One upper pupil in four outside the evening plan attends at Tivoli (TDWGSED 5).
        p.upperDwgsed = (p.upperPlan != kPlanEvening && rng.chance(250)) ? kDwgUpperTivoli : kDwgUpper;
        // Born the year a pupil of its grade is born.
        p.birth = QDate(2016 - 5 - p.grade, rng.between(1, 12), 1);
        // Adds 0..days-1 to day 1, so any day of the drawn month.
        p.birth = p.birth.addDays(rng.below(p.birth.daysInMonth()));
        // 12% are born abroad, in state 2..10. A draw of Yugoslavia becomes Romania, so only cases
        // 5 and 6 use Yugoslavia. A quarter of these also hold Italian citizenship.
        if (rng.chance(120)) {
            const int state = 2 + rng.below(int(std::size(kStates)) - 1);
            const int usable = state == kStateYugoslavia ? kStateRomania : state;
            p.birthPlace = foreignTownPlace(usable);
            p.citizenships = rng.chance(250) ? std::vector<int>{kStateItaly, usable} : std::vector<int>{usable};
        } else {
            // 60% are born in Rome; the rest in any of the 18 towns, Rome included.
            p.birthPlace = rng.chance(600) ? 1 : 1 + rng.below(kComuniCount);
        }
        // Mostly in Rome, some in the province.
        p.residence = rng.chance(750) ? (rng.chance(500) ? 1 : kComuniCount + 1 + rng.below(int(std::size(kRomeCaps))))
                                      : 2 + rng.below(5);
        // A street from the list plus a house number 1..180.
        p.address = QStringLiteral("%1 %2").arg(QString::fromLatin1(kStreets[rng.below(int(std::size(kStreets)))]))
                        .arg(1 + rng.below(180));
        // State code shares per mille: 850 "00", then 30, 20, 15, 20, 15, 20, 15 and 15 for the
        // rest.
        const int s = rng.below(1000);
        p.sogeiState = s < 850 ? QStringLiteral("00")
                       : s < 880 ? QStringLiteral("03")
                       : s < 900 ? QStringLiteral("16")
                       : s < 915 ? QStringLiteral("22")
                       : s < 935 ? QStringLiteral("23")
                       : s < 950 ? QStringLiteral("99")
                       : s < 970 ? QStringLiteral("50")
                       : s < 985 ? QStringLiteral("51")
                                 : QStringLiteral("97");
        // 15 per mille get a school-made tax code.
        p.madeUpTaxCode = rng.chance(15);
        // For example, id 101 gives "1000707". Ids stay distinct because id is distinct.
        p.sidiCode = QString::number(1000000 + id * 7);
        // Year-end of 2016/2017.
        const int f = rng.below(1000);
        // From grade 9 up, out of 1000: 60 suspended with 1 or 2 insufficient (only through grade
        // 12), another 40 not admitted with 3. Grade 13 skips the first branch, so 100 are not
        // admitted. Lower secondary has 25 not admitted.
        if (p.grade >= 9) {
            if (f < 60 && p.grade <= 12) {
                p.suspended = kFinSuspended;
                p.insufficient = 1 + rng.below(2);
            } else if (f < 100) {
                p.finalPosition = kFinNotAdmitted;
                p.insufficient = 3;
            }
        } else if (p.grade >= 6 && f < 25) {
            p.finalPosition = kFinNotAdmitted;
            p.insufficient = 3;
        }
        // One in ten skips religion, and 5 per mille join an ethnic group.
        p.religionNA = rng.chance(100);
        if (rng.chance(5))
            p.ethnicGroup = 1 + rng.below(2);
        return p;
    }

    // Ids 1..32 are the case pupils and generic pupils start at 101, so ids 33..100 stay unused.
    void makePupils()
    {
        // When total is 32 or less, only the case pupils are made.
        const int total = std::max(options.pupils, kDemoMinimumPupils);
        for (int id = 1; id <= 32; ++id) {
            Pupil p = genericPupil(id);
            // Case pupils are otherwise ordinary valid pupils of the site.
            p.sogeiState = QStringLiteral("00");
            p.madeUpTaxCode = false;
            p.ethnicGroup = 0;
            p.religionNA = false;
            p.finalPosition = kFinAdmitted;
            p.suspended = 0;
            p.insufficient = 0;
            p.birthPlace = 1;
            p.citizenships = {kStateItaly};
            p.residence = 1;
            // Ids 1..15 spread over grades 1..8. Ids 20..30 are in grade 10 science at the main
            // upper site. The others (16..19, 31, 32) are pre-primary.
            if (id <= 15)
                p.grade = 1 + (id - 1) % 8;
            else if (id >= 20 && id <= 30) {
                p.grade = 10;
                p.upperPlan = kPlanScience;
                p.upperDwgsed = kDwgUpper;
            } else
                p.grade = -1;
            // The birth date follows the grade as set here. applyCase can change the grade
            // afterwards without moving the birth date.
            p.birth = QDate(2016 - 5 - p.grade, 3, 10 + id % 15);
            // Still draws a full generic pupil first, so case pupils also consume generator output
            // before their fields are reset.
            applyCase(p);
            pupils.push_back(p);
        }
        for (int i = 0; i < total - 32; ++i)
            pupils.push_back(genericPupil(101 + i));
        // Tax codes are computed after all pupils exist, from the final name, birth, sex and birth
        // place.
        for (Pupil &p : pupils) {
            const State *born = nullptr;
            for (const State &s : kStates)
                if (p.birthPlace == foreignTownPlace(s.id))
                    born = &s;
            // A birth abroad uses the state's Z code, an Italian town its cadastral code, and
            // birth place 0 "Z999".
            const QString place = born ? QString::fromLatin1(born->zCode)
                                  : p.birthPlace ? QString::fromLatin1(kComuni[p.birthPlace - 1].code)
                                                 : QStringLiteral("Z999");
            p.taxCode = taxCode(p.surname, p.name, p.birth.year(), p.birth.month(), p.birth.day(), p.sex == 2, place);
            // For example, "RSSLCU10C05H501X" becomes "RSSLCU10C05Z999X": 16 characters in the
            // usual shape.
            if (p.madeUpTaxCode) // a school-made code: right shape, wrong place and check letter
                p.taxCode = p.taxCode.left(11) + QStringLiteral("Z999X");
        }
    }

    // Gives each case id one distinctive feature over the otherwise plain pupil. Ids with no case
    // (16..19) stay plain.
    void applyCase(Pupil &p)
    {
        switch (p.id) {
        case 1:
            p.birthPlace = foreignTownPlace(kStateRomania);
            p.citizenships = {kStateRomania};
            break;
        case 2:
            // TCOMCAP 209, the French town, with a foreign address.
            p.residence = foreignTownPlace(kStateFrance);
            p.address = QStringLiteral("RUE DE RIVOLI 20");
            break;
        case 3:
            // No home, address or locality rows.
            p.residence = 0;
            break;
        case 4:
            // Rome without a postal code.
            p.residence = kRomeWithoutCap;
            break;
        case 5:
            p.birthPlace = foreignTownPlace(kStateYugoslavia);
            p.citizenships = {kStateYugoslavia};
            break;
        case 6:
            p.citizenships = {kStateItaly, kStateYugoslavia};
            break;
        case 7:
            // Sex 3 has no row of its own. If the id were a multiple of ten, writePupils would map
            // it to 1.
            p.sex = 3;
            break;
        case 8:
            // An empty state code is written as NULL, as is its update date.
            p.sogeiState.clear();
            p.madeUpTaxCode = true;
            break;
        case 9:
            p.sogeiState.clear();
            break;
        case 10:
            p.address = QStringLiteral("VIA ROMA | 5");
            break;
        case 11:
            // Attendance 2 with a leaving date in 2017 and no final position.
            p.attendance = 2;
            p.leftOn = QDate(2017, 1, 20);
            p.finalPosition = 0;
            break;
        case 12:
            p.attendance = 3;
            p.leftOn = QDate(2016, 11, 15);
            p.finalPosition = 0;
            break;
        case 13:
            p.grade = 2;
            // Also writes four situations in each year the pupil has a class, the extra three with
            // attendance 3.
            p.situationsPerYear = 4;
            break;
        case 14:
            // NULL birth place and tax-code place Z999.
            p.birthPlace = 0;
            break;
        case 15:
            p.ethnicGroup = 1;
            break;
        case 20:
            p.grade = 11;
            // Grade 11 means course 3 of science, suspended with one insufficient subject.
            p.suspended = kFinSuspended;
            p.insufficient = 1;
            break;
        case 21:
            p.finalPosition = kFinNotAdmitted;
            p.insufficient = 3;
            break;
        case 22:
            p.finalPosition = kFinNotAdmitted;
            break;
        case 23:
            p.sidiCode.clear();
            break;
        case 24:
            p.frequency = 3;
            break;
        case 25:
            p.grade = 11;
            p.suspended = kFinSuspended;
            // NC in the first subject while suspended.
            p.notClassified = true;
            break;
        case 26:
            p.grade = 9;
            // Course 1; the second subject of the final session gets no vote.
            p.missingVote = true;
            break;
        case 27:
            p.grade = 11;
            p.upperPlan = kPlanQ4;
            break;
        case 28:
            p.upperPlan = kPlanQ3;
            // The suspension code is stored as final position, with the suspended field left at 0.
            p.finalPosition = kFinSuspended;
            break;
        case 29:
            p.grade = 12;
            p.upperPlan = kPlanEvening;
            break;
        case 30:
            p.grade = 12;
            p.religionNA = true;
            break;
        case 31:
            // Left in December with attendance 2, yet the final position stays admitted.
            p.attendance = 2;
            p.leftOn = QDate(2016, 12, 1);
            break;
        case 32:
            // A leaving date with attendance still 1.
            p.leftOn = QDate(2017, 2, 1);
            break;
        default:
            break;
        }
    }

    // -----------------------------------------------------------------------
    void makeClasses()
    {
        // Pupils grouped by year, site group, plan and year of course, in
        // pupil order; each group is cut into classes of at most 24.
        std::map<std::array<int, 4>, std::vector<int>> groups;
        // Every pupil starts with no class (-1) in each of the three years.
        classOf.assign(pupils.size(), {-1, -1, -1});
        for (int i = 0; i < int(pupils.size()); ++i)
            for (int y = 0; y < 3; ++y) {
                const Placement at = placementOf(pupils[i], y);
                // Groups are keyed (year, TDWGSED, plan, course). Map order therefore numbers
                // classes by year first, and members stay in pupil order.
                if (at.dwgsed)
                    groups[{y, at.dwgsed, at.plan, at.course}].push_back(i);
            }

        Inserter sez(db, "TSEZ_SEZIONI", {"ISEZID", "SSEZSDESC", "SSEZLDESC"});
        Inserter cls(db, "TCLS_CLASSI",
                     {"ICLSID", "SCLSSDESC", "SCLSDESC", "ICLSORDINE", "IDWGSEDID", "IACSID", "ISEZID", "IINDID", "ITMSID",
                      "DSTART", "LCLSSERALE", "LCLSPRIMAVERA", "LCLSFINANZIATO", "ICLSNRGGSETT"});
        Inserter clspst(db, "TCLSPST", {"ICLSPSTID", "ICLSID", "IPSTID"});
        // Letters run per year, TDWGSED and course across plans, so two plans in the same course
        // and place get different letters.
        std::map<std::array<int, 3>, int> sectionsUsed; // year, site group, course -> next section
        const char *const colours[] = {"ROSSA", "GIALLA", "VERDE", "BLU", "ARANCIONE", "VIOLA", "AZZURRA", "ROSA"};
        // Counts main-year pre-primary classes in map order, so the first four each get one
        // variation.
        int infanziaClasses2016 = 0;
        for (const auto &[key, members] : groups) {
            const auto [y, dwgsed, plan, course] = key;
            // Each group is cut into chunks of this size. 50 members give classes of 24, 24 and 2.
            const int size = plan == kPlanEvening ? 20 : 24;
            for (size_t start = 0; start < members.size(); start += size) {
                ClassInfo c;
                // The class id is its 1-based position in classes; the index stored in classOf is
                // id - 1.
                c.id = int(classes.size()) + 1;
                c.clspst = c.id;
                c.year = y;
                c.at = {dwgsed, plan, course};
                c.members.assign(members.begin() + start, members.begin() + std::min(members.size(), start + size));
                const int k = sectionsUsed[{y, dwgsed, course}]++;
                // k = 0 gives A. From k = 26 a number is appended: 26 gives "A2" and 27 "B2".
                QString section = QString(QLatin1Char('A' + k % 26));
                if (k >= 26)
                    section += QString::number(k / 26 + 1);
                QString sectionName;
                // Pre-primary defaults to 5 days and TMS 1; others get 6 days and TMS 0, which
                // orNull writes as NULL.
                int days = plan == kPlanInfanzia ? 5 : 6, financed = 0, tms = plan == kPlanInfanzia ? 1 : 0;
                if (plan == kPlanInfanzia) {
                    // The colour cycles every eight sections, and the letter is added from the
                    // ninth to keep names apart.
                    sectionName = QStringLiteral("SEZIONE %1").arg(QString::fromLatin1(colours[k % 8]));
                    if (k >= 8)
                        sectionName += QLatin1Char(' ') + section;
                    if (y == kYearMain) {
                        // First main-year pre-primary class gets a long name, second 4 days, third
                        // financing, fourth no TMS.
                        switch (infanziaClasses2016++) {
                        case 0: sectionName = QStringLiteral("SEZIONE DEI GIRASOLI E DELLE MARGHERITE"); break;
                        case 1: days = 4; break;
                        case 2: financed = 1; break;
                        case 3: tms = 0; break;
                        default: break;
                        }
                    }
                }
                // Only pre-primary sections have a long name; others store NULL.
                sez.add({c.id, section, orNull(sectionName)});
                // Course plus section, for example "2B", then prefixed to the plan name.
                const QString shortName = QString::number(course) + section;
                // Section, TCLSPST and ordering value all reuse the class id. The evening flag is
                // 1 only for the evening plan.
                cls.add({c.id, shortName, QStringLiteral("%1 %2").arg(shortName, QString::fromUtf8(kPlans[plan - 1].name)),
                         c.id, dwgsed, course, c.id, plan, orNull(tms), yearStart(y),
                         plan == kPlanEvening ? 1 : 0, 0, financed, days});
                clspst.add({c.clspst, c.id, plan});
                // Stores the index this class will have once pushed.
                for (int i : c.members)
                    classOf[i][y] = int(classes.size());
                classes.push_back(std::move(c));
            }
        }
    }

    // -----------------------------------------------------------------------
    int nextSituation = 0;

    void writePupils()
    {
        // The search column joins the letters-only surname and name with one space. The SOGEI
        // update date is filled only when the state code is not empty.
        Inserter ana(db, "TANA_ANAGRAFICHE",
                     {"IANAID", "SANACOGNOME", "SANANOME", "SANACOGNOMENOMEIDX", "DANANASCITA", "ISEXID", "ISRPCID",
                      "SANACODFISCALE", "LANACODFISFITT", "LANAS2F", "SANACODALUSIDI", "SANASTATOSOGEI", "DANAAGGSOGEI"});
        Inserter abt(db, "TABT_ABITAZ", {"IABTID", "SABTINDIRIZZO", "ICOMCAPID"});
        Inserter anaabt(db, "TANAABT", {"IANAABTID", "IANAID", "IABTID"});
        Inserter abtloc(db, "TABTLOC", {"IANAABTID", "ILOCID"});
        Inserter citt(db, "TANACITT", {"IANAID", "ISTAID"});
        Inserter cag(db, "TANACAG", {"IANAID", "ICAGID", "SANACAGCODE"});
        Inserter anagre(db, "TANAGRE", {"IANAID", "IGREID"});
        Inserter anastc(db, "TANASTC", {"IANAID", "ISTCSEXID"});
        Inserter sit(db, "TSIT_SITUAZIONI",
                     {"ISITID", "IANAID", "ICLSPSTID", "DSTART", "ISITORDINE", "IPOSATTID", "IPOSINIID", "IPOSFINID",
                      "IPOSFINID_SOSP", "ITPSAID", "IFREQID", "IIESID", "IISCID", "ISITPOSREG", "ISITMENSA",
                      "ISITNORESETT", "DSITISCR", "DSITTRARIT"});
        Inserter cre(db, "TCRE_CREDITI", {"ICREID", "ISITID", "ICRECREDITO"});
        int creId = 0;
        mainSituation.assign(pupils.size(), 0);
        for (int i = 0; i < int(pupils.size()); ++i) {
            Pupil &p = pupils[i];
            ana.add({p.id, p.surname, p.name, lettersOf(p.surname.toUpper()) + QLatin1Char(' ') + lettersOf(p.name.toUpper()),
                     p.birth, p.sex, orNull(p.birthPlace), p.taxCode, p.madeUpTaxCode ? 1 : 0, 0, orNull(p.sidiCode),
                     orNull(p.sogeiState), p.sogeiState.isEmpty() ? QVariant() : QVariant(QDate(2016, 6, 15))});
            // Home, pupil-home and locality rows all use the pupil id as their id, with locality
            // 2.
            if (p.residence) {
                abt.add({p.id, p.address, p.residence});
                anaabt.add({p.id, p.id, p.id});
                abtloc.add({p.id, 2});
            }
            for (int s : p.citizenships)
                citt.add({p.id, s});
            // Code "M" plus six digits: id 7 gives "M000007".
            cag.add({p.id, 1, QStringLiteral("M%1").arg(p.id, 6, 10, QLatin1Char('0'))});
            if (p.ethnicGroup)
                anagre.add({p.id, p.ethnicGroup});
            // Only ids that are multiples of ten get a civil state row; sex 2 maps to 2 and any
            // other sex to 1.
            if (p.id % 10 == 0)
                anastc.add({p.id, p.sex == 2 ? 2 : 1});

            for (int y = 0; y < 3; ++y) {
                if (classOf[i][y] < 0)
                    continue;
                const ClassInfo &c = classes[classOf[i][y]];
                const bool main = y == kYearMain;
                // 1-based position of the pupil inside the class, written as ISITPOSREG.
                const int position = int(std::find(c.members.begin(), c.members.end(), i) - c.members.begin()) + 1;
                const bool infanzia = c.at.plan == kPlanInfanzia;
                const bool primaryOrInf = infanzia || c.at.plan == kPlanPrimary;
                for (int order = 1; order <= p.situationsPerYear; ++order) {
                    QVariant fin, sosp;
                    // Only the first situation of non-pre-primary classes carries an outcome. 2015
                    // is always admitted; 2016/2017 uses the pupil's final position (0 stays
                    // NULL); 2021 has none.
                    if (!infanzia && order == 1) {
                        if (y == 0)
                            fin = kFinAdmitted;
                        else if (main && p.finalPosition)
                            fin = p.finalPosition;
                        if (main && p.suspended)
                            sosp = p.suspended;
                    }
                    // Extra situations get attendance 3. Only 2016/2017 uses the pupil's own
                    // attendance; the other years use 1.
                    const int attendance = order > 1 ? 3 : main ? p.attendance : 1;
                    const int id = ++nextSituation;
                    // Course 1 starts with position 1, and later courses also use 1 except ids
                    // divisible by 37, which get 3. Canteen is 1 in primary and pre-primary unless
                    // the id divides by 3. The leaving date goes only on the first 2016/2017
                    // situation.
                    sit.add({id, p.id, c.clspst, yearStart(y), order, attendance, c.at.course == 1 ? 1 : (p.id % 37 == 0 ? 3 : 1),
                             fin, sosp, 2, main ? p.frequency : 1, 1, 1, position, primaryOrInf && p.id % 3 ? 1 : 0,
                             infanzia ? QVariant(40) : QVariant(), QDate(kYears[y].start, 2, 10),
                             main && order == 1 ? orNull(p.leftOn) : QVariant()});
                    if (order != 1)
                        continue;
                    // Votes and absences in writeYearEnd go to this situation id.
                    if (main)
                        mainSituation[i] = id;
                    // Plans 3..8, so IEFP and evening too. Admitted and attending pupils from
                    // course 3 up get credit 7 + id % 6, for example id 27 gets 10.
                    const bool upper = c.at.plan >= kPlanScience && c.at.plan <= kPlanInformatics;
                    if (main && upper && c.at.course >= 3 && p.attendance == 1 && p.finalPosition == kFinAdmitted)
                        cre.add({++creId, id, 7 + (p.id % 6)});
                }
            }
        }
    }

    // Stays 0 for pupils without a 2016/2017 class; writeYearEnd only reads it for class members.
    std::vector<int> mainSituation; // pupil index -> ISITID of 2016/2017

    // -----------------------------------------------------------------------
    int levelFor(const Pupil &p, int subjectIndex, bool conduct)
    {
        // NC applies only to the first subject. An NC pupil who also has insufficient subjects
        // still gets NC there.
        if (p.notClassified && subjectIndex == 0)
            return kLevelNC;
        // The first insufficient subjects in plan order get level 4 or 5, the failing levels.
        if (subjectIndex < p.insufficient)
            return 4 + rng.below(2);
        // Conduct 7..10 and other subjects 6..10, all passing.
        if (conduct)
            return rng.between(7, 10);
        return rng.between(6, 10);
    }

    void writeYearEnd()
    {
        Inserter cs(db, "TCLSSES", {"ICLSSESID", "ICLSID", "IANSSESDWGID"});
        Inserter csm(db, "TCLSSESMAT", {"ICLSSESMATID", "ICLSSESID", "IMATRMAID"});
        Inserter cmc(db, "TCLSMATCMP", {"ICLSMATCMPID", "ICLSSESMATID", "ICMPSCAID"});
        Inserter vot(db, "TVOT_VOTI", {"IVOTID", "ISITID", "ICLSMATCMPID", "ISCALIVID"});
        Inserter ass(db, "TASS_ASSENZE", {"IASSID", "ISITID", "ICLSSESMATID", "IASSORE"});
        int csId = 0, csmId = 0, cmcId = 0, votId = 0, assId = 0;
        for (const ClassInfo &c : classes) {
            // Only 2016/2017 classes get sessions.
            if (c.year != kYearMain)
                continue;
            const int plan = c.at.plan;
            std::vector<int> sessions;
            // Lower secondary gets the final session. Science, languages and informatics get final
            // and deferred. Q3 and Q4 get final only. Primary, evening and pre-primary get none.
            if (plan == kPlanLower)
                sessions = {kSessionLowerFinal};
            else if (plan == kPlanScience || plan == kPlanLanguages || plan == kPlanInformatics)
                sessions = {kSessionUpperFinal, kSessionUpperDeferred};
            else if (plan == kPlanQ3 || plan == kPlanQ4)
                sessions = {kSessionUpperFinal};
            for (int session : sessions) {
                const int csIdHere = ++csId;
                cs.add({csIdHere, c.id, session});
                const bool deferred = session == kSessionUpperDeferred;
                // IEFP classes get session subjects and components but no votes or absences.
                const bool votes = plan != kPlanQ3 && plan != kPlanQ4;
                const std::vector<int> &subjects = planSubjects[plan];
                for (int k = 0; k < int(subjects.size()); ++k) {
                    const int s = subjects[k];
                    const Subject &sub = subject(s);
                    const bool religion = qstrcmp(sub.velta, "RELIGIONE") == 0;
                    const bool conduct = qstrcmp(sub.velta, "CONDOTTA") == 0;
                    const int csmHere = ++csmId;
                    csm.add({csmHere, csIdHere, s});
                    const int cmcHere = ++cmcId;
                    // Religion uses the religion component, every other subject the single-vote
                    // one. The first subject also gets a notes component.
                    cmc.add({cmcHere, csmHere, religion ? kCmpReligion : kCmpVote});
                    if (k == 0)
                        cmc.add({++cmcId, csmHere, kCmpNotes});
                    if (!votes)
                        continue;
                    for (int i : c.members) {
                        const Pupil &p = pupils[i];
                        // Only attending pupils get rows. In the deferred session only suspended
                        // pupils do.
                        if (p.attendance != 1 || (deferred && !p.suspended))
                            continue;
                        const int situation = mainSituation[i];
                        int level;
                        // Religion is NA or one of the four judgements 13..16. Deferred votes are
                        // 6..8, all passing. Everything else goes through levelFor.
                        if (religion)
                            level = p.religionNA ? kLevelNA : kLevelReligionFirst + rng.below(4);
                        else if (deferred)
                            level = rng.between(6, 8);
                        else
                            level = levelFor(p, k, conduct);
                        // missingVote drops just the second subject's final vote.
                        if (!(p.missingVote && k == 1 && !deferred))
                            vot.add({++votId, situation, cmcHere, level});
                        // Absences of 0..30 hours for ordinary subjects in the final session only.
                        if (!religion && !conduct && !deferred)
                            ass.add({++assId, situation, csmHere, rng.below(31)});
                    }
                }
            }
        }
    }
};

} // namespace

// Build and syncKeyCounters run in one transaction. A failed start or commit is reported through
// fail with the database error.
void fillDemoData(QSqlDatabase &db, const DemoOptions &options)
{
    if (!db.transaction())
        fail(TQxErroreSql::Testo(QStringLiteral("Impossibile avviare la transazione"), db.lastError()));
    // Any exception from building or syncing rolls back everything written so far and is rethrown
    // unchanged.
    try {
        DemoBuilder(db, options).build();
        syncKeyCounters(db);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        fail(TQxErroreSql::Testo(QStringLiteral("Impossibile confermare i dati dimostrativi"), db.lastError()));
}

// Passes fillDemoData to createSchoolDatabase as the step that fills the new database, with the
// options captured by reference.
void createDemoDatabase(const QString &path, const DemoOptions &options, const QString &user, const QString &password)
{
    createSchoolDatabase(path, user, password, [&options](QSqlDatabase &db) { fillDemoData(db, options); });
}

} // namespace schooldb
