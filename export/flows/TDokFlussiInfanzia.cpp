/*
 * Exports six record tables of the Anagrafe datasets: the school year, the school, its sites, the
 * class sections, the pupils and their situations. Each export binds the booking code, site key
 * and year to one of the SQL texts below, copies the query columns into a dataset::Table by
 * matching names, and rewrites the database keys as SIDI ids carrying the booking code. Later
 * records check their keys against tables filled earlier, so EseguiInfanzia must run the exports
 * in its fixed order. Rows failing a rule are marked through Scarto or the mandatory check, and
 * AggiungiErroriFlussi then copies every table's errors into the rejection log.
 */
#include "TDokFlussiInfanzia.h"

#include "TDokContesto.h"
#include "TDokFlusso.h"
#include "TDokLogScarti.h"
#include "TDokUtil.h"
#include "TdmDokDataSetsAnagrafe.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>
#include <vector>

using dataset::Table;
using namespace TDokFlusso;

// Firebird gives a bare parameter in a select list no type, so the school key
// comes back through a cast to the type of the key it stands for.
const QString TDokFlussiInfanzia::SqlAnnoScolastico = QStringLiteral(
    " SELECT DISTINCT VAns.iAnsId, VAns.sAnsAnnoDesc, VAns.dAnsInizio AS Inizio, Vans.dAnsFine AS Fine, "
    "VAns.iAnsValore AS AnnoScolastico, cod.sscodtiposcuola AS OrdineScuola FROM VANS_ANNISCOLAST VAns "
    "INNER JOIN TSCOD_CODICETEVO cod ON cod.sscodmecc=:COD_MECC WHERE VAns.sAnsAnnoDesc = :sAnsAnnoDesc ");

namespace {

// The site with its municipality, as the school and the sites records read it.
const QString kDaSede = QStringLiteral(
    "FROM TSED_SEDI sed INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = sed.ISEDID "
    "LEFT JOIN tcomcap cc ON cc.ICOMCAPID = sinfo.ICOMCAPID "
    "LEFT JOIN TCAP cap ON cap.ICAPID = cc.ICAPID "
    "LEFT JOIN TSRPC srpc ON cc.ISRPCID = srpc.ISRPCID "
    "LEFT JOIN TCOM_COMUNI COM ON COM.ICOMID = srpc.ICOMID "
    "LEFT JOIN TSCOM_COMUNI_SIDI SCOM ON COM.ISCOMID = SCOM.ISCOMID ");

// The pupil's residence homes (location 2).
const QString kResidenze = QStringLiteral(
    "FROM TABT_ABITAZ abt INNER JOIN TANAABT anabt ON anabt.IABTID = abt.IABTID "
    "INNER JOIN TABTLOC abtloc ON abtloc.IANAABTID = anabt.IANAABTID ");
// Refers to the alias sit without defining it, so it only works inside a subquery of a query that
// joins TSIT_SITUAZIONI as sit, as SqlAlunni does. Appending it after kResidenze and the extra
// joins makes each residence subquery look only at the current pupil's homes.
const QString kDiResidenza = QStringLiteral("WHERE anabt.IANAID = sit.IANAID AND abtloc.ILOCID = 2");

} // namespace

// Reads the single site whose key is :ID_SCUOLA, which stands as the school record. The
// municipality comes through the left joins of kDaSede, so a site without a municipality still
// gives a row with a null CodComune. DISTINCT collapses identical rows if those joins repeat one.
const QString TDokFlussiInfanzia::SqlScuola =
    QStringLiteral("SELECT DISTINCT sinfo.ssedinfcodmecc AS CodMeccDebole, srpc.ssrpccodcata AS CodComune, "
                   "sed.ISEDID AS IDScuola ")
    + kDaSede + QStringLiteral("WHERE sed.ISEDID = :ID_SCUOLA");

// Reads every site record whose mechanographic code equals :MECC_COD. IDScuola comes from a
// subquery on :ID_SCUOLA rather than from the row, so every site carries the same school key. It
// is null when no site has that key, and the mandatory check then rejects the rows.
const QString TDokFlussiInfanzia::SqlSedi =
    QStringLiteral("SELECT cap.SCAPVALUE AS CodCap, srpc.ssrpccodcata AS CodComune, "
                   "sinfo.SSEDINFSDESC AS DenominazioneSede, sinfo.ssedinffax AS Fax, sed.ISEDID AS IDSede, "
                   "sinfo.ssedinfindirizzo AS IndirizzoSede, "
                   "(SELECT sed2.ISEDID FROM TSED_SEDI sed2 WHERE sed2.ISEDID = :ID_SCUOLA) AS IDScuola, "
                   "sinfo.SSEDINFTELEFONO AS Telefono, sinfo.dstart AS DataInizioVal, sinfo.dend AS DataFineVal ")
    + kDaSede + QStringLiteral("WHERE sinfo.SSEDINFCODMECC = :MECC_COD");

