/*
 * Checks run on a site and year before an export; each stops the run by throwing
 * std::runtime_error with a message for the operator. ControllaFaseA reads a flag from the site's
 * booking-code rows for the start year. ControllaSezioni rejects classes that share a section, and
 * ControllaIndirizzi rejects local study addresses that share one SIDI address, listing them to
 * the operator before it throws. ConfermaTipoScuola gets the school type by asking the operator
 * or, in a check-only run, from the given or stored type. It runs the address check where needed
 * and leaves the type in the context.
 */
#include "TDokControlli.h"

#include "TDokContesto.h"
#include "TDokDomande.h"
#include "TDokSql.h"
#include "TDokTipoScuola.h"
#include "TDokUtil.h"
#include "TQxInteraction.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace {

[[noreturn]] void errore(const QString &testo)
{
    // The text travels as UTF-8 bytes in what(), so a handler reading it with QString::fromUtf8
    // gets the accented letters back.
    throw std::runtime_error(testo.toUtf8().toStdString());
}

// The year and site of both checks; a year label outside the list has no id.
TDokSql::Valori annoESede(const TDokContesto &Ctx, const QString &CodMecc)
{
    // Without this, :IANSID = -1 would match no year, both checks would find no rows and would
    // pass without a word.
    if (Ctx.IdAnno == -1)
        errore(QStringLiteral("L'anno scolastico \"%1\" non è nell'elenco degli anni scolastici.")
                   .arg(Ctx.AnnoScolastico));
    return {{QStringLiteral(":IANSID"), Ctx.IdAnno}, {QStringLiteral(":MECC_COD"), CodMecc}};
}

// The study plans with pupils at the site in the year, with their local study
// address ind; the address checks all read them.
const QString kPianiInUso = QStringLiteral(
    "from tcls_classi cls INNER JOIN TANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = cls.DSTART INNER JOIN TDWGSED "
    "dwgsed ON dwgsed.IDWGSEDID = cls.IDWGSEDID INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = dwgsed.ISEDID "
    "INNER JOIN tclspst clspst ON CLS.iclsid = clspst.iclsid INNER JOIN tpst_pianistudio pst ON pst.ipstid = "
    "clspst.ipstid INNER JOIN tind_indirizzo ind ON ind.iindid = pst.iindid INNER JOIN tsit_situazioni sit ON "
    "sit.iclspstid = clspst.iclspstid ");
// The WHERE of every query built on kPianiInUso; those queries must bind :IANSID and :MECC_COD,
// which annoESede supplies.
const QString kCondizioniPiani = QStringLiteral("where ans.IANSID = :IANSID AND sinfo.SSEDINFCODMECC = :MECC_COD");

} // namespace

bool TDokControlli::ControllaFaseA(TDokContesto &Ctx, const QString &CodMecc)
{
    // Only the smallest flag among the site's rows for the start year counts, nulls read as 0, and
    // the year is the label's first four characters as a number (e.g. "2016/2017" gives 2016). The
    // result is false when that flag is 0 or when there is no row.
    QSqlQuery q = TDokSql::Esegui(
        Ctx.Db,
        QStringLiteral("select first 1 COALESCE(SCOD.iscodconfravvioas,0) as iscodconfravvioas from TCODIND_CODMECC "
                       "scod where scod.CODSCUOLADEBOLE = :CODSCUOLADEBOLE AND SCOD.ICODANSVALORE = :ICODANSVALORE "
                       "order by iscodconfravvioas"),
        {{QStringLiteral(":CODSCUOLADEBOLE"), CodMecc},
         {QStringLiteral(":ICODANSVALORE"), Ctx.AnnoInizio().toInt()}});
    return q.next() && q.value(0).toInt() != 0;
}

