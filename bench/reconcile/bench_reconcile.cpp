// Zup's database work against its floors, on a demo institute of N pupils (2 000
// by default) with one certified pupil per local pupil:
//   - staging and association (InserisciDatiSogei + CreaAssociazione) against
//     inserting the same rows with one prepared statement in one transaction;
//   - the bulk update (AggiornaTutti) against the same updates with one prepared
//     statement in one transaction.
// Each figure is the best of --runs runs. One line per figure on stdout.
//
// Every statement of Zup commits on its own, so with the database's forced
// writes on (as the demo creates it) each commit waits for the disk;
// --forced-writes off shows the same run without that wait.
//
//   bench_reconcile [--work DIR] [--pupils N] [--runs N] [--forced-writes on|off]
#include "DemoData.h"
#include "DokUDatiAlunni.h"
#include "SchoolDatabase.h"
#include "TQxParam.h"
#include "TQxScriptedInteraction.h"
#include "TdmZupDati.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// The same site code goes into every certified row and is passed to InserisciDatiSogei and
// CreaAssociazione.
const QString kSede = QStringLiteral("XXIC00000X");

// Runs a statement that is already prepared and bound. A failure becomes an exception that main
// prints, so the run ends with exit code 1 instead of timing a partial pass.
void esegui(QSqlQuery &q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// One certified pupil per local pupil with a tax code, in the dataset the
// download gives.
dataset::Table certificati(QSqlDatabase &db)
{
    // Starts from the empty dataset with the download's column layout. Each append below gives its
    // 21 values in that order, and the floor insert relies on this when it binds value c to
    // placeholder c.
    dataset::Table t = DokUDatiAlunni::Crea();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IANAID, SANACOGNOME, SANANOME, DANANASCITA, ISEXID, SANACODFISCALE FROM "
                               "TANA_ANAGRAFICHE WHERE COALESCE(SANACODFISCALE, '') <> '' ORDER BY IANAID")))
        throw std::runtime_error(q.lastError().text().toStdString());
    // Eight status codes, cycled by row number, so the certified rows carry a mix of values rather
    // than one.
    static const char *const stati[] = {"00", "03", "16", "22", "23", "99", "50", "97"};
    int n = 0;
    while (q.next()) {
        // The pupil code is 5000000 plus the local id, e.g. IANAID 42 gives "5000042". The tax
        // code fills both tax-code columns, sex 2 maps to "F" and any other value to "M", and n %
        // 2 alternates the flag column between "0" and "1".
        t.append({QStringLiteral("2016"), QStringLiteral("00185"), QString::number(5000000 + q.value(0).toInt()),
                  q.value(5), kSede, q.value(5), q.value(1), QStringLiteral("H501"), QStringLiteral("H501"),
                  QDate(2016, 3, 15), q.value(3), QString(), QStringLiteral("OK"), QStringLiteral("VIA APPIA 1"),
                  q.value(2), QStringLiteral("200"), QString::number(n % 2), QString(),
                  q.value(4).toInt() == 2 ? QStringLiteral("F") : QStringLiteral("M"), QStringLiteral("01"),
                  QString::fromLatin1(stati[n % 8])});
        ++n;
    }
    return t;
}