// Gives one row per distinct section, site and year of class start. Evening classes (LCLSSERALE
// not 0) are left out, and so are classes and class-plans without a situation.
// IDTempoFunzionamento is the first visible time-school code of the class matching the school's
// type, trimmed and cut to 3 characters. It is null when there is none, which EsportaSezioniInf
// rejects.
const QString TDokFlussiInfanzia::SqlSezioni = QStringLiteral(
    "SELECT DISTINCT EXTRACT(YEAR FROM cls.DSTART) AS AnnoScolastico, CAST(:ID_SCUOLA AS INTEGER) AS IDScuola, "
    "dwgsed.ISEDID AS IDSede, COALESCE(sez.SSEZLDESC, sez.SSEZSDESC) AS DenominazioneSezione, "
    "(SELECT FIRST 1 CAST(RTRIM(tms.STMSCODTEVO) AS VARCHAR(3)) FROM TTMS_TEMPOSCUOLA tms "
    "WHERE tms.itmsid = cls.ITMSID AND cod.SSCODTIPOSCUOLA = tms.STMSSIGLASCUOLA AND tms.ITMSVISIBLE = 1) "
    "AS IDTempoFunzionamento, "
    "COALESCE(cls.lclsprimavera,0) AS FlgSezPrimavera, COALESCE(cls.lclsfinanziato,0) AS FlgFinanziato, "
    "COALESCE(cls.iclsnrggsett,0) AS NrGgSett "
    "FROM TCLSPST cp INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN TACS_ANNICORSO acs ON acs.IACSID = cls.IACSID "
    "INNER JOIN TSEZ_SEZIONI sez ON sez.ISEZID = cls.ISEZID "
    "INNER JOIN TDWGSED dwgsed ON cls.IDWGSEDID = dwgsed.IDWGSEDID "
    "INNER JOIN TDWG_DATAOWNERGRP dwg ON dwg.IDWGID = dwgsed.IDWGID "
    "INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = dwgsed.ISEDID "
    "INNER JOIN VANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = cls.DSTART "
    "INNER JOIN TSCOD_CODICETEVO cod ON sinfo.SSEDINFCODMECC = cod.SSCODMECC "
    "WHERE ans.sAnsAnnoDesc = :sAnsAnnoDesc AND sinfo.SSEDINFCODMECC = :MECC_COD "
    "AND COALESCE(cls.LCLSSERALE,0) = 0 "
    "AND cls.ICLSID IN (SELECT cp2.ICLSID FROM TCLSPST cp2 "
    "INNER JOIN TSIT_SITUAZIONI sit2 ON sit2.ICLSPSTID = cp2.ICLSPSTID) "
    "AND cp.ICLSPSTID IN (SELECT cp3.ICLSPSTID FROM TCLSPST cp3 "
    "INNER JOIN TSIT_SITUAZIONI sit3 ON sit3.ICLSPSTID = cp3.ICLSPSTID) /*FLT_CLS*/");

