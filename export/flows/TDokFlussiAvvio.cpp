/*
 * Builds the start-of-year records of a site: the school, its pupils and their school situations,
 * each read with its own SQL text and appended to the record stores of the context. EseguiAvvio
 * runs the three in that order and sets a status before each. The order matters, because the
 * situations check their pupil and school ids against records appended by the earlier steps. Each
 * flow opens its query through the TDokFlusso helpers and copies each row into the table's fields.
 * It converts and checks values row by row, records reasons against rows through Scarto, and ends
 * by checking the read and the mandatory fields.
 */
#include "TDokFlussiAvvio.h"

#include "TDokContesto.h"
#include "TDokFlusso.h"
#include "TDokUtil.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>
#include <vector>

using dataset::Table;

// One row for the site with ISEDID = :ID_SCUOLA; the fixed NULL columns fill their named fields
// with nothing. CodScuolaUtente is a sub-select by :COD_MECC, and TipoScuola is the first grade
// description linked to the site through its data owner group. The left joins keep the site when
// its postal code or municipality is missing, a case EsportaScuola then reports.
const QString TDokFlussiAvvio::SqlScuola = QStringLiteral(
    "SELECT cap.SCAPVALUE AS CodCap, sinfo.SSEDINFCODFISCALE AS CodFiscaleScuola, NULL AS CodMeccForte, "
    "sinfo.SSEDINFCODMECC AS CodMeccDebole, srpc.ssrpccodcata AS CodComune, sinfo.SSEDINFEMAIL AS Email1, "
    "NULL AS Email2, NULL AS RiservatoGestore1, NULL AS RiservatoGestore2, NULL AS RiservatoGestore3, "
    "NULL AS RiservatoGestore4, NULL AS RiservatoGestore5, NULL AS RiservatoGestore6, sed.ISEDID as IDScuola, "
    "sinfo.SSEDINFINDIRIZZO AS IndirizzoScuola, sinfo.SSEDINFSDESC AS NomeScuola, "
    "(SELECT SCOD.SSCODTIPOSCUOLA FROM TSCOD_CODICETEVO SCOD WHERE SCOD.sscodmecc=:COD_MECC) AS CodScuolaUtente, "
    "NULL AS FlagPersonaGiuridica, NULL AS SiglaScuola, NULL AS IndirizzoInternet, "
    "sinfo.SSEDINFTELEFONO AS Telefono1, sinfo.SSEDINFTELEFONO2 AS Telefono2, "
    "(SELECT FIRST 1 sg.SSCUGRALDESC FROM TSCUGRA sg "
    "INNER JOIN TSCUTYPORDGRA stog ON sg.ISCUGRAID = stog.ISCUGRAID "
    "INNER JOIN TOTGDWG od ON stog.ISCUTYPORDGRAID = od.ISCUTYPORDGRAID "
    "INNER JOIN TDWG_DATAOWNERGRP dwg ON od.IDOWID = dwg.IDOWID "
    "INNER JOIN TDWGSED ds ON dwg.IDWGID = ds.IDWGID WHERE ds.ISEDID = sed.ISEDID) AS TipoScuola, "
    "NULL AS DecretoMinisteriale, NULL AS Tipo, NULL AS FlagIstitutoDichiarante "
    "FROM TSED_SEDI sed INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = sed.ISEDID "
    "LEFT JOIN tcomcap cc ON cc.ICOMCAPID = sinfo.ICOMCAPID "
    "LEFT JOIN TCAP cap ON cap.ICAPID = cc.ICAPID "
    "LEFT JOIN TSRPC srpc ON cc.ISRPCID = srpc.ISRPCID "
    "LEFT JOIN TCOM_COMUNI COM ON COM.ICOMID=srpc.ICOMID "
    "LEFT JOIN TSCOM_COMUNI_SIDI SCOM ON COM.ISCOMID = SCOM.ISCOMID "
    "WHERE (sed.ISEDID=:ID_SCUOLA)");

