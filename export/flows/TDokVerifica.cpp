/*
 * Gathers the outcome of a check-only run, turns it into operator lines and a JSON report, and
 * works out the warnings about the pupils' data. AlunniSede reads one entry per pupil from the
 * main situations of the school year at one site, in class order. CalcolaAvvisi walks that list
 * once. For each pupil it checks the tax code's shape, check character and agreement with birth
 * date and sex, the age against the year of course, and a tax code shared with other pupils, in
 * that order. Json and SalvaReport serialize only what the run put into Record, Scartati and
 * Avvisi.
 */
#include "TDokVerifica.h"

#include "TDokCodiceFiscale.h"
#include "TDokContesto.h"
#include "TDokFlusso.h"
#include "TDokSql.h"
#include "TDokUtil.h"
#include "TDokValore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Keeps the main situation (ISITORDINE = 1) of the year bound to :SANSANNODESC at the site bound
// to :COD_MEC, and drops classes with LCLSSERALE set. AlunniSede reads the columns by position, 0
// to 10, so moving or adding a selected column shifts every q.value(n) there. ICLSORDINE is
// selected but never read; it is what the rows are ordered by.
const QString kSqlAlunni = QStringLiteral(
    "SELECT DISTINCT ana.IANAID, sit.ISITID, ana.SANACOGNOME, ana.SANANOME, ana.SANACODFISCALE, "
    "COALESCE(ana.LANACODFISFITT, 0) AS FITTIZIO, ana.DANANASCITA, sex.SSEXSDESC, "
    "COALESCE(cls.SCLSSDESC, cls.SCLSDESC) AS CLASSE, cls.IACSANNOCORSO, UPPER(sind.SDOKINDCLASS) AS ORDINE, "
    "cls.ICLSORDINE "
    "FROM TSIT_SITUAZIONI sit "
    "INNER JOIN TANA_ANAGRAFICHE ana ON ana.IANAID = sit.IANAID "
    "LEFT JOIN TSEX_SESSO sex ON sex.ISEXID = ana.ISEXID "
    "INNER JOIN VANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = sit.DSTART "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TPST_PIANISTUDIO pst ON pst.IPSTID = cp.IPSTID "
    "LEFT JOIN TIND_INDIRIZZO ind ON ind.IINDID = pst.IINDID "
    "LEFT JOIN TDOKIND_INDIRIZZI sind ON sind.IDOKINDID = ind.IINDID_P "
    "INNER JOIN VCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN TCLS_CLASSI c ON c.ICLSID = cls.ICLSID "
    "INNER JOIN VSED_SEDI sed ON sed.IDWGSEDID = cls.IDWGSEDID "
    "WHERE ans.SANSANNODESC = :SANSANNODESC AND sed.SSEDMECCOD = :COD_MEC AND sit.ISITORDINE = 1 "
    "AND COALESCE(c.LCLSSERALE, 0) = 0 /*FLT_CLS*/ "
    "ORDER BY cls.ICLSORDINE, ana.SANACOGNOME, ana.SANANOME, ana.IANAID");

// Every text column goes through here, so blanks stored around a value never reach comparisons,
// keys or messages.
QString testo(const QVariant &v)
{
    return TDokValore::Testo(v).trimmed();
}

// The usual age of year of course 1 in a school type; -1 for a type without one.
int etaPrimoAnno(const QString &TipoScuola)
{
    if (TipoScuola == QLatin1String("EE"))
        return 6;
    if (TipoScuola == QLatin1String("MM"))
        return 11;
    if (TipoScuola == QLatin1String("SS"))
        return 14;
    return -1;
}

} // namespace

// True when any file counted a rejected record, or when Scartati lists one even though every
// file's count is zero.
bool TDokVerifica::ConScarti() const
{
    for (const TDokRiepilogoFile &f : Record)
        if (f.Scartati > 0)
            return true;
    return !Scartati.isEmpty();
}

// Lines follow Record's order; the numbers are unpadded, so the columns align only by tab stops.
QStringList TDokVerifica::RigheRiepilogo() const
{
    QStringList righe;
    for (const TDokRiepilogoFile &f : Record)
        righe << QStringLiteral("%1\t%2\t%3\t%4").arg(f.File).arg(f.Costruiti).arg(f.Accettati).arg(f.Scartati);
    return righe;
}

QStringList TDokVerifica::RigheAvvisi() const
{
    QStringList righe;
    for (const TDokAvviso &a : Avvisi)
        righe << QStringLiteral("- %1 (classe %2): %3").arg(a.Alunno, a.Classe, a.Messaggio);
    return righe;
}