// One row per first-order situation (ISITORDINE = 1) of the year for the code. Each pupil field
// comes from its own correlated subquery. Both citizenship columns are ordered by state id, taking
// the first and the one after it, and an ended state gets a leading '#'. The residence code is the
// municipality code of a state-1 home, else 'EEEE' if the pupil has a home in another state, else
// null. A sex of 'U' is sent as 'M'. The birth municipality is given only for state 1, and the
// birth state only for other states.
const QString TDokFlussiInfanzia::SqlAlunni =
    QStringLiteral("SELECT ana.DANANASCITA AS DataNascita, ana.SANACODALUSIDI AS CodAlunnoMinisteriale, "
                   "COALESCE(ana.LANACODFISFITT,0) AS FlagCodFiscFittizio, "
                   "(SELECT COUNT(*) FROM TSIT_SITUAZIONI sitm "
                   "INNER JOIN TCLSPST cpm ON cpm.ICLSPSTID = sitm.ICLSPSTID "
                   "INNER JOIN TCLS_CLASSI clsm ON clsm.ICLSID = cpm.ICLSID "
                   "INNER JOIN TDWGSED dwgm ON dwgm.IDWGSEDID = clsm.IDWGSEDID "
                   "INNER JOIN TSEDINF_SEDEINFO sinfm ON sinfm.ISEDID = dwgm.ISEDID "
                   "WHERE sitm.IANAID = sit.IANAID "
                   "AND substring(sinfm.SSEDINFCODMECC from 3 for 2) IN ('AA', '1A')) AS AnniFrequenzaScuolaMaterna, "
                   "(SELECT FIRST 1 cap.SCAPVALUE ")
    + kResidenze
    + QStringLiteral("INNER JOIN TCOMCAP ccap ON ccap.ICOMCAPID = abt.ICOMCAPID "
                     "INNER JOIN TCAP cap ON cap.ICAPID = ccap.ICAPID ")
    + kDiResidenza
    + QStringLiteral(") AS CodCap, ana.SANACODFISCALE AS CodFiscAlunno, "
                     "(SELECT FIRST 1 CASE WHEN sta.DEND IS NULL THEN sta.SSTACODSISSI ELSE '#' || sta.SSTACODSISSI END "
                     "FROM TSTA_STATI STA INNER JOIN TANACITT acitt ON sta.ISTAID = acitt.ISTAID "
                     "WHERE acitt.IANAID = sit.IANAID ORDER BY acitt.ISTAID) AS CodCittadinanza1, "
                     "(SELECT FIRST 1 SKIP 1 CASE WHEN sta.DEND IS NULL THEN sta.SSTACODSISSI "
                     "ELSE '#' || sta.SSTACODSISSI END "
                     "FROM TSTA_STATI STA INNER JOIN TANACITT acitt ON sta.ISTAID = acitt.ISTAID "
                     "WHERE acitt.IANAID = sit.IANAID ORDER BY acitt.ISTAID) AS CodCittadinanza2, "
                     "CASE WHEN TSRPCNasc.ISTAID = 1 THEN TSRPCNasc.ssrpccodcata ELSE NULL END AS CodComuneNascita, "
                     "ana.SANACOGNOME AS Cognome, "
                     "COALESCE((SELECT FIRST 1 srpcres.ssrpccodcata ")
    + kResidenze
    + QStringLiteral("INNER JOIN TCOMCAP ccap ON ccap.ICOMCAPID = abt.ICOMCAPID "
                     "INNER JOIN TSRPC srpcres ON srpcres.ISRPCID = ccap.ISRPCID "
                     "INNER JOIN TCOM_COMUNI COMRES ON COMRES.ICOMID = srpcres.ICOMID "
                     "INNER JOIN TSCOM_COMUNI_SIDI SCOMRES ON SCOMRES.ISCOMID = COMRES.ISCOMID ")
    + kDiResidenza
    + QStringLiteral(" AND srpcres.ISTAID = 1), (SELECT FIRST 1 'EEEE' ") + kResidenze
    + QStringLiteral("INNER JOIN TCOMCAP ccap ON ccap.ICOMCAPID = abt.ICOMCAPID "
                     "INNER JOIN TSRPC srpcres ON srpcres.ISRPCID = ccap.ISRPCID ")
    + kDiResidenza
    + QStringLiteral(" AND srpcres.ISTAID > 1)) AS CodComuneResidenza, ana.IANAID AS IDAlunno, "
                     "(SELECT FIRST 1 abt.SABTINDIRIZZO ")
    + kResidenze + kDiResidenza
    + QStringLiteral(") AS Indirizzo, ac.SANACAGCODE AS Matricola, ana.SANANOME AS Nome, "
                     "CAST(:ID_SCUOLA AS INTEGER) AS IDScuola, "
                     "(CASE WHEN sex.SSEXSDESC = 'U' THEN 'M' ELSE sex.SSEXSDESC END) AS Sesso, "
                     "TStaNasc.SSTACODSISSI AS StatoNascita, "
                     "(SELECT com1.SCOMDESC FROM TSRPC srpc1 INNER JOIN TCOM_COMUNI com1 ON com1.ICOMID = srpc1.ICOMID "
                     "WHERE srpc1.ISRPCID = ana.ISRPCID AND srpc1.ISTAID > 1) AS LuogoNascitaStaEstero "
                     "FROM TSIT_SITUAZIONI sit INNER JOIN TANA_ANAGRAFICHE ana ON sit.IANAID = ana.IANAID "
                     "INNER JOIN VANS_ANNISCOLAST Ans ON Ans.dAnsVeltaInizio = Sit.dStart "
                     "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
                     "INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
                     "INNER JOIN TDWGSED dwgsed ON dwgsed.IDWGSEDID = cls.IDWGSEDID "
                     "INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = dwgsed.ISEDID "
                     "LEFT JOIN TSRPC TSRPCNasc ON TSRPCNasc.iSrpcId = ana.iSrpcId "
                     "LEFT JOIN TCOM_COMUNI COMNasc ON COMNasc.ICOMID = TSRPCNasc.ICOMID "
                     "LEFT JOIN TSCOM_COMUNI_SIDI SCOMNasc ON COMNasc.ISCOMID = SCOMNasc.ISCOMID "
                     "LEFT JOIN TANAGRE ananomadi ON ananomadi.IANAID = ana.IANAID "
                     "LEFT JOIN TGRE_GRUPPIETNICI nomadi ON nomadi.IGREID = ananomadi.IGREID "
                     "LEFT JOIN TANACAG ac ON ac.IANAID = ana.IANAID AND ac.ICAGID = 1 "
                     "LEFT JOIN TSEX_SESSO sex ON sex.ISEXID = ana.ISEXID "
                     "LEFT JOIN TANASTC astc ON astc.IANAID = ana.IANAID "
                     "LEFT JOIN TSTCSEX sexstc ON sexstc.ISTCSEXID = astc.ISTCSEXID "
                     "LEFT JOIN TSTCOLD stccold ON stccold.ISTCOLDID = sexstc.ISTCOLDID "
                     "LEFT JOIN TSta_Stati TStaNasc ON TStaNasc.iStaId = TSRPCNasc.iStaId AND NOT TStaNasc.iStaId = 1 "
                     "LEFT JOIN TPOSATT patt ON patt.IPOSATTID = sit.IPOSATTID "
                     "WHERE ans.sAnsAnnoDesc = :sAnsAnnoDesc AND sit.ISITORDINE = 1 "
                     "AND COALESCE(cls.LCLSSERALE,0) = 0 AND sinfo.SSEDINFCODMECC = :MECC_COD /*FLT_CLS*/");