// The site code's characters 3-4 are read from sinfo.SSEDINFCODMECC, which the
// same WHERE ties to :MECC_COD: Firebird gives a parameter inside substring()
// the type of the result, two characters, and the 10-character code would not
// fit it.
const QString TDokFlussiAvvio::SqlAlunni = QStringLiteral(
    "SELECT ana.DANAAGGSOGEI AS DataAggSogei, ana.DANANASCITA AS DataNascita, "
    "ana.SANACODALUSIDI AS CodAlunnoMinisteriale, COALESCE(ana.LANACODFISFITT,0) AS FlagCodFiscFittizio, "
    "NULL AS RiservatoGestore1, COALESCE(ana.LANAS2F,0) AS Flags2f, NULL AS AnniFrequenzaScuolaMaterna, "
    "NULL AS RiservatoGestore2, NULL AS RiservatoGestore3, NULL AS RiservatoGestore4, "
    "(SELECT FIRST 1 cap.SCAPVALUE FROM TABT_ABITAZ abt INNER JOIN TANAABT anabt ON anabt.IABTID = abt.IABTID "
    "INNER JOIN TABTLOC abtloc ON abtloc.IANAABTID = anabt.IANAABTID "
    "INNER JOIN TCOMCAP ccap ON ccap.ICOMCAPID = abt.ICOMCAPID INNER JOIN TCAP cap ON cap.ICAPID = ccap.ICAPID "
    "WHERE anabt.IANAID = sit.IANAID AND abtloc.ILOCID = 2) AS CodCap, "
    "ana.SANACODFISCALE AS CodFiscAlunno, "
    "(SELECT FIRST 1 CASE WHEN sta.DEND IS NULL THEN sta.SSTACODSISSI ELSE '#' || sta.SSTACODSISSI END "
    "FROM TSTA_STATI STA INNER JOIN TANACITT acitt ON sta.ISTAID = acitt.ISTAID "
    "WHERE acitt.IANAID = sit.IANAID ORDER BY acitt.ISTAID) AS CodCittadinanza1, "
    "(SELECT FIRST 1 SKIP 1 CASE WHEN sta.DEND IS NULL THEN sta.SSTACODSISSI ELSE '#' || sta.SSTACODSISSI END "
    "FROM TSTA_STATI STA INNER JOIN TANACITT acitt ON sta.ISTAID = acitt.ISTAID "
    "WHERE acitt.IANAID = sit.IANAID ORDER BY acitt.ISTAID) AS CodCittadinanza2, "
    "CASE WHEN TSRPCNasc.ISTAID = 1 THEN TSRPCNasc.ssrpccodcata ELSE NULL END AS CodComuneNascita, "
    "ana.SANACOGNOME AS Cognome, "
    "COALESCE((SELECT FIRST 1 srpcres.ssrpccodcata FROM TABT_ABITAZ abt "
    "INNER JOIN TANAABT anabt ON anabt.IABTID = abt.IABTID "
    "INNER JOIN TABTLOC abtloc ON abtloc.IANAABTID = anabt.IANAABTID "
    "INNER JOIN TCOMCAP ccap ON ccap.ICOMCAPID = abt.ICOMCAPID "
    "INNER JOIN TSRPC srpcres ON srpcres.ISRPCID = ccap.ISRPCID "
    "INNER JOIN TCOM_COMUNI COM ON COM.ICOMID=SRPCRES.ICOMID "
    "WHERE anabt.IANAID = sit.IANAID AND abtloc.ILOCID = 2 AND srpcres.ISTAID = 1), "
    "(SELECT FIRST 1 'EEEE' FROM TABT_ABITAZ abt "
    "INNER JOIN TANAABT anabt ON anabt.IABTID = abt.IABTID "
    "INNER JOIN TABTLOC abtloc ON abtloc.IANAABTID = anabt.IANAABTID "
    "INNER JOIN TCOMCAP ccap ON ccap.ICOMCAPID = abt.ICOMCAPID "
    "INNER JOIN TSRPC srpcres ON srpcres.ISRPCID = ccap.ISRPCID "
    "WHERE anabt.IANAID = sit.IANAID AND abtloc.ILOCID = 2 AND srpcres.ISTAID > 1)) AS CodComuneResidenza, "
    "NULL AS Distretto, NULL AS RiservatoGestore5, NULL AS FlagStraniero, NULL AS Frazione, "
    "nomadi.SGRESDESC AS CodGruppoNomade, NULL AS RiservatoGestore6, ana.IANAID AS IDAlunno, "
    "(SELECT FIRST 1 abt.SABTINDIRIZZO FROM TABT_ABITAZ abt INNER JOIN TANAABT anabt ON anabt.IABTID = abt.IABTID "
    "INNER JOIN TABTLOC abtloc ON abtloc.IANAABTID = anabt.IANAABTID "
    "WHERE anabt.IANAID = sit.IANAID AND abtloc.ILOCID = 2) AS Indirizzo, "
    "NULL AS RiservatoGestore7, ac.SANACAGCODE AS Matricola, NULL AS RiservatoGestore8, NULL AS RiservatoGestore9, "
    "ana.SANANOME AS Nome, NULL AS RiservatoGestore10, "
    "(SELECT FIRST 1 sed2.ISEDID FROM TSED_SEDI sed2 WHERE sed2.ISEDID = :ID_SCUOLA) AS IDScuola, "
    "(CASE WHEN sex.SSEXSDESC = 'U' THEN 'M' ELSE sex.SSEXSDESC END) AS Sesso, "
    "NULL AS IndFrequenzaScuolaMaterna, NULL AS StatoCivile, TStaNasc.SSTACODSISSI AS StatoNascita, "
    "CASE WHEN (ana.SANASTATOSOGEI IS NULL) AND (COALESCE(ana.LANACODFISFITT, 0) = 1) THEN 98 "
    "WHEN (ana.SANASTATOSOGEI IS NULL) AND (COALESCE(ana.LANACODFISFITT, 0) = 0) THEN 52 "
    "ELSE ana.SANASTATOSOGEI END AS CodStatoSogei, "
    "NULL AS RiservatoGestore11, NULL AS RiservatoGestore12, NULL AS RiservatoGestore13, "
    "(SELECT com1.SCOMDESC FROM TSRPC srpc1 INNER JOIN TCOM_COMUNI com1 ON com1.ICOMID = srpc1.ICOMID "
    "WHERE srpc1.ISRPCID = ana.ISRPCID AND srpc1.ISTAID > 1) AS LuogoNascitaStaEstero "
    "FROM TSIT_SITUAZIONI sit INNER JOIN TANA_ANAGRAFICHE ana ON sit.IANAID = ana.IANAID "
    "INNER JOIN VANS_ANNISCOLAST Ans ON Ans.dAnsVeltaInizio = Sit.dStart "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN TDWGSED dwgsed ON dwgsed.IDWGSEDID = cls.IDWGSEDID "
    "INNER JOIN TSEDINF_SEDEINFO sinfo ON sinfo.ISEDID = dwgsed.ISEDID "
    "LEFT JOIN TSRPC TSRPCNasc ON TSRPCNasc.iSrpcId = ana.iSrpcId "
    "LEFT JOIN TCOM_COMUNI COMNasc ON COMNasc.ICOMID=TSRPCNasc.ICOMID "
    "LEFT JOIN TSCOM_COMUNI_SIDI SCOMNasc ON COMNasc.ISCOMID = SCOMNasc.ISCOMID "
    "LEFT JOIN TANAGRE ananomadi ON ananomadi.IANAID = ana.IANAID "
    "LEFT JOIN TGRE_GRUPPIETNICI nomadi ON nomadi.IGREID = ananomadi.IGREID "
    "LEFT JOIN TANACAG ac ON ac.IANAID = ana.IANAID AND (ac.ICAGID = 1) "
    "LEFT JOIN TSEX_SESSO sex ON sex.ISEXID = ana.ISEXID "
    "LEFT JOIN TANASTC astc ON astc.IANAID = ana.IANAID "
    "LEFT JOIN TSTCSEX sexstc ON sexstc.ISTCSEXID = astc.ISTCSEXID "
    "LEFT JOIN TSTCOLD stccold ON stccold.ISTCOLDID = sexstc.ISTCOLDID "
    "LEFT JOIN TSta_Stati TStaNasc ON (TStaNasc.iStaId = TSRPCNasc.iStaId) AND NOT(TStaNasc.iStaId = 1) "
    "LEFT JOIN TPOSATT patt ON patt.IPOSATTID = sit.IPOSATTID "
    "WHERE (ans.sAnsAnnoDesc = :sAnsAnnoDesc) AND sit.ISITORDINE = 1 AND COALESCE(cls.LCLSSERALE,0) = 0 "
    "AND sinfo.SSEDINFCODMECC = :MECC_COD AND patt.ISTAATTID IN (%s) "
    "AND (substring(sinfo.SSEDINFCODMECC from 3 for 2) IN ('AA', '1A', 'EE', '1E', 'MM', '1M', 'IC') "
    "OR EXISTS (SELECT 1 FROM TPST_PIANISTUDIO pst INNER JOIN TIND_INDIRIZZO ind ON ind.IINDID = pst.IINDID "
    "INNER JOIN TDOKIND_INDIRIZZI sind ON sind.IDOKINDID = ind.IINDID_P "
    "WHERE pst.IPSTID = cp.IPSTID AND sind.SDOKINDCLASS NOT IN ('SE', 'S3', 'S4'))) /*FLT_CLS*/");

