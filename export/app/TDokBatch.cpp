/*
 * Runs Dok without windows, either as one export or check of a site's SIDI records, or as a
 * listing of the send history. `leggi` turns the command line into an `Opzioni` and checks it
 * before any database is opened or SIDI is called: options, folders and every file the run would
 * replace. `Esegui` then prepares the optional comparison archive, opens the connection and
 * installs the handlers of `registraRisposte`, which answer each dialog question from the options.
 * It resolves the year, site and session as the window would, and calls `TDokDriver::Esporta`. The
 * archive path goes to stdout and messages to stderr, and the function's return value is the exit
 * code.
 */
#include "TDokBatch.h"

#include "DokAiuto.h"

#include "DokSidiLogin.h"
#include "SidiConfig.h"
#include "TDokConfronto.h"
#include "TDokDomande.h"
#include "TDokDriver.h"
#include "TDokFineAnno.h"
#include "TDokLogScarti.h"
#include "TDokMappaReligione.h"
#include "TDokSedi.h"
#include "TDokStorico.h"
#include "TDokTipoScuola.h"
#include "TDokUtil.h"
#include "TdmDokDataSetsScrutini.h"
#include "TQxBatchInteraction.h"
#include "TQxArresto.h"
#include "TQxConsole.h"
#include "TQxParam.h"
#include "CredenzialiDatabase.h"
#include "TQxRigaComando.h"
#include "TQxSQLConnection.h"

#include <CartellaPrivata.h>
#include <FirebirdDatabase.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <exception>
#include <stdexcept>

