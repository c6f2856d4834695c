/*
 * Reads from the database, for the year-end exports, the sessions of a site and year and the
 * classes the class selection offers. Each method runs one prepared statement through
 * TDokSql::Esegui, which throws on a failed prepare or execution, and copies each row, in the
 * statement's order, into a small struct, reading text columns through TDokValore::Testo. Classi
 * fills the %1 slot of its query with one of two filters, or with nothing, chosen by export kind
 * and school type. Only the lower-secondary filter brings a value of its own to bind, the session
 * id.
 */
#include "TDokFineAnno.h"

#include "TDokSql.h"
#include "TDokValore.h"

namespace {

// Sessions of the year description and site id whose IFTSID is 3, 5 or 7 and whose ISFIID is 2 or
// 3.
const QString kSqlSessioni = QStringLiteral(
    "SELECT asd.IANSSESDWGID, ses.SSESDESC FROM TANSSESDWG asd "
    "INNER JOIN TSES_SESSIONE ses ON ses.ISESID = asd.ISESID "
    "INNER JOIN VANS_ANNISCOLAST ans ON ans.IANSID = asd.IANSID "
    "INNER JOIN VSED_SEDI sed ON sed.IDWGID = asd.IDWGID "
    "WHERE ans.SANSANNODESC = :SANSANNODESC AND sed.ISEDID = :ISEDID AND ses.IFTSID IS NOT NULL "
    "AND ses.IFTSID IN (3, 5, 7) AND asd.ISFIID IN (2, 3) "
    // The final session first, then the deferred one: the first is the default.
    "ORDER BY asd.ISFIID, asd.IANSSESDWGID");

// %1 takes an empty string, kFiltroSuperiore or kFiltroMedia. It sits between the evening-class
// test and ORDER BY, so every filter must begin with AND. Classes are tied to the year through the
// year's start date.
const QString kSqlClassi = QStringLiteral(
    "SELECT cls.ICLSID, cls.SCLSSDESC, cls.SCLSDESC, sed.SSEDNOMLDESC FROM VCLS_CLASSI cls "
    "INNER JOIN VSED_SEDI sed ON sed.IDWGSEDID = cls.IDWGSEDID "
    "INNER JOIN VANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = cls.DSTART_CLS "
    "INNER JOIN TCLS_CLASSI c on c.ICLSID = cls.ICLSID "
    "WHERE sed.SSEDMECCOD = :SED_MECC AND ans.SANSANNODESC = :SANNODESC AND COALESCE(c.LCLSSERALE,0) = 0 %1 "
    "ORDER BY cls.ICLSORDINE ");

// Course years 1 to 4, and only classes with at least one study plan whose parent address has a
// class code outside the listed ones.
const QString kFiltroSuperiore = QStringLiteral(
    "AND cls.IACSANNOCORSO IN (1, 2, 3, 4) AND (cls.ICLSID IN (SELECT cp.ICLSID FROM TCLSPST cp "
    "INNER JOIN TPST_PIANISTUDIO pst ON pst.IPSTID = cp.IPSTID "
    "INNER JOIN TIND_INDIRIZZO ind ON ind.IINDID = pst.IINDID "
    "INNER JOIN TDOKIND_INDIRIZZI sind ON sind.IDOKINDID = ind.IINDID_P "
    "WHERE cp.ICLSID = cls.ICLSID and sind.SDOKINDCLASS NOT IN ('SE', 'Q3', 'Q4', 'S3', 'S4')))");

// The session is bound, not pasted into the text.
const QString kFiltroMedia = QStringLiteral(
    "AND cls.IACSANNOCORSO IN (1, 2, 3) AND (cls.ICLSID IN (SELECT cs.ICLSID FROM TCLSSES cs "
    "WHERE cs.IANSSESDWGID = :IANSSESDWGID))");

} // namespace

QList<TDokSessione> TDokFineAnno::Sessioni(const QSqlDatabase &Db, const QString &AnnoScolastico, int IdSede)
{
    QSqlQuery q = TDokSql::Esegui(
        Db, kSqlSessioni, {{QStringLiteral(":SANSANNODESC"), AnnoScolastico}, {QStringLiteral(":ISEDID"), IdSede}});
    // An empty list when no session matches.
    QList<TDokSessione> sessioni;
    while (q.next())
        sessioni.append({q.value(0).toInt(), TDokValore::Testo(q.value(1))});
    return sessioni;
}

QList<TDokClasse> TDokFineAnno::Classi(const QSqlDatabase &Db, const QString &CodMecc, const QString &AnnoScolastico,
                                      const QString &TipoScuola, int Tipo, int IdSessione)
{
    TDokSql::Valori valori{{QStringLiteral(":SED_MECC"), CodMecc}, {QStringLiteral(":SANNODESC"), AnnoScolastico}};
    QString filtro;
    // Tipo 2 with "SS" takes the upper filter and binds nothing more. Tipo 2 with "MM" takes the
    // session filter and binds IdSessione. Tipo 3, or any other type text, leaves %1 empty and
    // IdSessione unused. The comparison is case-sensitive.
    if (Tipo == 2 && TipoScuola == QLatin1String("SS")) {
        filtro = kFiltroSuperiore;
    } else if (Tipo == 2 && TipoScuola == QLatin1String("MM")) {
        filtro = kFiltroMedia;
        // Bound only here, since only kFiltroMedia names :IANSSESDWGID.
        valori.append({QStringLiteral(":IANSSESDWGID"), IdSessione});
    }
    QSqlQuery q = TDokSql::Esegui(Db, kSqlClassi.arg(filtro), valori);
    QList<TDokClasse> classi;
    while (q.next())
        classi.append({q.value(0).toInt(), TDokValore::Testo(q.value(1)), TDokValore::Testo(q.value(2)),
                        TDokValore::Testo(q.value(3))});
    return classi;
}