// SitProg counts the pupil's situations in the classes of the same site group;
// the "+ 0" makes Firebird go from the pupil's few situations to their classes
// instead of from every class of the site group (ten times faster).
// The left join of the plan's study address comes after the inner joins, which
// do not use it: placed between them it keeps Firebird from starting at the
// year's situations and makes it read every situation of the database.
const QString TDokFlussiInfanzia::SqlSituazioni = QStringLiteral(
    "SELECT DISTINCT sit.DSITTRARIT AS DataTrasferimento, SIT.ISITNORESETT AS OreSettimanali, "
    "sit.IANAID AS IDAlunno, Ans.IANSVALORE AS AnnoScolastico, "
    "(SELECT CASE WHEN COUNT(*) < 10 THEN '000' || COUNT(*) WHEN COUNT(*) < 100 THEN '00' || COUNT(*) END "
    "FROM TSIT_SITUAZIONI s INNER JOIN TCLSPST p ON p.ICLSPSTID = s.ICLSPSTID "
    "INNER JOIN TCLS_CLASSI c ON c.ICLSID = p.ICLSID "
    "WHERE s.IANAID = sit.IANAID AND c.idwgsedid + 0 = cls.idwgsedid) AS SitProg, "
    "CAST(:ID_SCUOLA AS INTEGER) AS IDScuola, NULL AS DataInizioFrequenza, dwgsed.ISEDID AS IDSede, "
    "COALESCE(sez.SSEZLDESC, sez.SSEZSDESC) AS DenominazioneSezione, "
    "CASE WHEN patt.istaattid = 3 THEN 1 WHEN patt.istaattid IN (2, 9) THEN 4 ELSE NULL END AS FlagTrasferito "
    "FROM TSIT_SITUAZIONI sit INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TPST_PIANISTUDIO pst ON pst.IPSTID = cp.IPSTID "
    "INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN TACS_ANNICORSO acs ON acs.IACSID = cls.IACSID "
    "INNER JOIN TIND_INDIRIZZO indcls ON indcls.IINDID = cls.IINDID "
    "INNER JOIN TSEZ_SEZIONI sez ON sez.ISEZID = cls.ISEZID "
    "INNER JOIN VANS_ANNISCOLAST Ans ON Ans.DANSVELTAINIZIO = Sit.DSTART "
    "INNER JOIN TDWGSED dwgsed ON dwgsed.IDWGSEDID = cls.IDWGSEDID "
    "INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = dwgsed.ISEDID "
    "INNER JOIN TSCOD_CODICETEVO cod ON sinfo.SSEDINFCODMECC = cod.SSCODMECC "
    "LEFT JOIN TIND_INDIRIZZO indpst ON indpst.IINDID = pst.IINDID "
    "LEFT JOIN TCRE_CREDITI cre ON cre.ISITID = sit.ISITID "
    "LEFT JOIN TSITOBF sobf ON sobf.ISITID = sit.ISITID "
    "LEFT JOIN TOBF_OBBFORMATIVO obf ON obf.IOBFID = sobf.IOBFID "
    "LEFT JOIN TPOSATT patt ON patt.IPOSATTID = sit.IPOSATTID "
    "LEFT JOIN TPOSINI pini ON pini.IPOSINIID = sit.IPOSINIID "
    "LEFT JOIN TDOKIND_INDIRIZZI indSIDI ON indSIDI.IDOKINDID = indpst.IINDID_P "
    "WHERE ans.sAnsAnnoDesc = :sAnsAnnoDesc AND sit.ISITORDINE = 1 AND COALESCE(cls.LCLSSERALE,0) = 0 "
    "AND sinfo.SSEDINFCODMECC = :MECC_COD /*FLT_CLS*/");

namespace {

// The values every flow but the school year's binds.
QList<QPair<QString, QVariant>> valoriFlusso(int IdSede, const QString &CodMecc, const QString &AnnoScolastico)
{
    // The site key is bound as :ID_SCUOLA. The section, pupil and situation queries cast it to
    // INTEGER because a bare parameter in a select list has no type.
    return {{QStringLiteral(":ID_SCUOLA"), IdSede},
            {QStringLiteral(":sAnsAnnoDesc"), AnnoScolastico},
            {QStringLiteral(":MECC_COD"), CodMecc}};
}

// The SIDI id of a site key: the key in base 36 after the booking code.
QString idSede(const QVariant &Chiave, const QString &CodPrenotazione)
{
    // The key is first turned into text and written in base 36. IdSidi then combines that text
    // with the booking code, so every site id sent depends on the booking code as well as the key.
    return TDokUtil::IdSidi(TDokUtil::Base36(Testo(Chiave)), CodPrenotazione);
}

} // namespace