namespace TDokBatch {

namespace {

// The short usage printed on stderr after any command-line error found by `leggi` or
// `eseguiStorico`, just before `kUso` is returned; the full help is `kDokAiuto`, returned by
// `TestoAiuto`.
const char kTestoUso[] =
    "Uso: Dok --batch --database PATH|host[/port]:path --user NAME --year 2016/2017\n"
    "           --kind 0|1 --site XXIC00000X --output DIR\n"
    "           [--site-id N] [--force-booking] [--school-type MEDIA]\n"
    "           [--on-rejected continue|cancel] [--log-dir DIR]\n"
    "           [--sidi-user NAME --sidi-password-file FILE] [--sidi-config FILE]\n"
    "           [--password-file FILE]\n"
    "       kind 2 (scrutini analitici) also: [--session ID] [--classes all|ID,ID,...]\n"
    "           [--religion-map FILE] (righe CHIAVE=VOTO, per esempio B - BUONO=Buono)\n"
    "       --check-only [--report FILE.json]: solo verifica, senza --output; nulla\n"
    "           scritto nel database, nessun file di flussi, nessuna richiesta a SIDI\n"
    "       [--compare-with ARCHIVIO|last]: dopo l'esportazione o la verifica, per ogni\n"
    "           file FILE<TAB>NUOVI<TAB>TOLTI<TAB>MODIFICATI rispetto all'archivio (last:\n"
    "           l'ultimo invio nello storico della sede, del tipo e dell'anno)\n"
    "       Dok --history --site XXIC00000X [--kind K] [--year 2016/2017]: lo storico degli invii\n"
    "Uscita: 0 archivio scritto, 2 esportazione conclusa senza archivio, 1 errore,\n"
    "64 riga di comando non valida, 130 o 143 interrotta da SIGINT o SIGTERM;\n"
    "verifica: 0 nessuno scarto e nessun avviso, 3 record scartati o avvisi.\n";

// Everything a run needs from the command line. `leggi` and `leggiScrutini` fill it and
// `preparaConfronto` adds the comparison fields. `registraRisposte` runs after both, so the copies
// its handlers capture by value hold the final values.
struct Opzioni
{
    // Values as given on the command line; `Sede` is trimmed and exactly 10 characters, and
    // `Cartella` may be empty only with `--check-only`.
    QString Database, Utente, Anno, Sede, Cartella, TipoScuola, CartellaLog, SidiUtente, SidiPasswordFile,
        SidiConfig, PasswordFile;
    // After a successful `leggi` this is 0 to 3; -1 only marks "not read yet".
    int Tipo = -1;
    int IdSede = -1; // -1: not given
    int IdSessione = -1; // kind 2; -1: the first session listed
    QList<int> Classi;   // kind 2; empty: all
    QHash<QString, QString> VotiReligione; // kind 2: key of a school grade -> SIDI grade
    // Set by `--force-booking`; in a check-only run it only prints a note, since a check asks SIDI
    // nothing.
    bool ForzaCodice = false;
    // True only for `--on-rejected continue`; cancel is the default. It is the answer given to the
    // rejected-records question.
    bool Continua = false;
    bool SoloVerifica = false; // --check-only
    QString Report;            // --report: the check's JSON report
    QString ConfrontaCon;      // --compare-with as given: an archive or "last"
    QString ArchivioPrecedente; // the archive it names, checked before the run
    // Removed by the cleanups in `Esegui` on a stop, an error or a normal end; empty when no copy
    // was made.
    QString CopiaDaTogliere;    // the private copy of it, when one was made
};

// Converts to the local 8-bit encoding and flushes at once, so lines written to stdout and stderr
// reach a pipe or file in the order the run produced them.
void scrivi(std::FILE *f, const QString &testo)
{
    const QByteArray b = testo.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

// The options of the scrutini export: the session, the classes and the answers
// of the religion dialog. An empty text when they are valid, else what is wrong.
QString leggiScrutini(const QCommandLineParser &p, Opzioni &o)
{
    // Kind-2 options with any other kind are refused rather than ignored, for example `--kind 0
    // --session 3`.
    const bool scrutini = o.Tipo == 2;
    for (const char *n : {"session", "classes", "religion-map"})
        if (p.isSet(QString::fromLatin1(n)) && !scrutini)
            return QStringLiteral("L'opzione --%1 vale solo per --kind 2").arg(QString::fromLatin1(n));
    bool ok = false;
    // The session id is only checked as a non-negative number here; `Esegui` later checks it
    // against the sessions of the site.
    if (p.isSet(QStringLiteral("session"))) {
        o.IdSessione = p.value(QStringLiteral("session")).toInt(&ok);
        if (!ok || o.IdSessione < 0)
            return QStringLiteral("Sessione non valida: %1").arg(p.value(QStringLiteral("session")));
    }
    // Without `--classes`, or with "all", `Classi` stays empty, which means every class. "3, 7"
    // gives {3, 7}. An empty item, as in "3,,7" or an empty value, fails `toInt` and is refused.
    const QString classi = p.value(QStringLiteral("classes")).trimmed();
    if (p.isSet(QStringLiteral("classes")) && classi != QLatin1String("all")) {
        for (const QString &c : classi.split(QLatin1Char(','))) {
            const int id = c.trimmed().toInt(&ok);
            if (!ok || id < 0)
                return QStringLiteral("Elenco di classi non valido: %1 (all, o id separati da virgole)").arg(classi);
            o.Classi << id;
        }
    }
    if (p.isSet(QStringLiteral("religion-map"))) {
        const QString nome = p.value(QStringLiteral("religion-map"));
        QFile f(nome);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("Impossibile leggere il file %1: %2").arg(nome, f.errorString());
        // `n` counts every physical line, blank and comment lines included, so the error messages
        // cite the line number as it is in the file.
        int n = 0;
        while (!f.atEnd()) {
            ++n;
            const QString riga = QString::fromUtf8(f.readLine()).trimmed();
            if (riga.isEmpty() || riga.startsWith(QLatin1Char('#')))
                continue;
            // -1 (no '=') and 0 (empty key, as in "=Buono") are both refused. Only the first '='
            // splits the line, so "B - BUONO=Buono" gives the key "B - BUONO" and the grade
            // "Buono".
            const qsizetype uguale = riga.indexOf(QLatin1Char('='));
            if (uguale <= 0)
                return QStringLiteral("%1, riga %2: attesa una riga CHIAVE=VOTO, trovato \"%3\"")
                    .arg(nome)
                    .arg(n)
                    .arg(riga);
            // Only what the dialog offers reaches the record file, spelt as it offers it.
            const QString voto = riga.mid(uguale + 1).trimmed();
            // The grade is matched ignoring case, but the stored value is the list's own entry, so
            // "buono" in the file is stored with the list's spelling.
            const QStringList &voti = TDokMappaReligione::VotiSidi();
            const auto offerto = std::find_if(voti.cbegin(), voti.cend(), [&voto](const QString &v) {
                return v.compare(voto, Qt::CaseInsensitive) == 0;
            });
            if (offerto == voti.cend())
                return QStringLiteral("%1, riga %2: voto di religione \"%3\" non previsto (ammessi: %4)")
                    .arg(nome)
                    .arg(n)
                    .arg(voto, voti.join(QStringLiteral(", ")));
            // A key repeated in the file is replaced, so its last line wins.
            o.VotiReligione.insert(riga.left(uguale).trimmed(), *offerto);
        }
    }
    return QString();
}

// Why Cartella cannot be made (or used): its nearest existing folder up the
// path must be a folder one can write in. Empty when it can.
QString CartellaCreabile(const QString &Cartella)
{
    // An option that was not given has nothing to check.
    if (Cartella.isEmpty())
        return QString();
    // Walks up the path until it reaches an existing entry, a dangling link or the root. For
    // /home/u/sidi/2017 where only /home/u exists, it stops at /home/u.
    QFileInfo info(QDir(Cartella).absolutePath());
    while (!info.exists() && !info.isSymLink() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    // The nearest existing entry may be a file, or a link that does not lead to a folder; a folder
    // cannot be made under either.
    if (!info.isDir())
        return QStringLiteral("Impossibile creare la cartella %1: %2 non è una cartella. Indicare un'altra "
                              "cartella.")
            .arg(Cartella, info.absoluteFilePath());
    // A folder that exists is used as it is (the step that writes into it
    // reports what fails); one to be made needs a parent that takes it.
    if (info.absoluteFilePath() != QDir(Cartella).absolutePath() && !info.isWritable())
        return QStringLiteral("Impossibile creare la cartella %1: permesso negato in %2. Indicare un'altra "
                              "cartella.")
            .arg(Cartella, info.absoluteFilePath());
    return QString();
}

// Reads the command line; an empty text when it is valid, else what is wrong.
QString leggi(const QStringList &arguments, Opzioni &o)
{
    // `ParseAsLongOptions` makes "-batch" read as "--batch" instead of as the letters b, a, t, c,
    // h.
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Registers an option that takes a value; flags are added with a plain `QCommandLineOption`.
    const auto valore = [&p](const char *nome) {
        QCommandLineOption opt(QString::fromLatin1(nome));
        opt.setValueName(QStringLiteral("valore"));
        p.addOption(opt);
    };
    // `--batch` is declared only so that the parser accepts it; its presence is what `Richiesto`
    // tests.
    p.addOption(QCommandLineOption(QStringLiteral("batch")));
    p.addOption(QCommandLineOption(QStringLiteral("force-booking")));
    p.addOption(QCommandLineOption(QStringLiteral("check-only")));
    for (const char *n : {"database", "user", "year", "kind", "site", "output", "site-id", "school-type",
                          "on-rejected", "log-dir", "sidi-user", "sidi-password-file", "sidi-config",
                          "password-file", "session", "classes", "religion-map", "report", "compare-with"})
        valore(n);
    // Fails on an unknown option or on an option missing its value, with Qt's own message.
    if (!p.parse(arguments))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("Argomento non previsto: %1").arg(p.positionalArguments().first());
    o.SoloVerifica = p.isSet(QStringLiteral("check-only"));
    // The six required options must be present with a value that is not only spaces; `--output` is
    // excused in a check-only run.
    for (const char *n : {"database", "user", "year", "kind", "site", "output"})
        if ((!o.SoloVerifica || qstrcmp(n, "output") != 0)
            && (!p.isSet(QString::fromLatin1(n)) || p.value(QString::fromLatin1(n)).trimmed().isEmpty()))
            return QStringLiteral("Manca l'opzione --%1").arg(QString::fromLatin1(n));
    if (p.isSet(QStringLiteral("report")) && !o.SoloVerifica)
        return QStringLiteral("L'opzione --report vale solo con --check-only");
    o.Report = p.value(QStringLiteral("report"));
    if (p.isSet(QStringLiteral("report")) && o.Report.trimmed().isEmpty())
        return QStringLiteral("Manca il file di --report");
    // The parser's `value` would quietly take the last of repeated options; refusing repeats keeps
    // the run from choosing one.
    for (const char *n : {"database", "user", "year", "kind", "site", "output", "site-id", "school-type",
                          "on-rejected", "log-dir", "sidi-user", "sidi-password-file", "sidi-config",
                          "password-file", "session", "classes", "religion-map", "report", "compare-with"})
        if (p.values(QString::fromLatin1(n)).size() > 1)
            return QStringLiteral("L'opzione --%1 è ripetuta").arg(QString::fromLatin1(n));

    o.Database = p.value(QStringLiteral("database"));
    o.Utente = p.value(QStringLiteral("user"));
    // The user name is passed to `credentialProblem` with an empty password; any text it returns
    // becomes the error.
    if (const QString lungo = schooldb::credentialProblem(o.Utente, QString()); !lungo.isEmpty())
        return lungo;
    o.Anno = p.value(QStringLiteral("year"));
    // Only the shape is checked here; `Esegui` later requires the exact text to be among the
    // database's years.
    static const QRegularExpression anno(QStringLiteral("^\\d{4}/\\d{4}$"));
    if (!anno.match(o.Anno).hasMatch())
        return QStringLiteral("Anno scolastico non valido: %1 (atteso, per esempio, 2016/2017)").arg(o.Anno);
    bool ok = false;
    // `toInt` fails on text such as "2a", and the range 0 to 3 covers the four export kinds of the
    // help.
    o.Tipo = p.value(QStringLiteral("kind")).toInt(&ok);
    if (!ok || o.Tipo < 0 || o.Tipo > 3)
        return QStringLiteral("Tipo di esportazione non valido: %1 (0, 1, 2 o 3)").arg(p.value(QStringLiteral("kind")));
    // The code is trimmed before its length is tested, so " RMIC81200X " passes as a 10-character
    // code.
    o.Sede = p.value(QStringLiteral("site")).trimmed();
    if (o.Sede.size() != 10)
        return QStringLiteral("Codice meccanografico non valido: %1 (10 caratteri)").arg(o.Sede);
    o.Cartella = p.value(QStringLiteral("output"));
    // Only non-negative numbers pass here; the site-choice handler checks the id against the sites
    // that share the code.
    if (p.isSet(QStringLiteral("site-id"))) {
        o.IdSede = p.value(QStringLiteral("site-id")).toInt(&ok);
        if (!ok || o.IdSede < 0)
            return QStringLiteral("Id sede non valido: %1").arg(p.value(QStringLiteral("site-id")));
    }
    o.ForzaCodice = p.isSet(QStringLiteral("force-booking"));
    if (p.isSet(QStringLiteral("school-type"))) {
        // Checked before the database is opened: an unknown type is never stored.
        o.TipoScuola = TDokTipoScuola::TipoNoto(p.value(QStringLiteral("school-type")));
        if (o.TipoScuola.isEmpty())
            return TDokTipoScuola::MessaggioTipoNonValido(p.value(QStringLiteral("school-type")));
        // Stored first and refused by the run after, it would stop every later run too.
        if (!TDokTipoScuola::TipiAmmessi(o.Tipo).contains(o.TipoScuola))
            return TDokTipoScuola::MessaggioTipoNonAmmesso(o.TipoScuola, o.Tipo);
    }
    if (p.isSet(QStringLiteral("on-rejected"))) {
        const QString r = p.value(QStringLiteral("on-rejected"));
        if (r != QLatin1String("continue") && r != QLatin1String("cancel"))
            return QStringLiteral("Valore non valido per --on-rejected: %1 (continue o cancel)").arg(r);
        o.Continua = r == QLatin1String("continue");
    }
    // The log folder is optional; when empty, no log or address file is written.
    o.CartellaLog = p.value(QStringLiteral("log-dir"));
    // Every output folder is checked before any is made (when the run gets
    // there): a run refused for one leaves nothing behind for the other.
    for (const QString &cartella : {o.Cartella, o.CartellaLog})
        if (const QString errore = CartellaCreabile(cartella); !errore.isEmpty())
            return errore;
    // Every file the run would replace by a name the options give is checked
    // now, before the database is opened or SIDI called: the database itself
    // (by any of its names), a link, a device, a folder or a FIFO is refused.
    if (!schooldb::isServerDatabase(o.Database))
        sidi::ProteggiFile(o.Database);
    // The files named by the options: the JSON report, the two log files in `--log-dir`, and, for
    // a kind-2 export, the scrutini file in `--output`. That file's name is built from the site
    // and the first four digits of the year, "2016" for 2016/2017.
    QStringList destinazioni;
    if (!o.Report.isEmpty())
        destinazioni << o.Report;
    if (!o.CartellaLog.isEmpty())
        destinazioni << QDir(o.CartellaLog).filePath(TDokLogScarti::NomeFile())
                     << QDir(o.CartellaLog).filePath(QString::fromLatin1(TDokDomande::kFileLogIndirizzi));
    if (o.Tipo == 2 && !o.SoloVerifica)
        destinazioni << QDir(o.Cartella).filePath(TdmDokDataSetsScrutini::NomeFileScrutini(
            o.Sede, TdmDokDataSetsScrutini::AnnoFileScrutini(o.Anno.left(4))));
    // The first refused destination ends the parse with its reason.
    for (const QString &file : std::as_const(destinazioni))
        if (const QString rifiuto = sidi::DestinazioneRifiutata(file); !rifiuto.isEmpty())
            return rifiuto;
    // Kept as given; `preparaConfronto` resolves "last" or a path only after parsing succeeds.
    o.ConfrontaCon = p.value(QStringLiteral("compare-with"));
    if (p.isSet(QStringLiteral("compare-with")) && o.ConfrontaCon.trimmed().isEmpty())
        return QStringLiteral("Manca l'archivio di --compare-with (un file o last)");
    o.SidiUtente = p.value(QStringLiteral("sidi-user"));
    o.SidiPasswordFile = p.value(QStringLiteral("sidi-password-file"));
    // A SIDI password file needs a user, while a user given alone is accepted here.
    if (!o.SidiPasswordFile.isEmpty() && o.SidiUtente.isEmpty())
        return QStringLiteral("--sidi-password-file richiede --sidi-user");
    o.SidiConfig = p.value(QStringLiteral("sidi-config"));
    o.PasswordFile = p.value(QStringLiteral("password-file"));
    // Called last because its checks depend on `Tipo`, which must already be read.
    return leggiScrutini(p, o);
}

// The sites of a code, one line each, as the options name them.
QString elencoSedi(const QList<TDokSede> &sedi)
{
    // Each site starts with a newline, so the list can be appended right after an error message's
    // last sentence.
    QString testo;
    for (const TDokSede &s : sedi)
        testo += QStringLiteral("\n  --site-id %1: %2, %3, %4").arg(s.IdSede).arg(s.Denominazione, s.Comune, s.Indirizzo);
    return testo;
}

// Installs, for each question name the export may ask, a handler that returns what the operator
// would choose in the dialog. A handler that cannot answer throws `std::runtime_error` with a
// message that names the option to use. The database and options are captured by value, and the
// console by reference to `io`'s own.
void registraRisposte(TQxBatchInteraction &io, const QSqlDatabase &db, const Opzioni &o)
{
    TQxProgressLine &console = io.Console();
    // The output folder is handed to the interaction before any question is asked.
    io.SetFolder(o.Cartella);
    io.SetHandler(QString::fromLatin1(DokSidiLogin::kQuestion),
                  DokSidiLogin::BatchAnswer(o.SidiUtente, o.SidiPasswordFile));

    // Site choice: a code with no site is an error. Without `--site-id` the handler picks none
    // itself and ends with the list of ids. An id not among the sites is refused. For sites 5 and
    // 6 with `--site-id 6` it answers 6.
    io.SetHandler(QString::fromLatin1(TDokDomande::kSceltaSede), [db, o](const QVariantMap &d) -> QVariant {
        const QString cod = d.value(QStringLiteral("CodMecc")).toString();
        const QList<TDokSede> sedi = TDokSedi::ElencoSedi(db, cod);
        if (sedi.isEmpty())
            throw std::runtime_error(QStringLiteral("Nessuna sede ha il codice meccanografico %1.").arg(cod).toStdString());
        if (o.IdSede < 0)
            throw std::runtime_error(QStringLiteral("Più sedi hanno il codice meccanografico %1: indicare quella "
                                                    "principale con --site-id.%2")
                                         .arg(cod, elencoSedi(sedi))
                                         .toStdString());
        if (std::none_of(sedi.cbegin(), sedi.cend(), [&o](const TDokSede &s) { return s.IdSede == o.IdSede; }))
            throw std::runtime_error(QStringLiteral("La sede %1 non ha il codice meccanografico %2.%3")
                                         .arg(o.IdSede)
                                         .arg(cod, elencoSedi(sedi))
                                         .toStdString());
        return o.IdSede;
    });

    // `--school-type` wins over the type the question proposes. The chosen type is saved in the
    // database through `TDokTipoScuola::Salva` before the answer is returned, and the answer map
    // carries Ok and the type as the dialog would.
    io.SetHandler(QString::fromLatin1(TDokDomande::kTipoScuola), [db, o, &console](const QVariantMap &d) -> QVariant {
        const QString tipo = o.TipoScuola.isEmpty() ? d.value(QStringLiteral("Tipo")).toString() : o.TipoScuola;
        if (tipo.trimmed().isEmpty())
            throw std::runtime_error("Selezionare il tipo scuola: nessun tipo registrato per la sede, "
                                     "indicarlo con --school-type (MATERNA, ELEMENTARE, MEDIA o SUPERIORE).");
        TDokTipoScuola::Salva(db, d.value(QStringLiteral("CodMecc")).toString(), tipo);
        console.Message(QStringLiteral("Tipo scuola: ") + tipo);
        return QVariantMap{{QStringLiteral("Ok"), true}, {QStringLiteral("Tipo"), tipo}};
    });

    // The address lines are shown and, with `--log-dir`, written to the file whose name `leggi`
    // has already checked.
    io.SetHandler(QString::fromLatin1(TDokDomande::kLogIndirizzi), [o, &console](const QVariantMap &d) -> QVariant {
        const QStringList righe = d.value(QStringLiteral("Righe")).toStringList();
        for (const QString &r : righe)
            console.Message(r);
        if (!o.CartellaLog.isEmpty())
            TDokUtil::ScriviRighe(QDir(o.CartellaLog).filePath(QString::fromLatin1(TDokDomande::kFileLogIndirizzi)),
                                  righe);
        return QVariant();
    });

    // Rejected records are shown and, with `--log-dir`, saved. The answer is `o.Continua`: true
    // goes on without them, false cancels the export.
    io.SetHandler(QString::fromLatin1(TDokDomande::kDatiNonImportati), [o, &console](const QVariantMap &d) -> QVariant {
        const QString messaggio = d.value(QStringLiteral("Messaggio")).toString();
        if (!messaggio.isEmpty())
            console.Message(MsgDlgTypeText(TMsgDlgType::mtWarning) + QStringLiteral(": ") + messaggio);
        TDokLogScarti log;
        log.ListaLog = d.value(QStringLiteral("Righe")).toStringList();
        for (const QString &r : log.ListaLog)
            console.Message(r);
        if (!o.CartellaLog.isEmpty()) {
            log.SalvaLog(o.CartellaLog);
            console.Message(QStringLiteral("TevoExport.log salvato in ") + o.CartellaLog);
        }
        console.Message(o.Continua ? QStringLiteral("Dati non importati: si continua senza i record scartati "
                                                    "(--on-rejected continue).")
                                   : QStringLiteral("Dati non importati: esportazione annullata (--on-rejected "
                                                    "cancel)."));
        return o.Continua;
    });

    // The check's lines and warnings are only shown; the question needs no decision.
    io.SetHandler(QString::fromLatin1(TDokDomande::kVerifica), [&console](const QVariantMap &d) -> QVariant {
        for (const QString &r : d.value(QStringLiteral("Righe")).toStringList())
            console.Message(r);
        const QStringList avvisi = d.value(QStringLiteral("Avvisi")).toStringList();
        if (!avvisi.isEmpty()) {
            console.Message(QStringLiteral("Avvisi"));
            for (const QString &a : avvisi)
                console.Message(a);
        }
        return QVariant();
    });

    // With no selectable class the answer is null, which the dialog could only mean as cancel.
    // Every `--classes` id must be in the list. The answer keeps the list's order, so a list 4, 7,
    // 9 with `--classes 9,4` answers "4, 9".
    io.SetHandler(QString::fromLatin1(TDokDomande::kSelezioneClassi), [db, o, &console](const QVariantMap &d) -> QVariant {
        const QList<TDokClasse> classi = TDokFineAnno::Classi(
            db, d.value(QStringLiteral("CodMecc")).toString(), d.value(QStringLiteral("AnnoScolastico")).toString(),
            d.value(QStringLiteral("TipoScuola")).toString(), d.value(QStringLiteral("Tipo")).toInt(),
            d.value(QStringLiteral("IdSessione")).toInt());
        if (classi.isEmpty()) {
            console.Message(QStringLiteral("Seleziona classi: nessuna classe da esportare per la sede e la sessione."));
            return QVariant(); // the dialog could only be cancelled
        }
        QString elenco;
        for (const TDokClasse &c : classi)
            elenco += QStringLiteral("\n  --classes %1: %2").arg(c.Id).arg(c.Testo());
        for (int id : o.Classi)
            if (std::none_of(classi.cbegin(), classi.cend(), [id](const TDokClasse &c) { return c.Id == id; }))
                throw std::runtime_error(
                    QStringLiteral("La classe %1 non è tra quelle selezionabili.%2").arg(id).arg(elenco).toStdString());
        // In list order, as the dialog returns them.
        QStringList scelte;
        for (const TDokClasse &c : classi)
            if (o.Classi.isEmpty() || o.Classi.contains(c.Id))
                scelte << QString::number(c.Id);
        console.Message(QStringLiteral("Classi: ") + scelte.join(QStringLiteral(", ")));
        return scelte.join(QStringLiteral(", "));
    });

    // A key present in `--religion-map` answers with its SIDI grade. A missing key answers null,
    // as a cancel, the first time; once `GiaAnnullato` is set it answers the "do not ask again"
    // action.
    io.SetHandler(QString::fromLatin1(TDokDomande::kVotoReligione), [o, &console](const QVariantMap &d) -> QVariant {
        const QString chiave = d.value(QStringLiteral("Chiave")).toString();
        const auto voto = o.VotiReligione.constFind(chiave);
        if (voto == o.VotiReligione.cend()) {
            // As the operator at the dialog: cancel once, then not asked again.
            if (d.value(QStringLiteral("GiaAnnullato")).toBool())
                return QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(TDokDomande::kVotoReligioneNonChiedere)}};
            console.Message(QStringLiteral("Voto religione: \"%1\" non è in --religion-map").arg(chiave));
            return QVariant(); // as the dialog's cancel
        }
        console.Message(QStringLiteral("Voto religione: %1 = %2").arg(chiave, voto.value()));
        return voto.value();
    });

    // The three labels are paired by position with the first three totals; any further totals are
    // not shown.
    io.SetHandler(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), [&console](const QVariantMap &d) -> QVariant {
        const QVariantList totali = d.value(QStringLiteral("Totali")).toList();
        const QStringList voci{QStringLiteral("Alunni esportati"), QStringLiteral("Alunni non esportati"),
                               QStringLiteral("Alunni non frequentanti")};
        for (int i = 0; i < voci.size() && i < totali.size(); ++i)
            console.Message(QStringLiteral("Riepilogo  %1: %2").arg(voci.at(i)).arg(totali.at(i).toInt()));
        for (const QVariant &v : d.value(QStringLiteral("Esiti")).toList()) {
            const QVariantMap r = v.toMap();
            console.Message(QStringLiteral("Riepilogo  Anno di corso %1  Esito %2 %3  Totale %4")
                                .arg(r.value(QStringLiteral("AnnoCorso")).toInt())
                                .arg(r.value(QStringLiteral("Codice")).toInt())
                                .arg(r.value(QStringLiteral("Esito")).toString())
                                .arg(r.value(QStringLiteral("Totale")).toInt()));
        }
        return QVariant();
    });

