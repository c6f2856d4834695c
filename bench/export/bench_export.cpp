// The start-of-year export against its floor: for demo institutes of 2 000 and
// 20 000 pupils, the wall time of "Dok --batch", the time to fetch the rows of the
// three flow queries alone (same SQL, same database), and the export's peak
// resident memory. Beside them, the whole run against its full floor (a fresh
// process that attaches and fetches every row of every statement of the run),
// the site list's query against the one that reads every situation of the year,
// the window's start against the attach and reads it needs, and the comparison
// of the archive with one that differs in every hundredth record. One line per
// figure on stdout; the tab-separated ones are read by other scripts.
//
//   bench_export [--dok PATH] [--work DIR] [--pupils N[,N...]]
#include "BenchMisure.h"
#include "PavimentoCompleto.h"
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "TDokConfronto.h"
#include "TDokContesto.h"
#include "TDokFlussiAvvio.h"
#include "TDokUtil.h"
#include "TQxScriptedInteraction.h"
#include "TZip.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Fetches every row and every column of the three flow queries.
double pavimento(const QSqlDatabase &db, int idSede, const QString &codMecc, const QString &anno)
{
    const QString tipi = QStringLiteral("1,2,3");
    return LeggiTutto(db,
                      {TDokFlussiAvvio::SqlScuola, TDokFlussiAvvio::ConTipiAlunni(TDokFlussiAvvio::SqlAlunni, tipi),
                       TDokFlussiAvvio::ConTipiAlunni(TDokFlussiAvvio::SqlSituazioni, tipi)},
                      idSede, codMecc, anno);
}

// The three flow builders alone, in this process: the rows fetched, turned into
// records and checked.
double flussi(const QSqlDatabase &db)
{
    TQxScriptedInteraction io;
    TdmDokDataSetsAnagrafe anagrafe;
    TdmDokDataSetsRilevazioni rilevazioni;
    TDokContesto ctx(db, io, anagrafe, rilevazioni);
    ctx.TipoExport = 0;
    ctx.AnnoScolastico = QStringLiteral("2016/2017");
    ctx.TipoScuolaScelto = QStringLiteral("MEDIA");
    QElapsedTimer t;
    t.start();
    TDokFlussiAvvio::EseguiAvvio(ctx, 5, QStringLiteral("XXIC00000X"), ctx.AnnoScolastico, QStringLiteral("ABCDE"));
    return double(t.nsecsElapsed()) / 1e9;
}

// The site list of the export's kind, every row read: the seconds of the best of five.
double listaSedi(const QSqlDatabase &db, const QString &sql)
{
    return migliore(5, [&] { Preleva(db, sql, {{QStringLiteral("DSTART"), QDate(2016, 9, 1)}}); });
}

} // namespace