// The order matters. Sites check their school against cdsScuInf, sections check against the school
// and the sites, and situations check against the pupils. Running an export before the one it
// refers to would flag every row as a missing reference. An exception from the school or sites
// export stops the flows after it.
void TDokFlussiInfanzia::EseguiInfanzia(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                        const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    // The status names are the same flow names that AggiungiErroriFlussi uses as log titles, so
    // the progress shown and the log sections match.
    Ctx.ImpostaStato(QStringLiteral("001TB_USR_AS"));
    EsportaAnnoScolasticoInf(Ctx, CodMecc, AnnoScolastico, CodPrenotazione);
    Ctx.ImpostaStato(QStringLiteral("004TB_USR_USER"));
    EsportaScuolaInf(Ctx, IdSede, CodPrenotazione);
    Ctx.ImpostaStato(QStringLiteral("005TB_USR_SEDI"));
    EsportaSediInf(Ctx, IdSede, CodMecc, CodPrenotazione);
    Ctx.ImpostaStato(QStringLiteral("006TB_ALU_SEZ_ANAG"));
    EsportaSezioniInf(Ctx, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
    Ctx.ImpostaStato(QStringLiteral("007TB_ALU_ALUNNI"));
    EsportaAlunniInf(Ctx, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
    Ctx.ImpostaStato(QStringLiteral("008TB_ALU_SIT"));
    EsportaSituazioniInf(Ctx, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
}

// Writes the one school-year record from the year description and the mechanographic code.
// OrdineScuola is the school type read from the code table, sent as a SIDI id.
void TDokFlussiInfanzia::EsportaAnnoScolasticoInf(TDokContesto &Ctx, const QString &CodMecc,
                                                  const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    Table &t = Ctx.Anagrafe.cdsAnnoScolastico;
    QSqlQuery q;
    Apri(Ctx, q, SqlAnnoScolastico,
         {{QStringLiteral(":COD_MECC"), CodMecc}, {QStringLiteral(":sAnsAnnoDesc"), AnnoScolastico}});
    // One record from the first row. Without a row (no booking-code row for the
    // code) the record stays empty and the mandatory check rejects it, so that
    // the operator sees it instead of an empty file going to SIDI.
    if (!q.next())
        ControllaLettura(Ctx, q);
    // Progress is reported with the current record number before the append, so it shows 0 for the
    // first record.
    Ctx.MostraAvanzamento(t.recNo());
    // The append is positional, so the values must follow the order of the fields in
    // cdsAnnoScolastico: end date, start date, year value, school type. The last two fields are
    // filled with 0 and an empty string. Dates are written in ISO form by DataIso.
    t.append({DataIso(q.value(QStringLiteral("Fine"))), DataIso(q.value(QStringLiteral("Inizio"))),
              Testo(q.value(QStringLiteral("AnnoScolastico"))),
              TDokUtil::IdSidi(Testo(q.value(QStringLiteral("OrdineScuola"))), CodPrenotazione), 0, QString()});
    // The result of the mandatory check is ignored here. Unlike the school and sites, a year with
    // missing fields does not stop the export; it is only marked in the table.
    TDokUtil::SegnalaRiferimentiMancanti(t, Ctx.RiferimentiMancanti);
    TDokUtil::ControllaObbligatori(t,
                                   {QStringLiteral("Fine"), QStringLiteral("Inizio"), QStringLiteral("AnnoScolastico"),
                                    QStringLiteral("OrdineScuola")},
                                   CodPrenotazione);
}

// Writes the school record from SqlScuola. It normally has one row, but the loop appends every row
// the query returns.
void TDokFlussiInfanzia::EsportaScuolaInf(TDokContesto &Ctx, int IdSede, const QString &CodPrenotazione)
{
    Table &t = Ctx.Anagrafe.cdsScuInf;
    QSqlQuery q;
    Apri(Ctx, q, SqlScuola, {{QStringLiteral(":ID_SCUOLA"), IdSede}});
    const QSqlRecord riga = q.record();
    // Posizioni pairs each table field with the query column of the same name. It is computed once
    // from the empty record, before the first next(), and then reused for every row by ValoriRiga.
    const std::vector<int> pos = Posizioni(riga, t);
    const int iIDScuola = t.fieldIndex(QStringLiteral("IDScuola"));
    const int qIDScuola = riga.indexOf(QStringLiteral("IDScuola"));

    // Converts each school key into its SIDI id with the booking code. The same conversion is
    // built in every later export, so the school ids written in the sites, sections and situations
    // compare equal to the one stored here.
    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        Ctx.MostraAvanzamento(t.recNo());
        ValoriRiga(q, pos, valori);
        // The raw key copied by ValoriRiga is replaced with its SIDI id. Without this, the lookups
        // in cdsScuInf made by later flows would never match.
        valori[iIDScuola] = idScuola(q.value(qIDScuola));
        t.append(valori);
        TDokUtil::SegnalaRiferimentiMancanti(t, Ctx.RiferimentiMancanti);
    }
    // Checks for a read failure only after the loop, so rows already appended stay in the table
    // when the read fails partway through.
    ControllaLettura(Ctx, q);
    // A missing code or school id throws. The message lists the data the operator has to enter,
    // and the remaining flows are not run.
    if (!TDokUtil::ControllaObbligatori(t, {QStringLiteral("CodMeccDebole"), QStringLiteral("IDScuola")},
                                        CodPrenotazione))
        throw std::runtime_error("Nelle informazioni sulla scuola mancano dei dati obbligatori.\r\r\n"
                                 "Controllare di aver inserito: \r\n  - Comune \r\n  - Denominazione\r\n"
                                 "  - Indirizzo\r\n  - Tipo\\Ordine\\Grado");
}

// Writes one record per site that shares the school's mechanographic code, with validity dates in
// ISO form.
void TDokFlussiInfanzia::EsportaSediInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                        const QString &CodPrenotazione)
{
    Table &t = Ctx.Anagrafe.cdsSediInf;
    QSqlQuery q;
    Apri(Ctx, q, SqlSedi, {{QStringLiteral(":ID_SCUOLA"), IdSede}, {QStringLiteral(":MECC_COD"), CodMecc}});
    const QSqlRecord riga = q.record();
    // The table calls the postal code Cap while the query calls it CodCap, so that pair is given
    // explicitly. All the other fields are matched by identical names.
    const std::vector<int> pos = Posizioni(riga, t, {{QStringLiteral("Cap"), QStringLiteral("CodCap")}});
    auto col = [&](const char *nome) { return t.fieldIndex(QLatin1String(nome)); };
    auto src = [&](const char *nome) { return riga.indexOf(QLatin1String(nome)); };
    const int iIDSede = col("IDSede"), qIDSede = src("IDSede");
    const int iIDScuola = col("IDScuola"), qIDScuola = src("IDScuola");
    const int iInizio = col("DataInizioVal"), qInizio = src("DataInizioVal");
    const int iFine = col("DataFineVal"), qFine = src("DataFineVal");
    const QString chiaveScuola = QStringLiteral("IDScuola");

    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        Ctx.MostraAvanzamento(t.recNo());
        ValoriRiga(q, pos, valori);
        valori[iIDSede] = idSede(q.value(qIDSede), CodPrenotazione);
        // The width is checked on the converted SIDI id, not on the database key, because the
        // converted text is what gets stored.
        ControllaLarghezza(t, iIDSede, valori[iIDSede].toString());
        // VerificaRiferimento looks up the school id in the school table already filled. A missing
        // one is noted in Ctx.RiferimentiMancanti, and SegnalaRiferimentiMancanti attaches that
        // note to the row appended just after.
        valori[iIDScuola] = TDokUtil::VerificaRiferimento(Ctx.Anagrafe.cdsScuInf, chiaveScuola,
                                                          idScuola(q.value(qIDScuola)), Ctx.RiferimentiMancanti);
        valori[iInizio] = DataIso(q.value(qInizio));
        valori[iFine] = DataIso(q.value(qFine));
        t.append(valori);
        TDokUtil::SegnalaRiferimentiMancanti(t, Ctx.RiferimentiMancanti);
    }
    ControllaLettura(Ctx, q);
    // DataInizioVal is mandatory but DataFineVal is not, so an open-ended site is accepted. A
    // failure throws, and sections, pupils and situations are then not exported.
    if (!TDokUtil::ControllaObbligatori(t,
                                        {QStringLiteral("CodComune"), QStringLiteral("DenominazioneSede"),
                                         QStringLiteral("IDSede"), QStringLiteral("IDScuola"),
                                         QStringLiteral("DataInizioVal")},
                                        CodPrenotazione))
        throw std::runtime_error("Nelle informazioni sulla sede mancano dei dati obbligatori.\r\r\n"
                                 "Controllare di aver inserito: \r\n  - Comune \r\n  - Denominazione\r\n"
                                 "  - Indirizzo");
}