    // The year of course is the row index plus one. The field widths line the numbers up under the
    // header printed first.
    io.SetHandler(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), [&console](const QVariantMap &d) -> QVariant {
        console.Message(QStringLiteral("Riepilogo  Anno di corso  Frequentanti  Ritirati  Trasferiti  Esportati"));
        const QVariantList righe = d.value(QStringLiteral("Frequenze")).toList();
        for (int i = 0; i < righe.size(); ++i) {
            const QVariantMap r = righe.at(i).toMap();
            console.Message(QStringLiteral("           %1 %2 %3 %4 %5")
                                .arg(i + 1, 13)
                                .arg(r.value(QStringLiteral("Frequentanti")).toInt(), 13)
                                .arg(r.value(QStringLiteral("Ritirati")).toInt(), 9)
                                .arg(r.value(QStringLiteral("Trasferiti")).toInt(), 11)
                                .arg(r.value(QStringLiteral("Esportati")).toInt(), 10));
        }
        return QVariant();
    });
}

// The end of a check-only run: the summary on stdout, the log of the rejected
// records into --log-dir, the report; the exit code says what was found.
int concludiVerifica(const TDokVerifica &v, const Opzioni &o, TQxBatchInteraction &io, std::FILE *out,
                     const std::optional<TDokConfronto::Risultato> &Confronto)
{
    // A run ended by a rule writes no summary, log or report.
    if (!v.Conclusa)
        return kSenzaArchivio; // ended by a rule, which said why
    // The summary goes to stdout, followed by the comparison counts when there is a comparison.
    for (const QString &riga : v.RigheRiepilogo())
        scrivi(out, riga + QLatin1Char('\n'));
    if (Confronto)
        for (const QString &riga : TDokConfronto::RigheConteggi(*Confronto))
            scrivi(out, riga + QLatin1Char('\n'));
    // The rejected-records log is saved only when there are rejected records and `--log-dir` was
    // given.
    if (!v.ListaLog.isEmpty() && !o.CartellaLog.isEmpty()) {
        TDokLogScarti log;
        log.ListaLog = v.ListaLog;
        log.SalvaLog(o.CartellaLog);
        io.Console().Message(QStringLiteral("TevoExport.log salvato in ") + o.CartellaLog);
    }
    // With a comparison, the check's JSON is parsed back into an object and gets a "comparison"
    // member before it is written compactly. Without one, the check writes its own report.
    if (!o.Report.isEmpty() && Confronto) {
        QJsonObject report = QJsonDocument::fromJson(v.Json()).object();
        report.insert(QStringLiteral("comparison"), TDokConfronto::Json(*Confronto, o.ArchivioPrecedente));
        TDokUtil::ScriviFile(o.Report, QJsonDocument(report).toJson(QJsonDocument::Compact));
    } else if (!o.Report.isEmpty()) {
        v.SalvaReport(o.Report);
    }
    // Any rejected record or warning gives `kScartiOAvvisi`, even when there are no rejects.
    return v.ConScarti() || !v.Avvisi.isEmpty() ? kScartiOAvvisi : kVerificaPulita;
}