// One row per first-order situation (ISITORDINE = 1) of the year label at the site, outside
// evening classes, with the same WHERE as SqlAlunni. Course and plan ids come only for school
// codes SS and MM. SitProg pads the pupil's situation count: 3 gives '0003', 12 gives '0012', and
// 100 or more gives NULL. The last four columns are not record fields; they feed the discard
// reasons.
const QString TDokFlussiAvvio::SqlSituazioni = QStringLiteral(
    "SELECT DISTINCT sit.DSITISCR AS DataIscrizione, sit.DSITTRARIT AS DataTrasferimento, "
    "cre.ICRECREDITO AS CreditoScolastico, acs.IACSANNOCORSO AS AnnoCorso, NULL AS RiservatoGestore1, "
    "(SELECT SUM(TOan.iOanSettimanali) FROM TMatRmaPst TMatRmaPst "
    "INNER JOIN TOan_OreAn TOan ON (TOan.iOanId = TMatRmaPst.iOanId) "
    "WHERE TMatRmaPst.iPstId = cp.iPstId AND TMatRmaPst.dDelete IS NULL ) AS OreSettimanali, "
    "sit.ISITPOSREG AS PosRegistro, NULL AS RiservatoGestore3, NULL AS RiservatoGestore4, "
    "sit.IISCID AS NumeroIscrizioni, sit.IANAID AS IDAlunno, Ans.IANSVALORE AS AnnoScolastico, "
    "NULL AS RiservatoGestore5, NULL AS RiservatoGestore6, NULL AS RiservatoGestore7, NULL AS RiservatoGestore8, "
    "NULL AS RiservatoGestore9, NULL AS RiservatoGestore10, NULL AS RiservatoGestore11, "
    "NULL AS RiservatoGestore12, NULL AS RiservatoGestore13, NULL AS ValoreCreditoFormativo, "
    "CASE WHEN cod.SSCODTIPOSCUOLA IN ('SS', 'MM') THEN codind.codindsidi ELSE NULL END AS Idcorso, "
    "NULL AS IDEsitoFinale, NULL AS IDMateriaEsonerata1, NULL AS IDMateriaEsonerata2, "
    "NULL AS IDMateriaEsonerata3, NULL AS RiservatoGestore14, NULL AS IDFornitoDi, "
    "CASE WHEN sit.itpsaid = 1 THEN 2 WHEN patt.ISTAATTID = 1 THEN 1 ELSE 0 END AS FlagSitScolasticaAttiva, "
    "NULL AS FlagAnticipoEsame, NULL AS RiservatoGestore16, NULL AS FlagDopoMensa, NULL AS FlagEsamePrivatista, "
    "NULL AS RiservatoGestore17, CASE WHEN sit.ISITMENSA = 1 THEN 1 ELSE 0 END AS FlagMensa, "
    "CASE WHEN sit.IIESID = 2 THEN 1 ELSE 0 END AS FlagPrivatista, "
    "CASE WHEN sit.itpsaid = 1 THEN NULL WHEN patt.ISTAATTID = 2 THEN 4 WHEN patt.ISTAATTID = 3 THEN 1 "
    "ELSE NULL END AS FlagTrasferito, "
    "NULL AS CodGiudizioFinale, NULL AS DescGiudizioBreve, NULL AS RiservatoGestore19, "
    "NULL AS IDMateriaAlternativa1, NULL AS IDMateriaAlternativa2, NULL AS IDMateriaAlternativa3, "
    "'0000' AS CodMezzoTrasporto1, '0000' AS CodMezzoTrasporto2, NULL AS GiudizzioNonAmmissione, "
    "NULL AS DescNote, NULL AS IDObbligoFormativo, NULL AS IDOrarioSettimanale, NULL AS PostScuola, "
    "NULL AS PreScuola, "
    "(SELECT (CASE WHEN COUNT(*) < 10 THEN '000'||COUNT(*) WHEN COUNT(*) < 100 THEN '00'||COUNT(*) END) "
    "FROM TSIT_SITUAZIONI sit2 WHERE sit2.IANAID = sit.IANAID) AS SitProg, "
    "NULL AS RiservatoGestore21, "
    "CASE WHEN cod.SSCODTIPOSCUOLA IN ('MM', 'SS') THEN sqo.sdokqocodicepianodistudi ELSE NULL END "
    "AS IDPianoStudio1, NULL AS IDPianoStudio2, "
    "(SELECT sed2.ISEDID FROM TSED_SEDI sed2 WHERE sed2.ISEDID = :ID_SCUOLA ) AS IDScuola, "
    "NULL AS RiservatoGestore22, sez.SSEZSDESC AS Sezione, NULL AS RiservatoGestore23, "
    "NULL AS RiservatoGestore24, NULL AS RiservatoGestore25, NULL AS RiservatoGestore26, "
    "NULL AS ValutaAnnoScol, NULL AS DataInizioFrequenza, NULL AS PrimaFrazTemporale, NULL AS RientroPome, "
    "sinfo.isedinfcodsedesidi AS IDSede, CASE WHEN pini.ISTAINIID = 3 THEN 'S' ELSE NULL END AS EsameIdoneita, "
    "indSIDI.SDOKINDCLASS, pst.spstldesc, indpst.sindldesc, sinfo.ssedinfldesc "
    "FROM TSIT_SITUAZIONI sit INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TPST_PIANISTUDIO pst ON pst.IPSTID = cp.IPSTID INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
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
    "LEFT JOIN tdokqo_dokquadrior SQO ON sqo.idokqoid = pst.idokqoid "
    "LEFT JOIN tcodind_codmecc codind ON codind.iindid = pst.iindid AND codind.icodansvalore = ans.iansvalore "
    "AND codind.codscuoladebole = sinfo.ssedinfcodmecc "
    "WHERE (ans.sAnsAnnoDesc = :sAnsAnnoDesc) AND sit.ISITORDINE = 1 AND COALESCE(cls.LCLSSERALE,0) = 0 "
    "AND sinfo.SSEDINFCODMECC = :MECC_COD AND patt.ISTAATTID IN (%s) "
    "AND (substring(sinfo.SSEDINFCODMECC from 3 for 2) IN ('AA', '1A', 'EE', '1E', 'MM', '1M', 'IC') "
    "OR EXISTS (SELECT 1 FROM TPST_PIANISTUDIO pst2 INNER JOIN TIND_INDIRIZZO ind2 ON ind2.IINDID = pst2.IINDID "
    "INNER JOIN TDOKIND_INDIRIZZI sind2 ON sind2.IDOKINDID = ind2.IINDID_P "
    "WHERE pst2.IPSTID = cp.IPSTID AND sind2.SDOKINDCLASS NOT IN ('SE', 'S3', 'S4'))) /*FLT_CLS*/");