// Writes one record per section. Its school and site are checked against the tables already
// filled, and the section is marked as rejected when its name, flags, weekly days or time-school
// break a rule.
void TDokFlussiInfanzia::EsportaSezioniInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                           const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    TdmDokDataSetsAnagrafe &ana = Ctx.Anagrafe;
    Table &t = ana.cdsSezInf;
    QSqlQuery q;
    Apri(Ctx, q, SqlSezioni, valoriFlusso(IdSede, CodMecc, AnnoScolastico));
    const QSqlRecord riga = q.record();
    // The table field NrGiorniSett is filled from the query column NrGgSett. Without this pair
    // that field would stay unfilled by ValoriRiga.
    const std::vector<int> pos = Posizioni(riga, t, {{QStringLiteral("NrGiorniSett"), QStringLiteral("NrGgSett")}});
    auto col = [&](const char *nome) { return t.fieldIndex(QLatin1String(nome)); };
    auto src = [&](const char *nome) { return riga.indexOf(QLatin1String(nome)); };
    const int iIDScuola = col("IDScuola"), qIDScuola = src("IDScuola");
    const int iIDSede = col("IDSede"), qIDSede = src("IDSede");
    // The table field and the query column differ only in case (IdTempo… against IDTempo…), so
    // each is looked up under its own spelling.
    const int iTempo = col("IdTempoFunzionamento"), qTempo = src("IDTempoFunzionamento");
    const int qNome = src("DenominazioneSezione"), qPrimavera = src("FlgSezPrimavera");
    const int qFinanziato = src("FlgFinanziato"), qGiorni = src("NrGgSett");
    // The limit for the section name is the declared size of the table field, read once before the
    // loop.
    const int larghezzaNome = t.field(col("DenominazioneSezione")).size;
    // These three fields are stored as integers, and InteroOZero turns a null into 0. For example,
    // a null NrGgSett is stored as 0.
    const int interi[] = {col("FlgSezPrimavera"), col("FlgFinanziato"), col("NrGiorniSett")};
    // Scarto is bound to the table, and each rule below runs after t.append, so a failed rule
    // marks the row just written rather than a later one.
    Scarto scarta(t);

    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        Ctx.MostraAvanzamento(t.recNo());
        QString &mancanti = Ctx.RiferimentiMancanti;
        ValoriRiga(q, pos, valori);
        const QString tempo = Testo(q.value(qTempo));
        valori[iIDScuola] = TDokUtil::VerificaRiferimento(ana.cdsScuInf, QStringLiteral("IDScuola"),
                                                          idScuola(q.value(qIDScuola)), mancanti);
        valori[iIDSede] = TDokUtil::VerificaRiferimento(ana.cdsSediInf, QStringLiteral("IDSede"),
                                                        idSede(q.value(qIDSede), CodPrenotazione), mancanti);
        ControllaLarghezza(t, iIDSede, valori[iIDSede].toString());
        // The time-school code is taken from the raw query value read before ValoriRiga, so a
        // missing code reaches IdSidi as empty text. The empty check below works on the raw value
        // too.
        valori[iTempo] = TDokUtil::IdSidi(tempo, CodPrenotazione);
        for (int i : interi)
            valori[i] = InteroOZero(valori[i]);
        t.append(valori);

        // Each failed check replaces the reason of the one before.
        if (Testo(q.value(qNome)).size() > larghezzaNome)
            scarta(QStringLiteral("La sezione non può essere più lunga di 25 caratteri"), false);
        // The rules read the raw query values again rather than the normalised fields, but through
        // InteroOZero, so a null flag counts as 0. For example, Primavera null with Finanziato 1
        // is rejected.
        if (InteroOZero(q.value(qPrimavera)).toInt() == 0 && InteroOZero(q.value(qFinanziato)).toInt() == 1)
            scarta(QStringLiteral("Il Flag Finanziato può essere spuntato solo se è una sezione primavera"), false);
        // A null day count becomes 0 and so fails the 5-or-6 rule. A class with 4 days, or no days
        // entered, is rejected with this reason unless a later rule replaces it.
        const int giorni = InteroOZero(q.value(qGiorni)).toInt();
        if (giorni != 5 && giorni != 6)
            scarta(QStringLiteral("Il Nr. di giorni settimanali associati alla classe deve essere 5 o 6"), false);
        if (Vuoto(q.value(qTempo)))
            scarta(QStringLiteral("Non è associato il \"Tempo Scuola\" alla classe"), false);
        TDokUtil::SegnalaRiferimentiMancanti(t, mancanti);
    }
    ControllaLettura(Ctx, q);
    TDokUtil::ControllaObbligatori(t,
                                   {QStringLiteral("AnnoScolastico"), QStringLiteral("IDScuola"),
                                    QStringLiteral("IDSede"), QStringLiteral("DenominazioneSezione")},
                                   CodPrenotazione);
}