// The archive --compare-with names, read whole and checked before the run:
// a missing, damaged or foreign one, or one of another kind, ends it at once.
void preparaConfronto(Opzioni &o)
{
    // Called before the database is opened, so a bad archive ends the run before SIDI is
    // contacted.
    if (o.ConfrontaCon.isEmpty())
        return;
    if (o.ConfrontaCon == QLatin1String("last")) {
        // "last" means the newest archive in the history for this site, kind and year.
        o.ArchivioPrecedente = TDokStorico::Ultimo(o.Sede, o.Tipo, o.Anno);
        if (o.ArchivioPrecedente.isEmpty())
            throw std::runtime_error(QStringLiteral("Nessun invio precedente nello storico per la sede %1, "
                                                    "tipo %2, anno %3: nulla con cui confrontare.")
                                         .arg(o.Sede)
                                         .arg(o.Tipo)
                                         .arg(o.Anno)
                                         .toStdString());
    } else {
        // A given path is made absolute, so later steps do not depend on the current folder.
        o.ArchivioPrecedente = QFileInfo(o.ConfrontaCon).absoluteFilePath();
    }
    TDokConfronto::Controlla(o.ArchivioPrecedente, o.Tipo);
    // Only an export with "last" needs a copy; a check adds nothing to the history.
    if (o.ConfrontaCon == QLatin1String("last") && !o.SoloVerifica) {
        // The export adds its own archive to the history, which may remove the
        // oldest copy kept: the one compared with is read from a copy of the
        // user's own, gone when the run ends.
        QFile f(o.ArchivioPrecedente);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Impossibile leggere l'archivio %1: %2")
                                         .arg(QDir::toNativeSeparators(o.ArchivioPrecedente), f.errorString())
                                         .toStdString());
        // The process id in the name, as in confronto-4321-NAME, keeps two runs at once from
        // sharing one copy.
        const QString copia = TQxParam::TempDir() + QStringLiteral("confronto-%1-").arg(QCoreApplication::applicationPid())
                              + QFileInfo(o.ArchivioPrecedente).fileName();
        TDokUtil::ScriviFile(copia, f.readAll());
        o.ArchivioPrecedente = copia;
        o.CopiaDaTogliere = copia;
    }
}

