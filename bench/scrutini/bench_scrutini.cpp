// The scrutini analitici export against its floor: an upper secondary site of
// 2 000 pupils with 12 subjects each (10 voted subjects, religion and conduct),
// the final session, every class. Figures: the wall time of "Dok --batch
// --kind 2", the time to fetch every row and column of its query alone (same
// SQL, same database, same run: warm in this process, and in a fresh process
// started and attached like Dok), the flow alone in process and the export's
// peak resident memory; beside them, the whole run against its full floor (a
// fresh process that attaches and fetches every row of every statement of the
// run). One line per figure.
//
//   bench_scrutini [--dok PATH] [--work DIR] [--pupils N]
#include "BenchMisure.h"
#include "PavimentoCompleto.h"
#include "SchoolDatabase.h"
#include "TDokContesto.h"
#include "TDokDomande.h"
#include "TDokFlussiScrutini.h"
#include "TDokUtil.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"
#include "TdmDokDataSetsScrutini.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Site, year label and session that creaSede writes into the reference rows and that the floor,
// the flow and Dok all receive, so every measure reads the same slice of data.
const QString kSede = QStringLiteral("XXBS00000X");
const QString kAnno = QStringLiteral("2016/2017");
constexpr int kSessione = 1;
constexpr int kMaterie = 12; // 10 voted subjects, then religion and conduct
// Pupils per class.
constexpr int kPerClasse = 25;

// Wraps one prepared positional INSERT, so creaSede can add thousands of rows without preparing
// each statement again.
class Inserimento
{
public:
    // tabella may carry a column list. colonne question marks are joined by commas, e.g.
    // ("TCLSPST", 3) prepares "INSERT INTO TCLSPST VALUES (?,?,?)". A failed prepare throws from
    // the constructor.
    Inserimento(QSqlDatabase &db, const QString &tabella, int colonne) : m_q(db)
    {
        QStringList segni;
        for (int i = 0; i < colonne; ++i)
            segni << QStringLiteral("?");
        if (!m_q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(tabella, segni.join(','))))
            throw std::runtime_error(m_q.lastError().text().toStdString());
    }
    // Binds the values by position and runs the statement; every caller passes as many values as
    // the constructor's placeholder count.
    void operator()(const QVariantList &valori)
    {
        for (int i = 0; i < valori.size(); ++i)
            m_q.bindValue(i, valori.at(i));
        if (!m_q.exec())
            throw std::runtime_error(m_q.lastError().text().toStdString());
    }

private:
    QSqlQuery m_q;
};

// Runs one unprepared statement. The error text starts with the SQL, so a failing reference insert
// names itself.
void esegui(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
}