// Each rejected entry keeps its messages as a JSON array of strings. Conclusa and ListaLog are not
// written. The document is indented, not compact.
QByteArray TDokVerifica::Json() const
{
    QJsonArray record;
    for (const TDokRiepilogoFile &f : Record)
        record.append(QJsonObject{{QStringLiteral("file"), f.File},
                                  {QStringLiteral("built"), f.Costruiti},
                                  {QStringLiteral("accepted"), f.Accettati},
                                  {QStringLiteral("rejected"), f.Scartati}});
    QJsonArray scartati;
    for (const TDokScartoVerifica &s : Scartati)
        scartati.append(QJsonObject{{QStringLiteral("file"), s.File},
                                    {QStringLiteral("pupil"), s.Alunno},
                                    {QStringLiteral("class"), s.Classe},
                                    {QStringLiteral("messages"), QJsonArray::fromStringList(s.Messaggi)}});
    QJsonArray avvisi;
    for (const TDokAvviso &a : Avvisi)
        avvisi.append(QJsonObject{{QStringLiteral("pupil"), a.Alunno},
                                  {QStringLiteral("class"), a.Classe},
                                  {QStringLiteral("code"), a.Codice},
                                  {QStringLiteral("message"), a.Messaggio}});
    return QJsonDocument(QJsonObject{{QStringLiteral("kind"), Tipo},
                                     {QStringLiteral("site"), Sede},
                                     {QStringLiteral("records"), record},
                                     {QStringLiteral("rejected"), scartati},
                                     {QStringLiteral("warnings"), avvisi}})
        .toJson(QJsonDocument::Indented);
}

void TDokVerifica::SalvaReport(const QString &File) const
{
    // Pupils' data: written as the record files are, the owner's only.
    TDokUtil::ScriviFile(File, Json());
}

// Binds the context's school year and the given site code, then builds one TDokAlunnoVerifica per
// distinct IANAID, in the query's class, surname and name order.
QList<TDokAlunnoVerifica> TDokVerifica::AlunniSede(TDokContesto &Ctx, const QString &CodMecc)
{
    QSqlQuery q;
    Ctx.PreparaQuery(q, kSqlAlunni);
    TDokSql::Esegui(q, Ctx.Db,
                    {{QStringLiteral(":SANSANNODESC"), Ctx.AnnoScolastico}, {QStringLiteral(":COD_MEC"), CodMecc}});
    QList<TDokAlunnoVerifica> alunni;
    // DISTINCT still returns one row per differing situation or class, so only a pupil's first row
    // in that order is kept.
    QHash<int, bool> visti;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (visti.contains(id))
            continue; // two main situations of one pupil: one pupil to check
        visti.insert(id, true);
        TDokAlunnoVerifica a;
        a.IdAlunno = id;
        a.IdSituazione = q.value(1).toInt();
        // The trim removes the joining blank when a part is empty: surname "X" with an empty name
        // gives "X", not "X ".
        a.Alunno = (testo(q.value(2)) + QLatin1Char(' ') + testo(q.value(3))).trimmed();
        a.CodiceFiscale = testo(q.value(4));
        // The query already turns a null flag into 0, so an unset flag reads as a real tax code.
        a.Fittizio = q.value(5).toInt() != 0;
        // A null date reads as an invalid QDate, and CalcolaAvvisi then skips the age check for
        // that pupil.
        a.Nascita = q.value(6).toDate();
        a.Sesso = testo(q.value(7));
        a.Classe = testo(q.value(8));
        a.AnnoCorso = TDokValore::InteroOZero(q.value(9)).toInt();
        a.Ordine = testo(q.value(10));
        alunni.append(a);
    }
    TDokFlusso::ControllaLettura(Ctx, q);
    return alunni;
}