// Dok --history --site CODE [--kind K] [--year Y]: one line per archive sent,
// newest first.
int eseguiStorico(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    // Separate parser for `--history`. `--batch` and `--history` are accepted as flags, `--site`
    // is required with 10 characters (absent gives length 0 and is refused), and `--kind` and
    // `--year` are optional filters.
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOption(QCommandLineOption(QStringLiteral("batch")));
    p.addOption(QCommandLineOption(QStringLiteral("history")));
    for (const char *n : {"site", "kind", "year"}) {
        QCommandLineOption opt(QString::fromLatin1(n));
        opt.setValueName(QStringLiteral("valore"));
        p.addOption(opt);
    }
    QString errore;
    // -1 asks for every kind when `--kind` is absent; an absent `--year` is passed as an empty
    // value.
    int tipo = -1;
    if (!p.parse(arguments))
        errore = p.errorText();
    else if (!p.positionalArguments().isEmpty())
        errore = QStringLiteral("Argomento non previsto: %1").arg(p.positionalArguments().first());
    else if (p.value(QStringLiteral("site")).trimmed().size() != 10)
        errore = QStringLiteral("Codice meccanografico non valido: %1 (10 caratteri)").arg(p.value(QStringLiteral("site")));
    if (errore.isEmpty() && p.isSet(QStringLiteral("kind"))) {
        bool ok = false;
        tipo = p.value(QStringLiteral("kind")).toInt(&ok);
        if (!ok || tipo < 0 || tipo > 3)
            errore = QStringLiteral("Tipo di esportazione non valido: %1 (0, 1, 2 o 3)").arg(p.value(QStringLiteral("kind")));
    }
    static const QRegularExpression anno(QStringLiteral("^\\d{4}/\\d{4}$"));
    if (errore.isEmpty() && p.isSet(QStringLiteral("year")) && !anno.match(p.value(QStringLiteral("year"))).hasMatch())
        errore = QStringLiteral("Anno scolastico non valido: %1 (atteso, per esempio, 2016/2017)").arg(p.value(QStringLiteral("year")));
    if (!errore.isEmpty()) {
        scrivi(err, errore + QLatin1Char('\n') + QString::fromUtf8(kTestoUso));
        return kUso;
    }
    try {
        // One tab-separated line per archive sent; an entry with no kept copy shows "-" in the
        // last field.
        for (const TDokStorico::Voce &v : TDokStorico::Elenco(p.value(QStringLiteral("site")).trimmed(), tipo,
                                                              p.value(QStringLiteral("year"))))
            scrivi(out, QStringList{v.Quando.toString(Qt::ISODate), QString::number(v.Tipo), v.AnnoScolastico,
                                    v.Sessione, v.CodPrenotazione, v.Archivio, v.Sha256, v.Conteggi, v.Utente,
                                    v.Versione, v.Copia.isEmpty() ? QStringLiteral("-")
                                                                  : QDir::toNativeSeparators(v.Copia)}
                                .join(QLatin1Char('\t'))
                            + QLatin1Char('\n'));
    } catch (const std::exception &e) {
        // A failure reading the history goes to stderr and gives `kErrore`, after any lines
        // already written.
        scrivi(err, QStringLiteral("Errore: %1\n").arg(QString::fromUtf8(e.what())));
        return kErrore;
    }
    return 0;
}

} // namespace