// Times one call of f with a monotonic clock and returns seconds, e.g. 1 500 000 000 ns gives 1.5.
// An exception thrown by f passes straight through.
double secondi(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString work;
    int pupils = 2000;
    int runs = 3;
    bool forcedWrites = true;
    const QStringList a = app.arguments();
    // Options come in flag-value pairs, and a trailing flag with no value is ignored. --runs is
    // raised to at least 1, and --forced-writes stays on for any value but "off".
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--work"))
            work = a[i + 1];
        else if (a[i] == QLatin1String("--pupils"))
            pupils = a[i + 1].toInt();
        else if (a[i] == QLatin1String("--runs"))
            runs = std::max(1, a[i + 1].toInt());
        else if (a[i] == QLatin1String("--forced-writes"))
            forcedWrites = a[i + 1] != QLatin1String("off");
        else {
            std::fprintf(stderr, "uso: bench_reconcile [--work DIR] [--pupils N] [--runs N] [--forced-writes on|off]\n");
            // 64 is the conventional usage-error exit status.
            return 64;
        }
    }
    // The temporary directory is always created but used only when --work is absent; it is
    // removed, database included, when main returns.
    QTemporaryDir tmp;
    if (work.isEmpty())
        work = tmp.path();
    QDir().mkpath(work);
    try {
        const QString file = QDir(work).filePath(QStringLiteral("bench_reconcile.fdb"));
        // Removes the file left by an earlier run, so the demo database is built from scratch with
        // the requested number of pupils.
        QFile::remove(file);
        schooldb::createDemoDatabase(file, schooldb::DemoOptions{pupils, 20160901});
        // Forced writes are turned off on the file before any connection opens, so every timed run
        // sees that setting.
        if (!forcedWrites)
            schooldb::setForcedWrites(file, false);
        QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("bench"), file);
        TQxParam::SetMainDir(QDir(work).filePath(QStringLiteral("main")));

        TQxScriptedInteraction io;
        TdmZupDati dati(db, io);
        // Replaces the download with rows built from this database, one per pupil whose tax code
        // is neither null nor empty.
        dati.cdsDatiSOGEI = certificati(db);
        const int righe = dati.cdsDatiSOGEI.recordCount();

        // Each figure starts at 1e9 seconds so the first measured run always replaces it under
        // std::min.
        double staging = 1e9, associazione = 1e9, pavimentoStaging = 1e9, tutti = 1e9, pavimentoTutti = 1e9;
        int associati = 0;
        for (int r = 0; r < runs; ++r) {
            // Floor of the staging: the same rows, one prepared statement, one transaction.
            pavimentoStaging = std::min(pavimentoStaging, secondi([&] {
                // The whole floor insert is one transaction with a single commit, where Zup
                // commits each statement on its own.
                db.transaction();
                QSqlQuery q(db);
                q.prepare(QStringLiteral(
                    "INSERT INTO TCSOG_SOGEITEVO (ICSOGID, ICSOGPERANNSCO, SCSOGCODCAP, ICSOGCODALU, SCSOGCODFIS, "
                    "SCSOGCODSCUUTE, SCSOGCODFISSOG, SCSOGDESCOG, SCSOGCODCOMNAS, SCSOGCODCOMRES, DCSOGDATAGGSOG, "
                    "DCSOGDATNAS, SCSOGCODSTAESTNAS, SCSOGCODESI, SCSOGDESINDRES, SCSOGDESNOM, SCSOGCODPRICIT, "
                    "SCSOGFLGS2F, SCSOGCODSECCIT, SCSOGFLGSES, SCSOGCODSTAALU, SCSOGCODSTASOG) VALUES ((SELECT "
                    "L_ICNTID FROM PYSETGETID('TCSOG_SOGEITEVO',0)), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?)"));
                // Records are read 1-based, from 1 to righe. Columns 0 and 2 (year and pupil code)
                // are bound as integers and the rest as stored. ICSOGID comes from the subselect,
                // so value c goes to placeholder c.
                for (int n = 1; n <= righe; ++n) {
                    const dataset::Record rec = dati.cdsDatiSOGEI.recordAt(n);
                    for (int c = 0; c < 21; ++c)
                        q.bindValue(c, c == 0 || c == 2 ? QVariant(rec.asString(c).toInt()) : rec.value(c));
                    esegui(q);
                }
                db.commit();
            }));
            // Empties the staging table after the floor, so InserisciDatiSogei does not start each
            // run on top of the floor's rows.
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM TCSOG_SOGEITEVO"));

            staging = std::min(staging, secondi([&] {
                // On failure, the last message recorded by the scripted interaction becomes the
                // exception text.
                if (!dati.InserisciDatiSogei(kSede, QStringLiteral("2016")))
                    throw std::runtime_error(io.Messages().last().toStdString());
            }));
            associazione = std::min(associazione, secondi([&] { dati.CreaAssociazione(kSede, QStringLiteral("2016")); }));
            // The association's result set sizes the update floor, so both update measures of a
            // run touch the same rows.
            associati = dati.cdsquSelDati.recordCount();

            pavimentoTutti = std::min(pavimentoTutti, secondi([&] {
                // Same shape as the staging floor: one transaction, one prepared update bound by
                // name from each associated record, then one commit.
                db.transaction();
                QSqlQuery q(db);
                q.prepare(QStringLiteral(
                    "update TANA_ANAGRAFICHE ana set ana.LANAS2F = :LANAS2F, ana.SANACODALUSIDI = :SANACODALUSIDI, "
                    "ana.SANASTATOSOGEI = :SANASTATOSOGEI, ana.DANAAGGSOGEI = :DANAAGGSOGEI, ANA.DANAAGGSIDIIS = "
                    "CURRENT_DATE where ana.IANAID = :IANAID"));
                for (int n = 1; n <= associati; ++n) {
                    const dataset::Record rec = dati.cdsquSelDati.recordAt(n);
                    q.bindValue(QStringLiteral(":LANAS2F"), rec.asString(QStringLiteral("SCSOGFLGS2F")).toInt());
                    q.bindValue(QStringLiteral(":SANACODALUSIDI"), rec.asString(QStringLiteral("ICSOGCODALU")));
                    q.bindValue(QStringLiteral(":SANASTATOSOGEI"), rec.asString(QStringLiteral("SCSOGCODSTASOG")));
                    q.bindValue(QStringLiteral(":DANAAGGSOGEI"), rec.value(QStringLiteral("DCSOGDATAGGSOG")));
                    q.bindValue(QStringLiteral(":IANAID"), rec.value(QStringLiteral("IANAID")));
                    esegui(q);
                }
                db.commit();
            }));
            // AggiornaTutti runs after the floor in each run, over the same associated rows.
            tutti = std::min(tutti, secondi([&] { dati.AggiornaTutti(); }));
        }
        std::printf("alunni certificati: %d, associati: %d, esecuzioni: %d, scritture forzate: %s\n", righe, associati,
                    runs, forcedWrites ? "si" : "no");
        std::printf("staging (InserisciDatiSogei): %.3f s\n", staging);
        std::printf("associazione (CreaAssociazione): %.3f s\n", associazione);
        std::printf("staging + associazione: %.3f s\n", staging + associazione);
        std::printf("pavimento staging (una transazione, un'istruzione preparata): %.3f s\n", pavimentoStaging);
        // Zup's time over its floor, e.g. 0.9 s + 0.3 s over 0.4 s prints 3.00.
        std::printf("rapporto staging + associazione / pavimento: %.2f\n", (staging + associazione) / pavimentoStaging);
        std::printf("aggiornamento (AggiornaTutti): %.3f s\n", tutti);
        std::printf("pavimento aggiornamento (una transazione, un'istruzione preparata): %.3f s\n", pavimentoTutti);
        std::printf("rapporto aggiornamento / pavimento: %.2f\n", tutti / pavimentoTutti);
        db.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