// The pupil rows are read with the shared SqlAlunni and handed to RecordAlunni. It fills
// cdsAluInf, which the situations flow later checks pupil ids against, and it is given cdsScuInf
// for the school reference.
void TDokFlussiInfanzia::EsportaAlunniInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                          const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    QSqlQuery q;
    Apri(Ctx, q, SqlAlunni, valoriFlusso(IdSede, CodMecc, AnnoScolastico));
    RecordAlunni(Ctx, q, Ctx.Anagrafe.cdsAluInf, Ctx.Anagrafe.cdsScuInf, CodPrenotazione,
                 {QStringLiteral("DataNascita")});
}

// Writes one record per first-order situation. The pupil and school ids are checked against the
// tables already filled. The site id is converted and width-checked, but not looked up in the
// sites table.
void TDokFlussiInfanzia::EsportaSituazioniInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                              const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    TdmDokDataSetsAnagrafe &ana = Ctx.Anagrafe;
    Table &t = ana.cdsCurrInf;
    QSqlQuery q;
    Apri(Ctx, q, SqlSituazioni, valoriFlusso(IdSede, CodMecc, AnnoScolastico));
    const QSqlRecord riga = q.record();
    const std::vector<int> pos = Posizioni(riga, t);
    auto col = [&](const char *nome) { return t.fieldIndex(QLatin1String(nome)); };
    auto src = [&](const char *nome) { return riga.indexOf(QLatin1String(nome)); };
    const int iDataTrasferimento = col("DataTrasferimento"), qDataTrasferimento = src("DataTrasferimento");
    const int iIDAlunno = col("IDAlunno"), qIDAlunno = src("IDAlunno");
    const int iIDScuola = col("IDScuola"), qIDScuola = src("IDScuola");
    const int iIDSede = col("IDSede"), qIDSede = src("IDSede");
    const int qFlagTrasferito = src("FlagTrasferito");
    const int iOre = col("OreSettimanali");
    Scarto scarta(t);

    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        Ctx.MostraAvanzamento(t.recNo());
        QString &mancanti = Ctx.RiferimentiMancanti;
        ValoriRiga(q, pos, valori);
        // The transfer date is kept as text so that the transfer rule below can test it for
        // emptiness after the append.
        const QString trasferimento = DataIso(q.value(qDataTrasferimento));
        valori[iDataTrasferimento] = trasferimento;
        // The pupil key is converted with IdSidi directly, not through base 36 as sites are, so it
        // matches only if RecordAlunni writes pupil ids the same way.
        valori[iIDAlunno] = TDokUtil::VerificaRiferimento(
            ana.cdsAluInf, QStringLiteral("IDAlunno"), TDokUtil::IdSidi(Testo(q.value(qIDAlunno)), CodPrenotazione),
            mancanti);
        valori[iIDScuola] = TDokUtil::VerificaRiferimento(ana.cdsScuInf, QStringLiteral("IDScuola"),
                                                          idScuola(q.value(qIDScuola)), mancanti);
        valori[iIDSede] = idSede(q.value(qIDSede), CodPrenotazione);
        ControllaLarghezza(t, iIDSede, valori[iIDSede].toString());
        valori[iOre] = InteroOZero(valori[iOre]); // an "as integer" column: no hours given are 0 hours
        t.append(valori);

        // FlagTrasferito is 1 for attendance state 3, 4 for states 2 and 9, and null otherwise. A
        // situation with a transfer or withdrawal date but any other state is marked as rejected.
        if (!trasferimento.isEmpty() && Vuoto(q.value(qFlagTrasferito)))
            scarta(QStringLiteral("E' inserita una data di ritiro o trasferimento ma lo stato di frequenza nel "
                                  "curriculum non è Ritiro/Trasferito/Non frequenta"),
                   false);
        TDokUtil::SegnalaRiferimentiMancanti(t, mancanti);
    }
    ControllaLettura(Ctx, q);
    // SitProg is the zero-padded count of the pupil's situations in classes of the same site
    // group. For example, 3 gives '0003' and 42 gives '0042'. A count of 100 or more falls outside
    // both CASE branches and gives null, so the mandatory check fails for that row.
    TDokUtil::ControllaObbligatori(t,
                                   {QStringLiteral("IDAlunno"), QStringLiteral("AnnoScolastico"),
                                    QStringLiteral("SitProg"), QStringLiteral("IDScuola"), QStringLiteral("IDSede"),
                                    QStringLiteral("DenominazioneSezione")},
                                   CodPrenotazione);
}