// True when the command line names `--batch` or `--history`, the two runs this namespace handles.
bool Richiesto(const QStringList &arguments)
{
    return TQxRigaComando::Nomina(arguments, QStringLiteral("batch"))
           || TQxRigaComando::Nomina(arguments, QStringLiteral("history"));
}

// The full help, the text of "Dok --help".
QString TestoAiuto()
{
    return QString::fromUtf8(kDokAiuto);
}

// `--history` is handled first, with its own options. Otherwise a command line refused by `leggi`
// prints the error and the usage, and returns `kUso` before anything is opened.
int Esegui(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    if (TQxRigaComando::Nomina(arguments, QStringLiteral("history")))
        return eseguiStorico(arguments, out, err);
    Opzioni o;
    const QString errore = leggi(arguments, o);
    if (!errore.isEmpty()) {
        scrivi(err, errore + QLatin1Char('\n') + QString::fromUtf8(kTestoUso));
        return kUso;
    }

    // The connection outlives the interaction, whose answers hold copies of it.
    TQxSQLConnection xqoMain;
    // Progress, messages and errors of the interaction go to `err`.
    TQxBatchInteraction io(err);
    try {
        // Inside the try block, so an unusable comparison archive ends the run through `io.Fine`
        // like any other error.
        preparaConfronto(o);
        // The private copy goes however the run ends: a stop, an error or the end.
        const auto togliCopia = [&o] {
            if (!o.CopiaDaTogliere.isEmpty())
                QFile::remove(o.CopiaDaTogliere);
        };
        // Two cleanups for the one copy: `Pulizia` covers a stop by signal, and the `unique_ptr`
        // deleter runs on every return or exception that leaves this block.
        const TQxArresto::Pulizia copiaAlloStop(togliCopia);
        const std::unique_ptr<void, std::function<void(void *)>> copiaAllaFine(&o, [&](void *) { togliCopia(); });
        // SIDI addresses: the given file, else the usual places.
        sidi::SidiConfig::setCurrent(sidi::SidiConfig::load(o.SidiConfig, TQxParam::GetMainDir()));

        // The expected database version is set before `Open`, which receives it with the
        // connection settings.
        xqoMain.DatabaseVersion = QString::fromLatin1(TDokDriver::kVersioneDatabase);
        // The options name the database and the user; the main directory's file
        // still says how long a write waits for a row another user holds.
        xqoMain.LoadSettings();
        xqoMain.Database = o.Database;
        xqoMain.UserName = o.Utente;
        // With `--password-file` the password is the file's first line; the second argument to
        // `SetLogin` tells the interaction whether a password was given or must be asked.
        TQxLoginData login;
        login.Database = o.Database;
        login.UserName = o.Utente;
        if (!o.PasswordFile.isEmpty())
            login.Password = TQxSecrets::ReadFirstLine(o.PasswordFile);
        io.SetLogin(login, !o.PasswordFile.isEmpty());
        // A failed attach has already reported its reason through `io`; a stop during it is turned
        // into the stop's own ending.
        if (!xqoMain.Open(io)) {
            TQxArresto::Controlla(); // a stop during the attach ends as a stop
            return kErrore; // the reason is already on stderr
        }

        TDokDriver driver(xqoMain.Connection(), io);
        // A count of zero or more updates the progress; `kNuovoStato` starts a new status line;
        // any other negative value is ignored.
        driver.Contesto.MostraStato = [&io](const QString &stato, int n) {
            if (n >= 0)
                io.Console().Progress(stato, n);
            else if (n == TDokContesto::kNuovoStato)
                io.Console().Status(stato);
        };
        // Registered after `Open`, because the handlers capture the connection it made.
        registraRisposte(io, xqoMain.Connection(), o);

        TDokDriver::Richiesta r;
        // The year is matched by its exact text; a year listed twice takes the id of its last
        // entry.
        for (const TQxEnumItem &a : driver.CaricaAnni())
            if (a.Text == o.Anno)
                r.IdAnno = a.Id;
        if (r.IdAnno < 0)
            throw std::runtime_error(
                QStringLiteral("L'anno scolastico %1 non è nell'elenco degli anni del database.").arg(o.Anno).toStdString());

        r.Tipo = o.Tipo;
        r.AnnoScolastico = o.Anno;
        r.ForzaCodice = o.ForzaCodice;
        int idSede = -1;
        // The first site entry whose text begins with the 10-character code is taken; its id is
        // what the session lookup needs.
        for (const TDokVoceSede &s : driver.CaricaSedi(o.Anno.left(4), o.Tipo))
            if (s.Testo.left(10) == o.Sede) {
                r.VoceSede = s.Testo;
                idSede = s.IdSede;
                break;
            }
        if (r.VoceSede.isEmpty())
            throw std::runtime_error(QStringLiteral("La sede %1 non è nell'elenco delle sedi dell'anno %2 per "
                                                    "questo tipo di esportazione.")
                                         .arg(o.Sede, o.Anno)
                                         .toStdString());
        // With no session for kind 2 the run shows the message and ends without an archive, as the
        // window would.
        if (o.Tipo == 2) {
            // The session box of the window: its first session unless --session says which.
            const QList<TDokSessione> sessioni = driver.CaricaSessioni(o.Anno, idSede);
            if (sessioni.isEmpty()) {
                TQxArresto::Controlla();
                io.ShowError(TDokFineAnno::MessaggioNessunaSessione());
                return kSenzaArchivio;
            }
            r.IdSessione = sessioni.first().Id;
            if (o.IdSessione >= 0) {
                QString elenco;
                for (const TDokSessione &s : sessioni)
                    elenco += QStringLiteral("\n  --session %1: %2").arg(s.Id).arg(s.Descrizione);
                if (std::none_of(sessioni.cbegin(), sessioni.cend(),
                                 [&o](const TDokSessione &s) { return s.Id == o.IdSessione; }))
                    throw std::runtime_error(QStringLiteral("La sessione %1 non è tra le sessioni della sede.%2")
                                                 .arg(o.IdSessione)
                                                 .arg(elenco)
                                                 .toStdString());
                r.IdSessione = o.IdSessione;
            }
        }
        // A check writes no archive: its --output, if any, is left alone. The
        // archive and the log hold pupils' data: every folder made for them is
        // the user's alone; a folder that was there keeps its mode.
        for (const QString &cartella : {o.SoloVerifica ? QString() : o.Cartella, o.CartellaLog}) {
            if (QString errore; !cartella.isEmpty() && !sidi::CreaCartella(cartella, &errore))
                throw std::runtime_error(errore.toStdString());
        }

        // The check stores nothing: the school type is passed only in the request. The comparison
        // is made only when the check concluded, against the run's files under the label
        // "verifica".
        if (o.SoloVerifica) {
            r.SoloVerifica = true;
            r.TipoScuolaVerifica = o.TipoScuola; // for this run only, never stored
            if (o.ForzaCodice)
                io.Console().Message(QStringLiteral("--force-booking: la verifica non chiede il codice prenotazione "
                                                    "a SIDI."));
            driver.Esporta(r);
            io.Console().Finish();
            std::optional<TDokConfronto::Risultato> confronto;
            if (!o.ArchivioPrecedente.isEmpty() && driver.Verifica.Conclusa)
                confronto = TDokConfronto::Confronta(o.ArchivioPrecedente, o.Tipo, driver.FileDellaCorsa(),
                                                     QStringLiteral("verifica"));
            return concludiVerifica(driver.Verifica, o, io, out, confronto);
        }

        // An empty path means no archive, either by a rule, by a cancel or by a stop.
        const QString archivio = driver.Esporta(r);
        io.Console().Finish();
        if (archivio.isEmpty()) {
            TQxArresto::Controlla(); // a run ended by the stop is the stop's
            return kSenzaArchivio;
        }
        // The archive path is written to stdout first, then any comparison counts against the
        // previous archive.
        scrivi(out, QDir::toNativeSeparators(archivio) + QLatin1Char('\n'));
        if (!o.ArchivioPrecedente.isEmpty())
            for (const QString &riga :
                 TDokConfronto::RigheConteggi(TDokConfronto::Confronta(o.ArchivioPrecedente, archivio)))
                scrivi(out, riga + QLatin1Char('\n'));
        return kArchivioScritto;
    } catch (const std::exception &e) {
        // The exception is passed to `io.Fine` with `kErrore`, and its result is the exit code.
        return io.Fine(e, kErrore);
    }
}

} // namespace TDokBatch