// A deterministic site: classes of 25 pupils in years 1 to 4; about one pupil in
// ten is not admitted (two votes of 4), one in twenty suspended, one in fifty
// without SIDI code; credits in years 3 and 4.
void creaSede(const QString &path, int alunni)
{
    // The lambda fills the new database through the connection it receives, and everything down to
    // the commit runs inside it.
    schooldb::createSchoolDatabase(path, schooldb::kDefaultUser, QString(), [&](QSqlDatabase &db) {
        // Fixed reference rows: school year 2, site 1, one owner group, one course and study plan,
        // and session 1, which kSessione points at. There are also three components used below: 1
        // for plain votes, 2 for religion and 3 for the note.
        const QStringList fissi{
            "INSERT INTO TANS_ANNISCOLAST (IANSID, SANSANNODESC, IANSVALORE, DANSVELTAINIZIO) VALUES (2, '2016/2017', 2016, '2016-09-01')",
            "INSERT INTO TSED_SEDI (ISEDID) VALUES (1)",
            "INSERT INTO TSEDINF_SEDEINFO (ISEDID, SSEDINFCODMECC, SSEDINFLDESC) VALUES (1, 'XXBS00000X', 'LICEO DEL BANCO DI PROVA')",
            "INSERT INTO TDWG_DATAOWNERGRP (IDWGID, IDOWID) VALUES (1, 1)",
            "INSERT INTO TDWGSED (IDWGSEDID, IDWGID, ISEDID) VALUES (1, 1, 1)",
            "INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, SSCODPRENOTAZIONE, IANSID, SSCODTIPOSCUOLA) VALUES (1, 'XXBS00000X', 'ABCDE', 2, 'SS')",
            "INSERT INTO TDOKIND_INDIRIZZI (IDOKINDID, SDOKINDCODMIN, SDOKINDDESC, SDOKINDCLASS) VALUES (1, 'LI01', 'LICEO SCIENTIFICO', 'LI')",
            "INSERT INTO TIND_INDIRIZZO (IINDID, SINDLDESC, IINDID_P) VALUES (1, 'LICEO SCIENTIFICO', 1)",
            "INSERT INTO TDOKQO_DOKQUADRIOR (IDOKQOID, SDOKQOANNOSCOLASTICO, SDOKQOMECCDEBOLE) VALUES (1, '2016/2017', 'XXBS00000X')",
            "INSERT INTO TPST_PIANISTUDIO (IPSTID, SPSTLDESC, IINDID, IDOKQOID) VALUES (1, 'LICEO SCIENTIFICO', 1, 1)",
            "INSERT INTO TSES_SESSIONE (ISESID, SSESDESC, IFTSID) VALUES (1, 'SCRUTINIO FINALE', 3)",
            "INSERT INTO TANSSESDWG (IANSSESDWGID, IANSID, IDWGID, ISESID, ISFIID) VALUES (1, 2, 1, 1, 2)",
            "INSERT INTO TCMP_COMPONENTI (ICMPID, SCMPLDESC) VALUES (1, 'VOTO UNICO')",
            "INSERT INTO TCMP_COMPONENTI (ICMPID, SCMPLDESC) VALUES (2, 'GIUDIZIO RELIGIONE')",
            "INSERT INTO TCMP_COMPONENTI (ICMPID, SCMPLDESC) VALUES (3, 'NOTE')",
            "INSERT INTO TCMPSCA (ICMPSCAID, ICMPID, ICMPSCATASS) VALUES (1, 1, 0)",
            "INSERT INTO TCMPSCA (ICMPSCAID, ICMPID, ICMPSCATASS) VALUES (2, 2, 0)",
            "INSERT INTO TCMPSCA (ICMPSCAID, ICMPID, ICMPSCATASS) VALUES (3, 3, 1)",
        };
        for (const QString &s : fissi)
            esegui(db, s);
        for (int a = 1; a <= 4; ++a)
            esegui(db, QStringLiteral("INSERT INTO TACS_ANNICORSO (IACSID, IACSANNOCORSO, SACSSDESC) VALUES (%1, %1, '%1')").arg(a));
        // Levels 1 to 10 are numeric votes; levels 11 and 12 are the two religion judgments.
        for (int v = 1; v <= 10; ++v)
            esegui(db, QStringLiteral("INSERT INTO TLIV_LIVELLI VALUES (%1, '%1', 'VOTO %1')").arg(v));
        esegui(db, "INSERT INTO TLIV_LIVELLI VALUES (11, 'B', 'BUONO')");
        esegui(db, "INSERT INTO TLIV_LIVELLI VALUES (12, 'OTT', 'OTTIMO')");
        // Levels 6 and above get 1 and the rest 0, e.g. 5 gives 0 and 6 gives 1. Both religion
        // levels fall in the 1 group.
        for (int v = 1; v <= 12; ++v)
            esegui(db, QStringLiteral("INSERT INTO TSCALIV VALUES (%1, %1, %2)").arg(v).arg(v >= 6 ? 1 : 0));
        for (int m = 1; m <= kMaterie; ++m) {
            const bool religione = m == 11, condotta = m == 12;
            // Subject 11 is religion and 12 is conduct; the others get codes "M1" to "M10". The
            // ministerial code pads the id to three digits, e.g. 7 gives "A007". Only religion has
            // 0 in the average column.
            const QString codice = religione ? "RELIGIONE" : condotta ? "CONDOTTA" : QStringLiteral("M%1").arg(m);
            esegui(db, QStringLiteral("INSERT INTO TMAT_MATERIE VALUES (%1, 'MATERIA %1', '%2')").arg(m).arg(codice));
            esegui(db, QStringLiteral("INSERT INTO TMATRMA VALUES (%1, %1)").arg(m));
            esegui(db, QStringLiteral("INSERT INTO TDOKMAT_MATERIE VALUES (%1, 'A%2', 'MATERIA %1')")
                           .arg(m).arg(m, 3, 10, QLatin1Char('0')));
            esegui(db, QStringLiteral("INSERT INTO TDOKQODS_DOKQODISC VALUES (%1, 1, '2016/2017', 'A%2')")
                           .arg(m).arg(m, 3, 10, QLatin1Char('0')));
            esegui(db, QStringLiteral("INSERT INTO TMATRMAPST (IMATRMAPSTID, IMATRMAID, IPSTID, IMATSIDIID, "
                                      "IMATRMAPSTINMEDIA, IMATRMAPSTORDINE) VALUES (%1, %1, 1, %1, %2, %1)")
                           .arg(m).arg(religione ? 0 : 1));
        }

        // One transaction: the prepared inserts see each other's rows.
        if (!db.transaction())
            throw std::runtime_error(db.lastError().text().toStdString());
        // TCLS lists its eight columns. The tables without a list take a value for every column in
        // table order, so each count must match that table.
        Inserimento cls(db, "TCLS_CLASSI (ICLSID, SCLSSDESC, SCLSDESC, ICLSORDINE, IDWGSEDID, IACSID, DSTART, LCLSSERALE)", 8);
        Inserimento clspst(db, "TCLSPST", 3);
        Inserimento clsses(db, "TCLSSES", 3);
        Inserimento csm(db, "TCLSSESMAT", 3);
        Inserimento cmc(db, "TCLSMATCMP", 3);
        Inserimento ana(db, "TANA_ANAGRAFICHE (IANAID, SANACOGNOME, SANANOME, SANACODALUSIDI)", 4);
        Inserimento sit(db, "TSIT_SITUAZIONI (ISITID, IANAID, ICLSPSTID, DSTART, ISITORDINE, IPOSATTID, IPOSFINID, "
                            "IPOSFINID_SOSP, ITPSAID, IFREQID)", 10);
        Inserimento vot(db, "TVOT_VOTI", 4);
        Inserimento ass(db, "TASS_ASSENZE", 4);
        Inserimento cre(db, "TCRE_CREDITI", 3);
        // Rounds up, e.g. 2 000 pupils give 80 classes and 2 010 give 81.
        const int classi = (alunni + kPerClasse - 1) / kPerClasse;
        for (int c = 1; c <= classi; ++c) {
            const int anno = (c - 1) % 4 + 1;
            // The year cycles from 1 to 4 and the letter advances every four classes, so class 1
            // is "1A", 2 is "2A", 5 is "1B" and 6 is "2B".
            const QString nome = QStringLiteral("%1%2").arg(anno).arg(QChar('A' + (c - 1) / 4 % 26));
            cls({c, nome, nome + " LICEO", c, 1, anno, QDate(2016, 9, 1), 0});
            clspst({c, c, 1});
            clsses({c, c, kSessione});
            for (int m = 1; m <= kMaterie; ++m) {
                // Class-subject ids are c*100+m, e.g. class 3 subject 7 gives 307. With 12
                // subjects they never reach the note's c*100+99.
                csm({c * 100 + m, c, m});
                // Religion's class-subject gets component 2 and every other subject component 1.
                // Subject 1 also gets the note component, with id c*100+99.
                cmc({c * 100 + m, c * 100 + m, m == 11 ? 2 : 1});
                if (m == 1)
                    cmc({c * 100 + 99, c * 100 + m, 3}); // a note, not a vote
            }
        }
        int votId = 0, assId = 0;
        for (int p = 1; p <= alunni; ++p) {
            // Pupils fill classes in order, 25 each, so pupil 26 is the first of class 2.
            const int c = (p - 1) / kPerClasse + 1;
            const int anno = (c - 1) % 4 + 1;
            // nonAmmesso means p % 10 == 3 and sospeso means p % 20 == 7. The second implies p %
            // 10 == 7, so no pupil is both.
            const bool nonAmmesso = p % 10 == 3, sospeso = p % 20 == 7;
            // The surname is zero-padded to five digits. Pupils with p % 50 == 11 (11, 61, …) get
            // a null SIDI code, the rest 100000+p.
            ana({p, QStringLiteral("COGNOME%1").arg(p, 5, 10, QLatin1Char('0')), QStringLiteral("NOME%1").arg(p),
                 p % 50 == 11 ? QVariant() : QVariant(QString::number(100000 + p))});
            // Final position 2 marks the non-admitted and 1 the rest. Only suspended pupils get 11
            // in the suspension column.
            sit({p, p, c, QDate(2016, 9, 1), 1, 1, nonAmmesso ? 2 : 1, sospeso ? QVariant(11) : QVariant(), 2, 1});
            for (int m = 1; m <= kMaterie; ++m) {
                // Ordinary votes range from 6 to 10, e.g. p=1, m=1 gives 6+(10%5)=6 and p=1, m=2
                // gives 6+(13%5)=9. Religion alternates 11 and 12 by parity. Non-admitted and
                // suspended pupils get 4 in subjects 1 and 2 only.
                int livello = 6 + (p * 7 + m * 3) % 5;
                if (m == 11)
                    livello = 11 + p % 2;
                else if ((nonAmmesso || sospeso) && m <= 2)
                    livello = 4;
                // votId runs across all pupils; each pupil adds 13 rows (12 votes and the note),
                // so 2 000 pupils give 26 000.
                vot({++votId, p, c * 100 + m, livello});
                if (m == 1)
                    vot({++votId, p, c * 100 + 99, 8}); // the note
                // Absences only for the ten voted subjects, with values 0 to 11 from (p+m) % 12.
                if (m <= 10)
                    ass({++assId, p, c * 100 + m, (p + m) % 12});
            }
            // Credits from 7 to 12, only for pupils in year-3 and year-4 classes.
            if (anno >= 3)
                cre({p, p, 7 + p % 6});
        }
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
    });
}

