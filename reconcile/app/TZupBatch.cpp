/*
 * Runs the reconciliation without windows. It reads and checks the --batch options, then opens the
 * database through a batch interaction that answers the database login, the SIDI login and yes/no
 * questions. It checks the year and the site against the database's lists, and then TdmZupDati
 * downloads the site's data. After that it either updates everything at once or leaves each page
 * in turn, printing one tab-separated line per page: page name, rows, updated rows. Each outcome
 * maps to an exit constant, and any exception goes through the interaction's Fine.
 */
#include "TZupBatch.h"
#include "TZupVersione.h"

#include <DokSidiLogin.h>
#include <SidiConfig.h>
#include <TQxArresto.h>
#include <TZupElenchi.h>
#include <TdmZupDati.h>
#include <TQxBatchInteraction.h>
#include <TQxConsole.h>
#include <TQxParam.h>
#include <TQxRigaComando.h>
#include <CredenzialiDatabase.h>
#include <TQxSQLConnection.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <stdexcept>

namespace TZupBatch {

namespace {

const char kTestoUso[] =
    "Uso: Zup --batch --database PATH --user NAME --year 2016/2017 --site CODE --sidi-user NAME\n"
    "           --sidi-password-file FILE [--sidi-config FILE] [--password-file FILE]\n"
    "           [--main-dir DIR] [--path DEFAULT|ALL] [--select all|none]\n"
    "Uscita: 0 fatto, 2 nessun alunno scaricato, 1 errore, 64 riga di comando non valida.\n";

// riga indexes this table by page value, so its order must follow the TZupPagina values from
// tsStart on.
const char *const kNomiPagine[] = {"tsStart", "tsOK", "ts03", "ts16_22", "ts23", "ts99", "tsOtherState_Validate",
                                   "tsOtherState_NotValidate"};

struct Opzioni
{
    QString Database, Utente, Anno, Sede, SidiUtente, SidiPasswordFile, SidiConfig, PasswordFile, MainDir;
    bool Tutto = false;      // path ALL
    bool Seleziona = false;  // --select all
};

using TQxRigaComando::Scrivi;

// Returns the first problem found as text, or empty when all options are valid; options that were
// not given stay empty in o.
QString leggi(const QStringList &arguments, Opzioni &o)
{
    QCommandLineParser p;
    const QString errore = TQxRigaComando::Leggi(
        p, arguments,
        {QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("year"), QStringLiteral("site"),
         QStringLiteral("sidi-user"), QStringLiteral("sidi-password-file"), QStringLiteral("sidi-config"),
         QStringLiteral("password-file"), QStringLiteral("main-dir"), QStringLiteral("path"), QStringLiteral("select")},
        {QStringLiteral("batch")},
        {QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("year"), QStringLiteral("site"),
         QStringLiteral("sidi-user"), QStringLiteral("sidi-password-file")});
    if (!errore.isEmpty())
        return errore;
    o.Database = p.value(QStringLiteral("database"));
    o.Utente = p.value(QStringLiteral("user"));
    // The user name is checked on its own, with an empty password.
    if (const QString lungo = schooldb::credentialProblem(o.Utente, QString()); !lungo.isEmpty())
        return lungo;
    o.Anno = p.value(QStringLiteral("year")).trimmed();
    // Only the shape is checked here: "2016/2017" passes, and so would "2016/2020". Esegui later
    // checks the year against the database's list.
    static const QRegularExpression anno(QStringLiteral("^\\d{4}/\\d{4}$"));
    if (!anno.match(o.Anno).hasMatch())
        return QStringLiteral("Anno scolastico non valido: %1 (atteso, per esempio, 2016/2017)").arg(o.Anno);
    o.Sede = p.value(QStringLiteral("site")).trimmed();
    // After trimming, the code must be exactly 10 characters long; Esegui compares it with the
    // first 10 characters of each site entry.
    if (o.Sede.size() != 10)
        return QStringLiteral("Codice meccanografico non valido: %1 (10 caratteri)").arg(o.Sede);
    o.SidiUtente = p.value(QStringLiteral("sidi-user"));
    o.SidiPasswordFile = p.value(QStringLiteral("sidi-password-file"));
    o.SidiConfig = p.value(QStringLiteral("sidi-config"));
    o.PasswordFile = p.value(QStringLiteral("password-file"));
    o.MainDir = p.value(QStringLiteral("main-dir"));
    const QString path = p.value(QStringLiteral("path"));
    if (!path.isEmpty() && path != QLatin1String("DEFAULT") && path != QLatin1String("ALL"))
        return QStringLiteral("Valore non valido per --path: %1 (DEFAULT o ALL)").arg(path);
    // A missing --path means DEFAULT and a missing --select means none, so both flags stay false.
    o.Tutto = path == QLatin1String("ALL");
    const QString select = p.value(QStringLiteral("select"));
    if (!select.isEmpty() && select != QLatin1String("all") && select != QLatin1String("none"))
        return QStringLiteral("Valore non valido per --select: %1 (all o none)").arg(select);
    o.Seleziona = select == QLatin1String("all");
    return QString();
}

void riga(std::FILE *out, int pagina, int righe, int aggiornate)
{
    Scrivi(out, QStringLiteral("%1\t%2\t%3\n").arg(QString::fromLatin1(kNomiPagine[pagina])).arg(righe).arg(aggiornate));
}

void selezionaTutto(dataset::Table &t, bool valore)
{
    // Record numbers are 1-based. Each row is edited and posted on its own, so every change is in
    // the table before the page is left.
    for (int n = 1; n <= t.recordCount(); ++n) {
        t.setRecNo(n);
        t.edit();
        t.setValue(QStringLiteral("BANASELECT"), valore);
        t.post();
    }
}

} // namespace

bool Richiesto(const QStringList &arguments)
{
    return TQxRigaComando::Nomina(arguments, QStringLiteral("batch"));
}

int Esegui(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    Opzioni o;
    const QString errore = leggi(arguments, o);
    if (!errore.isEmpty()) {
        // The error and the usage text go to err, and nothing has been opened before this exit.
        Scrivi(err, errore + QLatin1Char('\n') + QString::fromUtf8(kTestoUso));
        return kUso;
    }

    TQxSQLConnection xqoMain;
    TQxBatchInteraction io(err);
    try {
        // The main directory is set first because the SIDI configuration below is loaded with
        // GetMainDir.
        if (!o.MainDir.isEmpty())
            TQxParam::SetMainDir(o.MainDir);
        // Checked here, so that a wrong file is reported before anything else.
        const QString config = o.SidiConfig.isEmpty() ? QString() : QFileInfo(o.SidiConfig).absoluteFilePath();
        sidi::SidiConfig::setCurrent(sidi::SidiConfig::load(config, TQxParam::GetMainDir()));

        TZupVersione::Imposta(xqoMain);
        // The options name the database and the user; the main directory's file
        // still says how long a write waits for a row another user holds.
        xqoMain.LoadSettings();
        xqoMain.Database = o.Database;
        xqoMain.UserName = o.Utente;
        TQxLoginData login;
        login.Database = o.Database;
        login.UserName = o.Utente;
        // Without a password file the password stays empty, and the flag passed to SetLogin says
        // whether a file was given.
        if (!o.PasswordFile.isEmpty())
            login.Password = TQxSecrets::ReadFirstLine(o.PasswordFile);
        io.SetLogin(login, !o.PasswordFile.isEmpty());
        if (!xqoMain.Open(io)) {
            TQxArresto::Controlla(); // a stop during the attach ends as a stop
            return kErrore;
        }
        // SIDI login questions are answered from the options, and every yes/no question is
        // answered yes, since no operator is present.
        io.SetHandler(QString::fromLatin1(DokSidiLogin::kQuestion),
                      DokSidiLogin::BatchAnswer(o.SidiUtente, o.SidiPasswordFile));
        io.SetYesNoAnswer(mrYes);

        const QSqlDatabase db = xqoMain.Connection();
        bool annoNoto = false;
        // The year must equal a description exactly, for example "2016/2017".
        for (const TZupElenchi::Anno &a : TZupElenchi::AnniScolastici(db))
            annoNoto = annoNoto || a.Descrizione == o.Anno;
        if (!annoNoto)
            throw std::runtime_error(
                QStringLiteral("L'anno scolastico %1 non è nell'elenco degli anni del database.").arg(o.Anno).toStdString());
        QString voce;
        // Sites are listed by the year's start, "2016" for "2016/2017". The first entry whose
        // first 10 characters equal the code is kept and passed whole to ScaricaSede.
        for (const QString &s : TZupElenchi::Sedi(db, o.Anno.left(4)))
            if (voce.isEmpty() && s.left(10) == o.Sede)
                voce = s;
        if (voce.isEmpty())
            throw std::runtime_error(QStringLiteral("La sede %1 non è nell'elenco delle sedi dell'anno %2.")
                                         .arg(o.Sede, o.Anno)
                                         .toStdString());

        TdmZupDati dati(db, io);
        dati.SidiConfigFile = config;
        // A failed download that found no data is reported apart from other failures; the usage
        // text lists this exit as no pupil downloaded.
        if (!dati.ScaricaSede(voce, o.Anno))
            return dati.NessunDato ? kRegola : kErrore;
        // A download that did not stage its rows is an error even though ScaricaSede returned
        // true.
        if (!dati.StagingRiuscito)
            return kErrore;

        // The count is taken before any update, so the tsOK line reports the associated rows as
        // they were downloaded.
        const int associati = dati.cdsquSelDati.recordCount();
        if (!o.Tutto) {
            dati.AggiornaTutti();
            riga(out, tsOK, associati, dati.RigheAggiornate);
        } else {
            dati.LasciaPagina(tsOK);
            riga(out, tsOK, associati, dati.RigheAggiornate);
            // Pages from ts03 on are left one by one, and each row count is read before its page
            // is left. Only ts03 to ts23 get their selection set; later pages keep theirs.
            for (int p = ts03; p <= tsOtherState_NotValidate; ++p) {
                dataset::Table &griglia = dati.Griglia(TZupPagina(p));
                if (p <= ts23)
                    selezionaTutto(griglia, o.Seleziona);
                const int righe = griglia.recordCount();
                // A stop request is checked before each page is left, so a stop can end the run
                // between pages.
                TQxArresto::Controlla();
                dati.LasciaPagina(p);
                riga(out, p, righe, dati.RigheAggiornate);
            }
        }
        io.Console().Finish();
        return kFatto;
    } catch (const std::exception &e) {
        // Fine turns the exception into the exit value, with kErrore passed as the error exit.
        return io.Fine(e, kErrore);
    }
}

} // namespace TZupBatch