void TDokControlli::ControllaSezioni(TDokContesto &Ctx, const QString &CodMecc)
{
    // ImpostaStato throws when a stop was requested, so the check can end before any query runs.
    Ctx.ImpostaStato(QStringLiteral("CONTROLLO SEZIONI"));
    const TDokSql::Valori valori = annoESede(Ctx, CodMecc);
    // The year of course by description first, then by number: "1" and "I" are
    // the same year to SIDI.
    for (const QString &anno : {QStringLiteral("cls.SACSSDESC"), QStringLiteral("cls.IACSANNOCORSO")}) {
        // Groups the year's classes at the site that have at least one situation by group, site,
        // year of course and section. Any group with more than one class means two classes share a
        // section, and one such row stops the run; the second pass repeats this with the year as a
        // number.
        const QString sql =
            QStringLiteral(
                "SELECT cls.IDWGID, cls.IDWGSEDID, %1, cls.SSEZSDESC, COUNT(*) FROM VCLS_CLASSI cls INNER JOIN "
                "TANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = cls.DSTART_CLS INNER JOIN TDWGSED dwgsed ON "
                "dwgsed.IDWGSEDID = cls.IDWGSEDID INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = dwgsed.ISEDID "
                "WHERE ans.IANSID = :IANSID AND cls.DSTART_CLS = ans.DANSVELTAINIZIO AND cls.ICLSID IN (SELECT "
                "cp.ICLSID FROM TCLSPST cp INNER JOIN TSIT_SITUAZIONI sit ON cp.ICLSPSTID = sit.ICLSPSTID WHERE "
                "cp.ICLSID = cls.ICLSID) AND sinfo.SSEDINFCODMECC = :MECC_COD GROUP BY cls.IDWGID, cls.IDWGSEDID, "
                "%1, cls.SSEZSDESC HAVING COUNT(*) > 1")
                .arg(anno);
        if (TDokSql::Esegui(Ctx.Db, sql, valori).next())
            errore(QStringLiteral("Ci sono classi con sezioni non univoche nella stessa sede: \r\nControllare "
                                  "eventuali anomalie in Alunni - Classi e materie - Classi"));
    }
}

void TDokControlli::ControllaIndirizzi(TDokContesto &Ctx, const QString &CodMecc)
{
    Ctx.ImpostaStato(QStringLiteral("CONTROLLO INDIRIZZI DI STUDIO"));
    const TDokSql::Valori valori = annoESede(Ctx, CodMecc);
    // Finds SIDI addresses (iindid_p) that more than one local address in use at the site and year
    // points to. Both sub-selects keep only addresses reached through study plans with situations,
    // and the grouping counts local addresses per SIDI address. No row ends the check here.
    QSqlQuery doppi = TDokSql::Esegui(
        Ctx.Db,
        QStringLiteral("Select ind1.iindid_p from tind_indirizzo ind1 where ind1.iindid_p in (select ind.iindid_p ") +
            kPianiInUso + kCondizioniPiani +
            QStringLiteral(") and ind1.iindid_p is not null and ind1.iindid in (select ind.iindid ") + kPianiInUso +
            kCondizioniPiani + QStringLiteral(") group by ind1.iindid_p having count (*) > 1"),
        valori);
    if (!doppi.next())
        return;

    // The report collects every duplicated SIDI address before the operator sees it, so one
    // message lists them all.
    QStringList righe{QStringLiteral("ERRORE BLOCCANTE!"), QString(),
                      QStringLiteral("Sono presenti più indirizzi con lo stesso codice Sidi associati ai piani di "
                                     "studio:")};
    do {
        // A copy, so the base values stay without :indsidi for the next address.
        TDokSql::Valori perIndirizzo = valori;
        perIndirizzo.append({QStringLiteral(":indsidi"), doppi.value(0).toInt()});
        QSqlQuery indirizzi = TDokSql::Esegui(
            Ctx.Db,
            QStringLiteral("select distinct sind.sdokindcodmin ||' - ' || sind.sdokinddesc as sididesc, "
                           "ind.sindldesc ") +
                kPianiInUso +
                QStringLiteral("INNER JOIN TDOKIND_INDIRIZZI sind ON sind.IDOKINDID = ind.iindid_p ") +
                kCondizioniPiani + QStringLiteral(" and ind.iindid_p = :indsidi"),
            perIndirizzo);
        righe << QString();
        bool prima = true;
        QStringList locali;
        while (indirizzi.next()) {
            // The SIDI description repeats on every row of the distinct select, so it is written
            // once, before the local addresses gathered in locali.
            if (prima)
                righe << QStringLiteral("- indirizzo SIDI : ") + TDokUtil::SenzaControlli(indirizzi.value(0).toString());
            prima = false;
            locali << QStringLiteral("      ") + TDokUtil::SenzaControlli(indirizzi.value(1).toString());
        }
        righe << QStringLiteral("  elenco indirizzi della scuola :") << locali;

        QSqlQuery piani = TDokSql::Esegui(Ctx.Db,
                                          QStringLiteral("SELECT distinct pst.spstldesc ") + kPianiInUso +
                                              kCondizioniPiani + QStringLiteral(" and ind.iindid_p = :indsidi"),
                                          perIndirizzo);
        righe << QStringLiteral("  elenco piani di studio :");
        while (piani.next())
            righe << QStringLiteral("      ") + TDokUtil::SenzaControlli(piani.value(0).toString());
    } while (doppi.next());

    // The answer is not read: the dialog only shows the lines, and the error below stops the run
    // whatever the operator does.
    Ctx.Interazione.Ask(QString::fromLatin1(TDokDomande::kLogIndirizzi), {{QStringLiteral("Righe"), righe}});
    errore(QStringLiteral("Correggere i piani di studio elencati in precedenza per proseguire!"));
}