using namespace TDokFlusso;

namespace {

// The pupils' and the situations' query: the pupil kinds pasted in, the site,
// the year and the code bound.
void apriFlusso(TDokContesto &Ctx, QSqlQuery &Query, const QString &Sql, int IdSede, const QString &CodMecc,
                const QString &AnnoScolastico)
{
    // ConTipiAlunni replaces %s before Apri sees the text; the three names are bound by name, and
    // both texts passed here use all three.
    Apri(Ctx, Query, TDokFlussiAvvio::ConTipiAlunni(Sql, Ctx.TipiAlunni),
         {{QStringLiteral(":ID_SCUOLA"), IdSede},
          {QStringLiteral(":sAnsAnnoDesc"), AnnoScolastico},
          {QStringLiteral(":MECC_COD"), CodMecc}});
}

const QString kDoppiApici = QStringLiteral("\"");

} // namespace

QString TDokFlussiAvvio::ConTipiAlunni(const QString &Sql, const QString &TipiAlunni)
{
    // Only digits 1 to 3 separated by single commas pass, e.g. "1,2,3" or "2"; "1, 2", an empty
    // list and "4" throw. The list is pasted into the SQL text rather than bound, so this check is
    // what limits what can reach the IN list.
    static const QRegularExpression soloTipi(QStringLiteral("^[1-3](,[1-3])*$"));
    if (!soloTipi.match(TipiAlunni).hasMatch())
        throw std::runtime_error(
            QStringLiteral("Elenco dei tipi di alunni non valido: \"%1\"").arg(TipiAlunni).toStdString());
    QString testo = Sql;
    // Every %s is replaced; each of the two texts has one, inside patt.ISTAATTID IN (...).
    testo.replace(QStringLiteral("%s"), TipiAlunni);
    return testo;
}