QList<TDokAvviso> TDokVerifica::CalcolaAvvisi(const QList<TDokAlunnoVerifica> &Alunni, int AnnoInizio,
                                              const QString &TipoScuola)
{
    // The pupils of each tax code, for the duplicates.
    QHash<QString, QList<int>> perCodice;
    // Codes are grouped upper-cased, so one written in lower case still matches its upper-case
    // twin. Empty codes are never grouped.
    for (int i = 0; i < Alunni.size(); ++i)
        if (!Alunni.at(i).CodiceFiscale.isEmpty())
            perCodice[Alunni.at(i).CodiceFiscale.toUpper()].append(i);

    QList<TDokAvviso> avvisi;
    for (int i = 0; i < Alunni.size(); ++i) {
        const TDokAlunnoVerifica &a = Alunni.at(i);
        // Fills in the current pupil's name and class, so each check only supplies its code and
        // message.
        const auto avviso = [&](const char *codice, const QString &messaggio) {
            avvisi.append({a.Alunno, a.Classe, QString::fromLatin1(codice), messaggio});
        };
        // An empty code is the export's own check; a made-up one follows no rule.
        if (!a.CodiceFiscale.isEmpty() && !a.Fittizio) {
            // Each of the three outcomes gives at most one warning. The Forma and Controllo
            // outcomes end the pupil's tax-code checks, so a malformed code is never also compared
            // with the birth data.
            switch (TDokCodiceFiscale::Controlla(a.CodiceFiscale)) {
            case TDokCodiceFiscale::Esito::Forma:
                // An 11-digit number gets its own message; any other malformed code gets the
                // generic one.
                if (TDokCodiceFiscale::NumeroUndiciCifre(a.CodiceFiscale))
                    avviso("CF_FORMA", QStringLiteral("Codice fiscale non valido: %1 è un numero di 11 cifre, non il "
                                                      "codice di 16 caratteri di una persona")
                                           .arg(a.CodiceFiscale));
                else
                    avviso("CF_FORMA", QStringLiteral("Codice fiscale non valido: lettere e cifre fuori posto (%1)")
                                           .arg(a.CodiceFiscale));
                break;
            case TDokCodiceFiscale::Esito::Controllo:
                avviso("CF_CONTROLLO", QStringLiteral("Codice fiscale non valido: carattere di controllo errato"));
                break;
            case TDokCodiceFiscale::Esito::Valido: {
                // Discordanze returns the disagreeing parts as text. An empty result means code,
                // date and sex agree.
                const QString diversi = TDokCodiceFiscale::Discordanze(a.CodiceFiscale, a.Nascita, a.Sesso);
                if (!diversi.isEmpty())
                    avviso("CF_DATI", QStringLiteral("Codice fiscale non coerente con i dati dell'alunno (%1): "
                                                     "nato il %2, sesso %3")
                                          .arg(diversi, a.Nascita.toString(QStringLiteral("dd/MM/yyyy")),
                                               a.Sesso.isEmpty() ? QStringLiteral("non indicato") : a.Sesso));
                break;
            }
            }
        }
        // The class's own order is used only for "AA", "EE" and "MM". Any other value, including
        // empty, falls back to the site's TipoScuola. "AA" gives -1 from etaPrimoAnno, so such a
        // class gets no age check even in a primary site.
        const bool ordineDellaClasse = a.Ordine == QLatin1String("AA") || a.Ordine == QLatin1String("EE")
                                       || a.Ordine == QLatin1String("MM");
        // An empty TipoScuola skips the age check for every pupil, even one whose class says "EE"
        // or "MM".
        const int primoAnno =
            TipoScuola.isEmpty() ? -1 : etaPrimoAnno(ordineDellaClasse ? a.Ordine : TipoScuola);
        if (primoAnno > 0 && a.AnnoCorso > 0 && a.Nascita.isValid()) {
            // This is the age reached in the calendar year the school year starts.
            const int eta = AnnoInizio - a.Nascita.year();
            // For example, in "EE" year of course 3 the usual age is 6 - 1 + 3 = 8.
            const int usuale = primoAnno - 1 + a.AnnoCorso;
            // Ages from usuale - 1 to usuale + 2 pass. With usuale 8 that is 7 to 10, so a pupil
            // aged 11 gets a warning.
            if (eta > usuale + 2 || eta < usuale - 1)
                avviso("ETA", QStringLiteral("Anno di nascita %1 lontano dall'anno di corso %2: %3 anni, età usuale "
                                             "%4")
                                  .arg(a.Nascita.year())
                                  .arg(a.AnnoCorso)
                                  .arg(eta)
                                  .arg(usuale));
        }
        // Both pupils sharing a code get a warning, each naming the other; three sharing one code
        // give three warnings. Codes marked as made-up are included here.
        if (!a.CodiceFiscale.isEmpty()) {
            const QList<int> stessi = perCodice.value(a.CodiceFiscale.toUpper());
            QStringList altri;
            for (int j : stessi)
                if (j != i)
                    altri << QStringLiteral("%1 (classe %2)").arg(Alunni.at(j).Alunno, Alunni.at(j).Classe);
            if (!altri.isEmpty())
                avviso("CF_DOPPIO", QStringLiteral("Codice fiscale %1 presente anche per %2")
                                        .arg(a.CodiceFiscale, altri.join(QStringLiteral(", "))));
        }
    }
    return avvisi;
}