// Builds the class filter as one comma-separated list of every class id with Firebird's LIST; when
// no row comes back it returns an empty string.
QString tutteLeClassi(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT LIST(ICLSID, ', ') FROM TCLS_CLASSI"));
    return q.next() ? q.value(0).toString() : QString();
}

// Fetches every row and column of the scrutini query, as the flow sends it.
double pavimento(const QSqlDatabase &db, const QString &classi)
{
    // Only the fetch is timed. Preleva gets the SQL the flow sends for type "SS", with year, site
    // and session bound by name and the class list passed separately.
    QElapsedTimer t;
    t.start();
    Preleva(db, TDokFlussiScrutini::SqlScrutini(QStringLiteral("SS"), false),
            {{QStringLiteral("SANSANNODESC"), kAnno},
             {QStringLiteral("COD_MEC"), kSede},
             {QStringLiteral("IANSSESDWGID"), kSessione}},
            classi, 2);
    return double(t.nsecsElapsed()) / 1e9;
}

// The flow alone in this process; righe receives the records it built.
double flusso(const QSqlDatabase &db, const QString &classi, int &righe)
{
    TQxScriptedInteraction io;
    // Answers the religion question from the record's key: a key starting with 'B' gives "Buono"
    // and anything else "Ottimo", matching levels 11 and 12. The same answer is registered twice,
    // and the summary question gets an empty QVariant.
    const auto religione = [](const QVariantMap &d) {
        return QVariant(d.value(QStringLiteral("Chiave")).toString().startsWith('B') ? QStringLiteral("Buono")
                                                                                      : QStringLiteral("Ottimo"));
    };
    io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), religione);
    io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), religione);
    io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
    TdmDokDataSetsAnagrafe anagrafe;
    TdmDokDataSetsRilevazioni rilevazioni;
    TdmDokDataSetsScrutini scrutini;
    TDokContesto ctx(db, io, anagrafe, rilevazioni);
    ctx.TipoExport = 2;
    ctx.AnnoScolastico = kAnno;
    ctx.FiltroClassi = classi;
    // The clock starts after the interaction, data sets and context are built, so only
    // EseguiScrutiniAnalitici is timed.
    QElapsedTimer t;
    t.start();
    TDokFlussiScrutini::EseguiScrutiniAnalitici(ctx, scrutini, kSede, kAnno, kSessione, QStringLiteral("SS"));
    const double s = double(t.nsecsElapsed()) / 1e9;
    righe = scrutini.cdsScrutiniAnalitici.recordCount();
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString dok = QCoreApplication::applicationDirPath() + QStringLiteral("/Dok");
    QString lavoro;
    int alunni = 2000;
    const QStringList args = app.arguments();
    // When PavimentoRichiesto recognises its own mode in the arguments, it returns an exit code
    // and this process ends there.
    if (const std::optional<int> floor = PavimentoPieno::PavimentoRichiesto(args))
        return *floor;
    // The floor in a process of its own, started and attached like Dok:
    // bench_scrutini --solo-pavimento DB CLASSES
    if (args.size() == 4 && args[1] == QLatin1String("--solo-pavimento")) {
        try {
            // Opens the database given on the command line and discards the fetch time; the parent
            // measures this child's whole lifetime instead.
            pavimento(schooldb::openSchoolDatabase(QStringLiteral("solo"), args[2]), args[3]);
            return 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_scrutini: %s\n", e.what());
            return 1;
        }
    }
    // Unknown flags are skipped silently, and a trailing flag with no value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dok"))
            dok = args[i + 1];
        else if (args[i] == QLatin1String("--work"))
            lavoro = args[i + 1];
        else if (args[i] == QLatin1String("--pupils"))
            alunni = args[i + 1].toInt();
    }
    QTemporaryDir temporanea;
    if (lavoro.isEmpty())
        lavoro = temporanea.path();
    QDir().mkpath(lavoro);
    try {
        // File names carry the pupil count and an existing database is reused, so a persistent
        // --work directory keeps sizes built earlier, while the temporary default starts empty
        // every time.
        const QString db = QDir(lavoro).filePath(QStringLiteral("scrutini-%1.fdb").arg(alunni));
        const QString uscita = QDir(lavoro).filePath(QStringLiteral("out-scrutini-%1").arg(alunni));
        const QString tmp = QDir(lavoro).filePath(QStringLiteral("tmp-scrutini-%1").arg(alunni));
        QDir().mkpath(tmp);
        if (!QFile::exists(db))
            creaSede(db, alunni);
        // Mapping file for Dok's --religion-map; its two entries give the same Buono and Ottimo
        // answers the in-process flow scripts.
        const QString mappa = QDir(lavoro).filePath(QStringLiteral("religione.txt"));
        {
            QFile f(mappa);
            if (!f.open(QIODevice::WriteOnly) || f.write("B - BUONO=Buono\nOTT - OTTIMO=Ottimo\n") < 0)
                throw std::runtime_error("impossibile scrivere " + mappa.toStdString());
        }

        double piano = 0, soloFlusso = 0;
        int righe = 0;
        QString classi;
        {
            QSqlDatabase conn = schooldb::openSchoolDatabase(QStringLiteral("bench"), db);
            classi = tutteLeClassi(conn);
            // The first fetch is discarded. The second is the floor figure, and the flow runs
            // after it on the same warm connection.
            pavimento(conn, classi); // warms the file cache for both measures
            piano = pavimento(conn, classi);
            soloFlusso = flusso(conn, classi, righe);
            conn.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));

        // Dok runs as a child in tmp, with its main directory under tmp. The returned Misura gives
        // its wall time, exit code and peak memory in KB.
        const Misura m = esegui(dok,
                                {"--batch", "--database", db, "--user", "SYSDBA", "--year", kAnno, "--kind", "2",
                                 "--site", kSede, "--output", uscita, "--religion-map", mappa, "--on-rejected",
                                 "continue", "--school-type", "SUPERIORE"},
                                tmp, {QStringLiteral("SIDILINK_MAIN_DIR=") + QDir(tmp).filePath(QStringLiteral("main"))});
        if (m.uscita != 0)
            throw std::runtime_error("Dok --batch ended with exit code " + std::to_string(m.uscita));
        // Starts this same binary in --solo-pavimento mode, so the fresh floor includes process
        // start and database attach, as Dok's time does.
        const Misura fresco = esegui(QCoreApplication::applicationFilePath(), {"--solo-pavimento", db, classi}, tmp);
        if (fresco.uscita != 0)
            throw std::runtime_error("the floor process ended with exit code " + std::to_string(fresco.uscita));
        riga("rows", alunni, righe, "records (pupils x subjects)");
        riga("export_wall_s", alunni, m.secondi, "s");
        riga("floor_fetch_s", alunni, piano, "s");
        // Export time over the warm floor, e.g. 3.0 s over 2.0 s prints 1.5, exactly at the goal.
        riga("export_over_floor", alunni, m.secondi / piano, "x (goal <= 1.5)");
        riga("floor_fresh_process_s", alunni, fresco.secondi, "s (start, attach and fetch, like Dok)");
        riga("export_over_fresh_floor", alunni, m.secondi / fresco.secondi, "x");
        riga("flow_in_process_s", alunni, soloFlusso, "s");
        riga("flow_over_floor", alunni, soloFlusso / piano, "x");
        // Kilobytes to megabytes, e.g. 524 288 KB gives 512 MB.
        riga("export_peak_rss_mb", alunni, double(m.piccoKb) / 1024.0, "MB");
        // The full floor attaches in a fresh process and fetches every statement of a kind-2 run
        // for the same site, year, session and classes.
        const double pieno = PavimentoPieno::PavimentoCompleto(tmp, db, 2, kSede, kAnno, kSessione, classi);
        riga("full_floor_s", alunni, pieno, "s (fresh process: attach and every statement of the run)");
        rigaTab("whole_over_full_floor", alunni, m.secondi / pieno, "x");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_scrutini: %s\n", e.what());
        return 1;
    }
    return 0;
}