bool TDokControlli::ConfermaTipoScuola(TDokContesto &Ctx, const QString &VoceSede)
{
    // Cleared first, so an exception below leaves no type from an earlier call in the context.
    Ctx.TipoScuolaScelto.clear();
    // The site code is taken as the first 10 characters of the site entry.
    const QString codMecc = VoceSede.left(10);
    const QString registrato = TDokTipoScuola::DescrizioneRegistrata(Ctx.Db, codMecc);
    // A check stores no answer, so it asks nothing: the given type or the stored one.
    const QString tipoVerifica = Ctx.TipoScuolaVerifica.isEmpty() ? registrato : Ctx.TipoScuolaVerifica;
    if (Ctx.SoloVerifica && tipoVerifica.trimmed().isEmpty())
        errore(QStringLiteral("Nessun tipo scuola registrato per la sede %1: confermarlo con un'esportazione, o "
                              "indicarlo con --school-type (MATERNA, ELEMENTARE, MEDIA o SUPERIORE).")
                   .arg(codMecc));
    // In a check-only run the reply is built here as an accepted dialog carrying the check type,
    // so the code below treats both cases alike.
    const QVariantMap risposta =
        Ctx.SoloVerifica
            ? QVariantMap{{QStringLiteral("Ok"), true}, {QStringLiteral("Tipo"), tipoVerifica}}
            : Ctx.Interazione
            .Ask(QString::fromLatin1(TDokDomande::kTipoScuola),
                 {{QStringLiteral("CodMecc"), codMecc},
                  {QStringLiteral("Messaggio"), QStringLiteral("L'istituto selezionato: \r\n") + VoceSede +
                                                    QStringLiteral("\r\n")},
                  {QStringLiteral("Tipo"), registrato},
                  {QStringLiteral("Tipi"), TDokTipoScuola::TipiAmmessi(Ctx.TipoExport)}})
            .toMap();
    const bool ok = risposta.value(QStringLiteral("Ok")).toBool();
    const QString tipo = risposta.value(QStringLiteral("Tipo"), registrato).toString();
    // The study addresses matter to SIDI from the lower secondary school up, and
    // a cancelled dialog does not spare the check.
    const QString maiuscolo = tipo.toUpper();
    // Runs only for the start-of-year kind (0) without the SIDI-address-as-id option, and for
    // every type except MATERNA and ELEMENTARE, an empty one included. Because it comes before ok
    // is returned, its error is thrown even when the operator cancelled.
    if (Ctx.TipoExport == 0 && !Ctx.UsaIdSidiInd && maiuscolo != QLatin1String("MATERNA") &&
        maiuscolo != QLatin1String("ELEMENTARE"))
        ControllaIndirizzi(Ctx, codMecc);
    // Stored upper case and trimmed, the form the flows compare with MATERNA and ELEMENTARE.
    Ctx.TipoScuolaScelto = maiuscolo.trimmed();
    return ok;
}