// Passes each of the six tables to the rejection log under the same flow name that EseguiInfanzia
// shows as its status. The column list names the fields that identify a rejected row to the
// operator.
void TDokFlussiInfanzia::AggiungiErroriFlussi(TDokContesto &Ctx, TDokLogScarti &Log,
                                              const std::function<void(const QString &)> &Avanzamento)
{
    TdmDokDataSetsAnagrafe &ana = Ctx.Anagrafe;
    // The school year and school tables get an empty column list: the query for the year reads its
    // first row only, and the school query reads one site by key.
    Log.AggiungiErroriFlusso(ana.cdsAnnoScolastico, QStringLiteral("FLUSSO: 001TB_USR_AS"), {}, Avanzamento);
    Log.AggiungiErroriFlusso(ana.cdsScuInf, QStringLiteral("FLUSSO: 004TB_USR_USER"), {}, Avanzamento);
    // A site row is told by its name: the sites record has no other column that
    // the operator would recognise.
    Log.AggiungiErroriFlusso(ana.cdsSediInf, QStringLiteral("FLUSSO: 005TB_USR_SEDI"),
                             {QStringLiteral("DenominazioneSede")}, Avanzamento);
    Log.AggiungiErroriFlusso(ana.cdsSezInf, QStringLiteral("FLUSSO: 006TB_ALU_SEZ_ANAG"),
                             {QStringLiteral("DenominazioneSezione")}, Avanzamento);
    // A pupil row is identified by its id, names, birth date and tax code, so the operator can
    // find the pupil even when the id alone is not recognisable.
    Log.AggiungiErroriFlusso(ana.cdsAluInf, QStringLiteral("FLUSSO: 007TB_ALU_ALUNNI"),
                             {QStringLiteral("IDAlunno"), QStringLiteral("Cognome"), QStringLiteral("Nome"),
                              QStringLiteral("DataNascita"), QStringLiteral("CodFiscAlunno")},
                             Avanzamento);
    // Situations are identified by the pupil id alone, so several rejected situations of one pupil
    // show the same label.
    Log.AggiungiErroriFlusso(ana.cdsCurrInf, QStringLiteral("FLUSSO: 008TB_ALU_SIT"), {QStringLiteral("IDAlunno")},
                             Avanzamento);
}