namespace {

// The run's archive against a copy of it without every hundredth record of
// each file and with every hundredth changed: the best of three comparisons.
double confronto(const QString &Archivio, const QString &Cartella)
{
    QDir().mkpath(Cartella);
    TZip zip;
    zip.FileName = QDir(Cartella).filePath(QFileInfo(Archivio).fileName());
    for (const QString &voce : TZip::Entries(Archivio)) {
        QList<QByteArray> righe = TZip::Read(Archivio, voce).split('\n');
        for (qsizetype i = righe.size() - 2; i >= 0; i -= 100)
            righe.removeAt(i);
        for (qsizetype i = 50; i + 1 < righe.size(); i += 100)
            righe[i].replace(0, 1, "#");
        const QString file = QDir(Cartella).filePath(voce);
        TDokUtil::ScriviFile(file, righe.join('\n'));
        zip.Files << file;
    }
    zip.Add();
    return migliore(3, [&] { TDokConfronto::Confronta(Archivio, zip.FileName); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const std::optional<int> floor = PavimentoPieno::PavimentoRichiesto(app.arguments()))
        return *floor;
    const QString finestra = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_finestra");
    QString dok = QCoreApplication::applicationDirPath() + QStringLiteral("/Dok");
    QString lavoro;
    QList<int> dimensioni{2000, 20000};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dok"))
            dok = args[i + 1];
        else if (args[i] == QLatin1String("--work"))
            lavoro = args[i + 1];
        else if (args[i] == QLatin1String("--pupils")) {
            dimensioni.clear();
            for (const QString &n : args[i + 1].split(QLatin1Char(',')))
                dimensioni << n.toInt();
        }
    }
    QTemporaryDir temporanea;
    if (lavoro.isEmpty())
        lavoro = temporanea.path();
    QDir().mkpath(lavoro);

    try {
        QList<double> tempi;
        for (int alunni : dimensioni) {
            const QString db = QDir(lavoro).filePath(QStringLiteral("bench-%1.fdb").arg(alunni));
            const QString uscita = QDir(lavoro).filePath(QStringLiteral("out-%1").arg(alunni));
            const QString tmp = QDir(lavoro).filePath(QStringLiteral("tmp-%1").arg(alunni));
            QDir().mkpath(tmp);
            if (!QFile::exists(db))
                schooldb::createDemoDatabase(db, {alunni, 20160901});

            // Warm the file cache the same way for both measures.
            double piano = 0;
            double soloFlussi = 0;
            double sedi = 0, sediTesto = 0;
            {
                QSqlDatabase conn = schooldb::openSchoolDatabase(QStringLiteral("bench"), db);
                pavimento(conn, 5, QStringLiteral("XXIC00000X"), QStringLiteral("2016/2017"));
                piano = pavimento(conn, 5, QStringLiteral("XXIC00000X"), QStringLiteral("2016/2017"));
                soloFlussi = flussi(conn);
                sedi = listaSedi(conn, TDokDriver::SqlSedi(0));
                sediTesto = listaSedi(conn, TDokDriver::SqlSediDalleSituazioni(0));
                conn.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench"));

            // Each process twice, the better run counting: the machine may be shared.
            Misura m;
            double pienoPiano = 0, avvio = 0, avvioPiano = 0;
            for (int volta = 0; volta < 2; ++volta) {
                const Misura corsa = esegui(dok,
                                            {"--batch", "--database", db, "--user", "SYSDBA", "--year", "2016/2017",
                                             "--kind", "0", "--site", "XXIC00000X", "--output", uscita,
                                             "--on-rejected", "continue"},
                                            tmp, {QStringLiteral("SIDILINK_MAIN_DIR=") + QDir(lavoro).filePath(QStringLiteral("main"))});
                if (corsa.uscita != 0)
                    throw std::runtime_error("Dok --batch ended with exit code " + std::to_string(corsa.uscita));
                if (volta == 0 || corsa.secondi < m.secondi)
                    m = corsa;
                const double p = PavimentoPieno::PavimentoCompleto(tmp, db, 0, QStringLiteral("XXIC00000X"),
                                                              QStringLiteral("2016/2017"));
                pienoPiano = volta == 0 ? p : std::min(pienoPiano, p);

                const Misura f = esegui(finestra, {db}, tmp, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
                if (f.uscita != 0)
                    throw std::runtime_error("the window start ended with exit code " + std::to_string(f.uscita));
                avvio = volta == 0 ? f.secondi : std::min(avvio, f.secondi);
                const Misura fp = esegui(QCoreApplication::applicationFilePath(),
                                         {"--window-floor", db, "2016/2017"}, tmp);
                if (fp.uscita != 0)
                    throw std::runtime_error("the window floor ended with exit code " + std::to_string(fp.uscita));
                avvioPiano = volta == 0 ? fp.secondi : std::min(avvioPiano, fp.secondi);
            }
            const QStringList archivi = QDir(uscita).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time);
            if (archivi.isEmpty())
                throw std::runtime_error("Dok --batch wrote no archive");
            const double confrontoS =
                confronto(QDir(uscita).filePath(archivi.first()), QDir(lavoro).filePath(QStringLiteral("confronto-%1").arg(alunni)));
            riga("export_wall_s", alunni, m.secondi, "s");
            riga("floor_fetch_s", alunni, piano, "s");
            riga("export_over_floor", alunni, m.secondi / piano, "x (goal <= 1.3)");
            riga("flows_in_process_s", alunni, soloFlussi, "s");
            riga("flows_over_floor", alunni, soloFlussi / piano, "x");
            riga("export_peak_rss_mb", alunni, double(m.piccoKb) / 1024.0, "MB (goal <= 150 at 20000)");
            riga("full_floor_s", alunni, pienoPiano, "s (fresh process: attach and every statement of the run)");
            rigaTab("whole_over_full_floor", alunni, m.secondi / pienoPiano, "x");
            rigaTab("site_list_s", alunni, sedi, "s");
            rigaTab("site_list_text_query_s", alunni, sediTesto, "s");
            riga("site_list_over_text_query", alunni, sedi / sediTesto, "x (goal <= 0.1)");
            riga("window_start_s", alunni, avvio, "s");
            riga("window_floor_s", alunni, avvioPiano, "s (fresh process: attach, years, sites, option)");
            rigaTab("window_start_over_floor", alunni, avvio / avvioPiano, "x");
            rigaTab("compare_s", alunni, confrontoS, "s (goal <= 1 at 20000, reading both archives included)");
            tempi << m.secondi;
        }
        if (tempi.size() >= 2)
            riga("scaling_last_over_first", dimensioni.last(), tempi.last() / tempi.first(), "x (goal <= 10.5)");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
    return 0;
}