void TDokFlussiAvvio::EseguiAvvio(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                  const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    // ImpostaStato, and MostraAvanzamento on each row, are where a requested stop throws
    // TQxInterruzione.
    Ctx.ImpostaStato(QStringLiteral("001TB_USR_USER"));
    // The school comes first, because the situations check their IDScuola against cdsScuola and
    // RecordAlunni is given cdsScuola too.
    EsportaScuola(Ctx, CodPrenotazione, CodMecc, IdSede);
    Ctx.ImpostaStato(QStringLiteral("002TB_ALU_ALUNNI"));
    EsportaAlunni(Ctx, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
    Ctx.ImpostaStato(QStringLiteral("003TB_ALU_SIT"));
    // Situations come last, because each one checks its pupil id against cdsAlunni, which the step
    // before filled.
    EsportaSituazioni(Ctx, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
}

void TDokFlussiAvvio::EsportaScuola(TDokContesto &Ctx, const QString &CodPrenotazione, const QString &CodMecc,
                                    int IdSede)
{
    Table &t = Ctx.Anagrafe.cdsScuola;
    QSqlQuery q;
    // SqlScuola has no %s, so it is opened as it is, without ConTipiAlunni.
    Apri(Ctx, q, SqlScuola, {{QStringLiteral(":ID_SCUOLA"), IdSede}, {QStringLiteral(":COD_MECC"), CodMecc}});
    const QSqlRecord riga = q.record();
    // Worked out once from the result's columns before the first row, and reused by ValoriRiga for
    // every row.
    const std::vector<int> pos = Posizioni(riga, t);
    const int iIDScuola = t.fieldIndex(QStringLiteral("IDScuola"));
    const int qIDScuola = riga.indexOf(QStringLiteral("IDScuola"));
    const int qCodComune = riga.indexOf(QStringLiteral("CodComune"));
    Scarto scarta(t);

    // Built from the booking code; it turns the site's database id into the school id written in
    // IDScuola. The situations flow builds the same conversion, so their IDScuola can be checked
    // against this record.
    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        // The number shown is t.recNo() taken before the append. The call also empties
        // RiferimentiMancanti before this row's checks.
        Ctx.MostraAvanzamento(t.recNo());
        ValoriRiga(q, pos, valori);
        valori[iIDScuola] = idScuola(q.value(qIDScuola));
        t.append(valori);
        // A missing municipality code does not stop the run: it is recorded against the row just
        // appended, as every scarta call here is, after t.append.
        if (Vuoto(q.value(qCodComune)))
            scarta(QStringLiteral("Codice castastale comune scuola"), false);
        TDokUtil::SegnalaRiferimentiMancanti(t, Ctx.RiferimentiMancanti);
    }
    ControllaLettura(Ctx, q);
    const bool completa = TDokUtil::ControllaObbligatori(
        t, {QStringLiteral("CodMeccDebole"), QStringLiteral("IDScuola")}, CodPrenotazione);
    // A false result stops the run with the site data the operator should check.
    if (!completa)
        throw std::runtime_error("Nelle informazioni sulla scuola mancano dei dati obbligatori.\r\r\n"
                                 "Controllare di aver inserito: \r\n  - Comune \r\n  - Denominazione\r\n"
                                 "  - Indirizzo\r\n  - Tipo\\Ordine\\Grado");
}

void TDokFlussiAvvio::EsportaAlunni(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                    const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    QSqlQuery q;
    // SqlAlunni gives the first and second citizenship by state id, prefixed with # when the state
    // has an end date, and sends sex U as M. A null SOGEI state becomes 98 or 52 depending on the
    // fictitious-code flag.
    apriFlusso(Ctx, q, SqlAlunni, IdSede, CodMecc, AnnoScolastico);
    // RecordAlunni does the row work for the pupils; DataAggSogei and DataNascita are the two
    // fields it is given by name.
    RecordAlunni(Ctx, q, Ctx.Anagrafe.cdsAlunni, Ctx.Anagrafe.cdsScuola, CodPrenotazione,
                 {QStringLiteral("DataAggSogei"), QStringLiteral("DataNascita")});
}

void TDokFlussiAvvio::EsportaSituazioni(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                        const QString &AnnoScolastico, const QString &CodPrenotazione)
{
    TdmDokDataSetsAnagrafe &ana = Ctx.Anagrafe;
    Table &t = ana.cdsCurriculum;
    QSqlQuery q;
    apriFlusso(Ctx, q, SqlSituazioni, IdSede, CodMecc, AnnoScolastico);
    const QSqlRecord riga = q.record();
    // Beyond matching names, the record's RiservatoGestore15 takes the query's IDFornitoDi column.
    // iFornitoDi below then replaces that copied value with the checked reference.
    const std::vector<int> pos =
        Posizioni(riga, t, {{QStringLiteral("RiservatoGestore15"), QStringLiteral("IDFornitoDi")}});
    auto col = [&](const char *nome) { return t.fieldIndex(QLatin1String(nome)); };
    // col gives a field of the record and src a column of the query; QSqlRecord::indexOf gives -1
    // for a missing name.
    auto src = [&](const char *nome) { return riga.indexOf(QLatin1String(nome)); };

    const int iDataIscrizione = col("DataIscrizione"), qDataIscrizione = src("DataIscrizione");
    const int iDataTrasferimento = col("DataTrasferimento"), qDataTrasferimento = src("DataTrasferimento");
    const int interi[] = {col("CreditoScolastico"), col("AnnoCorso"), col("OreSettimanali"), col("PosRegistro"),
                          col("NumeroIscrizioni")};
    const int iIDAlunno = col("IDAlunno"), qIDAlunno = src("IDAlunno");
    const int iIDEsitoFinale = col("IDEsitoFinale");
    const int esonerate[] = {col("IDMateriaEsonerata1"), col("IDMateriaEsonerata2"), col("IDMateriaEsonerata3")};
    const int alternative[] = {col("IDMateriaAlternativa1"), col("IDMateriaAlternativa2"),
                               col("IDMateriaAlternativa3")};
    const int iFornitoDi = col("RiservatoGestore15");
    const int iIDObbligoFormativo = col("IDObbligoFormativo");
    const int iIDOrarioSettimanale = col("IDOrarioSettimanale");
    const int iIDPianoStudio1 = col("IDPianoStudio1"), qIDPianoStudio1 = src("IDPianoStudio1");
    const int iIDScuola = col("IDScuola"), qIDScuola = src("IDScuola");
    // Firebird returns unquoted aliases in upper case and QSqlRecord::indexOf ignores case, so
    // "IDCorso" finds the Idcorso column and the last four names find their plain columns.
    const int qIDCorso = src("IDCorso"), qIDSede = src("IDSede"), iIDSede = col("IDSede");
    const int qClasse = src("SDOKINDCLASS"), qPiano = src("SPSTLDESC"), qIndirizzo = src("SINDLDESC");
    const int qSede = src("SSEDINFLDESC");
    Scarto scarta(t);

    const QString &tipo = Ctx.TipoScuolaScelto;
    // The type confirmed earlier in the run. An empty type counts as not secondary, so the plan
    // and course reasons below apply only to other types, e.g. MEDIA or SUPERIORE.
    const bool secondaria = !(tipo == QLatin1String("MATERNA") || tipo == QLatin1String("ELEMENTARE") || tipo.isEmpty());

    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        // IeFP courses (Q3, Q4) have no SIDI study plan of their own.
        const QString classe = Testo(q.value(qClasse)).toUpper();
        const bool iefp = classe == QLatin1String("Q3") || classe == QLatin1String("Q4");
        // An IeFP row gets an empty plan id even when the query gives one.
        const QString piano = iefp ? QString() : Testo(q.value(qIDPianoStudio1));

        Ctx.MostraAvanzamento(t.recNo());
        QString &mancanti = Ctx.RiferimentiMancanti;
        ValoriRiga(q, pos, valori);
        // Dates become ISO text and the five numbers become an integer or 0 before any reference
        // is looked up.
        valori[iDataIscrizione] = DataIso(q.value(qDataIscrizione));
        valori[iDataTrasferimento] = DataIso(q.value(qDataTrasferimento));
        for (int i : interi)
            valori[i] = InteroOZero(valori[i]);
        // Each lookup gets the store, its key field, the id in its SIDI form (IdSidi with the
        // booking code) and mancanti. mancanti gathers what this row misses and is reported after
        // the append.
        valori[iIDAlunno] = TDokUtil::VerificaRiferimento(
            ana.cdsAlunni, QStringLiteral("IDAlunno"), TDokUtil::IdSidi(Testo(q.value(qIDAlunno)), CodPrenotazione),
            mancanti);
        // The query gives these lookups nothing today; they stay so that a value
        // would be checked like every other reference.
        valori[iIDEsitoFinale] = TDokUtil::VerificaRiferimento(
            ana.cdsEsiti, QStringLiteral("IDEsito"),
            TDokUtil::IdSidi(TDokUtil::Base36(Testo(valori[iIDEsitoFinale])), CodPrenotazione), mancanti);
        // Used for both the exempted and the alternative subjects, all looked up in cdsMaterie.
        auto materia = [&](int i) {
            valori[i] = TDokUtil::VerificaRiferimento(ana.cdsMaterie, QStringLiteral("IDMateria"),
                                                      TDokUtil::IdSidi(Testo(valori[i]), CodPrenotazione), mancanti);
        };
        for (int i : esonerate)
            materia(i);
        valori[iFornitoDi] =
            TDokUtil::VerificaRiferimento(Ctx.Rilevazioni.cdsFoglioIscrizione, QStringLiteral("IDFoglioIscr"),
                                          TDokUtil::IdSidi(Testo(valori[iFornitoDi]), CodPrenotazione), mancanti);
        for (int i : alternative)
            materia(i);
        valori[iIDObbligoFormativo] = TDokUtil::VerificaRiferimento(
            ana.cdsObbligoFormativo, QStringLiteral("IDObbligoFormativo"),
            TDokUtil::IdSidi(Testo(valori[iIDObbligoFormativo]), CodPrenotazione), mancanti);
        // The weekly timetable id is looked up as it is, without IdSidi.
        valori[iIDOrarioSettimanale] =
            TDokUtil::VerificaRiferimento(Ctx.Rilevazioni.cdsOrarioSettimanale, QStringLiteral("IDOrarioSett"),
                                          Testo(valori[iIDOrarioSettimanale]), mancanti);
        // The plan id decided above, empty for IeFP rows, overrides the copied column.
        valori[iIDPianoStudio1] = piano;
        valori[iIDScuola] = TDokUtil::VerificaRiferimento(ana.cdsScuola, QStringLiteral("IDScuola"),
                                                          idScuola(q.value(qIDScuola)), mancanti);
        // The append comes only after every field of valori is set, and the discard reasons follow
        // it.
        ControllaLarghezza(t, iIDSede, Testo(q.value(qIDSede)));
        t.append(valori);

        // Each failed check replaces the reason of the one before.
        if (Vuoto(piano) && secondaria && !iefp)
            scarta(QStringLiteral("Il piano di studi ") + kDoppiApici + Testo(q.value(qPiano)) + kDoppiApici
                       + QStringLiteral(" non ha associato il Quadro Orario scaricato da SIDI"),
                   false);
        // Given the order, a secondary row that lacks both its SIDI address and its SIDI site
        // keeps only the site reason. The course check does not spare IeFP rows.
        if (Vuoto(q.value(qIDCorso)) && secondaria)
            scarta(QStringLiteral("L'indirizzo  ") + kDoppiApici + Testo(q.value(qIndirizzo)) + kDoppiApici
                       + QStringLiteral(" non ha associato l'indirizzo SIDI, eseguire un CONFRONTA DATI SIDI"),
                   false);
        // This check applies to every school type.
        if (Vuoto(q.value(qIDSede)))
            scarta(QStringLiteral("La sede  ") + kDoppiApici + Testo(q.value(qSede)) + kDoppiApici
                       + QStringLiteral(" non ha associata la sede SIDI, eseguire un CONFRONTA DATI SIDI"),
                   false);
        // Reported for this row after its reasons, with mancanti filled by the lookups above.
        TDokUtil::SegnalaRiferimentiMancanti(t, mancanti);
    }
    ControllaLettura(Ctx, q);
    // The return value is not used here, unlike in EsportaScuola, so what happens to rows missing
    // one of these six fields rests on ControllaObbligatori alone.
    TDokUtil::ControllaObbligatori(t,
                                   {QStringLiteral("IDAlunno"), QStringLiteral("AnnoScolastico"),
                                    QStringLiteral("FlagSitScolasticaAttiva"), QStringLiteral("SitProg"),
                                    QStringLiteral("IDScuola"), QStringLiteral("Sezione")},
                                   CodPrenotazione);
}
