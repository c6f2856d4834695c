// The infanzia export against its floor: on a demo institute whose pre-primary
// site XXAA00000X has about 2 000 pupils, the wall time of "Dok --batch --kind 1",
// the time to fetch the rows of the six flow queries alone (same SQL, same
// database), the six builders alone in this process, and the export's peak
// resident memory; beside them, the whole run against its full floor (a fresh
// process that attaches and fetches every row of every statement of the run).
// One line per figure on stdout; "pupils" is the number of pupil records of the site.
//
//   bench_infanzia [--dok PATH] [--work DIR] [--institute N]
//
// --institute is the size of the whole demo institute (default 16 700, of which
// about 12 % are pre-primary pupils).
#include "BenchMisure.h"
#include "PavimentoCompleto.h"
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TDokContesto.h"
#include "TDokFlussiInfanzia.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <optional>

namespace {

const QString kSede = QStringLiteral("XXAA00000X");
const QString kAnno = QStringLiteral("2016/2017");
const int kIdSede = 6;

double pavimento(const QSqlDatabase &db)
{
    return LeggiTutto(db,
                      {TDokFlussiInfanzia::SqlAnnoScolastico, TDokFlussiInfanzia::SqlScuola,
                       TDokFlussiInfanzia::SqlSedi, TDokFlussiInfanzia::SqlSezioni, TDokFlussiInfanzia::SqlAlunni,
                       TDokFlussiInfanzia::SqlSituazioni},
                      kIdSede, kSede, kAnno);
}

// The six builders alone: the rows fetched, turned into records and checked.
// Returns the seconds and the number of pupil records.
std::pair<double, int> flussi(const QSqlDatabase &db)
{
    TQxScriptedInteraction io;
    TdmDokDataSetsAnagrafe anagrafe;
    TdmDokDataSetsRilevazioni rilevazioni;
    TDokContesto ctx(db, io, anagrafe, rilevazioni);
    ctx.TipoExport = 1;
    ctx.AnnoScolastico = kAnno;
    ctx.TipoScuolaScelto = QStringLiteral("MATERNA");
    QElapsedTimer t;
    t.start();
    TDokFlussiInfanzia::EseguiInfanzia(ctx, kIdSede, kSede, kAnno, QStringLiteral("FGHIJ"));
    return {double(t.nsecsElapsed()) / 1e9, anagrafe.cdsAluInf.recordCount()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const std::optional<int> floor = PavimentoPieno::PavimentoRichiesto(app.arguments()))
        return *floor;
    QString dok = QCoreApplication::applicationDirPath() + QStringLiteral("/Dok");
    QString lavoro;
    int istituto = 16700;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dok"))
            dok = args[i + 1];
        else if (args[i] == QLatin1String("--work"))
            lavoro = args[i + 1];
        else if (args[i] == QLatin1String("--institute"))
            istituto = args[i + 1].toInt();
    }
    QTemporaryDir temporanea;
    if (lavoro.isEmpty())
        lavoro = temporanea.path();
    QDir().mkpath(lavoro);

    try {
        const QString db = QDir(lavoro).filePath(QStringLiteral("bench-infanzia-%1.fdb").arg(istituto));
        const QString uscita = QDir(lavoro).filePath(QStringLiteral("out-infanzia-%1").arg(istituto));
        const QString tmp = QDir(lavoro).filePath(QStringLiteral("tmp-infanzia-%1").arg(istituto));
        QDir().mkpath(tmp);
        if (!QFile::exists(db))
            schooldb::createDemoDatabase(db, {istituto, 20160901});

        // Warm the file cache the same way for every measure.
        double piano = 0;
        std::pair<double, int> soloFlussi;
        {
            QSqlDatabase conn = schooldb::openSchoolDatabase(QStringLiteral("bench"), db);
            pavimento(conn);
            piano = pavimento(conn);
            soloFlussi = flussi(conn);
            conn.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        const int alunni = soloFlussi.second;

        const Misura m = esegui(dok,
                                {"--batch", "--database", db, "--user", "SYSDBA", "--year", kAnno, "--kind", "1",
                                 "--site", kSede, "--output", uscita, "--on-rejected", "continue"},
                                tmp, {QStringLiteral("SIDILINK_MAIN_DIR=") + QDir(tmp).filePath(QStringLiteral("main"))});
        if (m.uscita != 0)
            throw std::runtime_error("Dok --batch ended with exit code " + std::to_string(m.uscita));
        // What every run pays before the site's data: the engine's attach, the
        // year list and the site list of the whole institute (a code that no
        // site has ends the run right after it).
        const Misura avvio = esegui(dok,
                                    {"--batch", "--database", db, "--user", "SYSDBA", "--year", kAnno, "--kind",
                                     "1", "--site", "XXAA99999X", "--output", uscita},
                                    tmp);
        riga("infanzia_wall_s", alunni, m.secondi, "s");
        riga("floor_fetch_s", alunni, piano, "s");
        riga("infanzia_over_floor", alunni, m.secondi / piano, "x (goal <= 1.5)");
        riga("flows_in_process_s", alunni, soloFlussi.first, "s");
        riga("flows_over_floor", alunni, soloFlussi.first / piano, "x");
        riga("startup_and_site_list_s", alunni, avvio.secondi, "s");
        riga("infanzia_peak_rss_mb", alunni, double(m.piccoKb) / 1024.0, "MB");
        const double pieno = PavimentoPieno::PavimentoCompleto(tmp, db, 1, kSede, kAnno);
        riga("full_floor_s", alunni, pieno, "s (fresh process: attach and every statement of the run)");
        rigaTab("whole_over_full_floor", alunni, m.secondi / pieno, "x");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_infanzia: %s\n", e.what());
        return 1;
    }
    return 0;
}
