/*
 * Builds two end-of-year SIDI exports into the tables of TdmDokDataSetsScrutini: the analytical
 * scrutiny, with one row per pupil and subject, and the final outcomes of selected courses, with
 * one row per pupil. Each run fills its SQL template, reads the rows through TDokFlusso::Apri and
 * appends them to its table. Messaggi writes each failed check once per situation and message into
 * cdsErr. The E column then holds 0 for rows that go and 1 for rows held back, and mostraRiepilogo
 * shows those totals with a non-attending count. Missing columns, subject ids that do not fit and
 * an unknown school type throw std::runtime_error.
 */
#include "TDokFlussiScrutini.h"

#include "TDokContesto.h"
#include "TDokDomande.h"
#include "TDokFlusso.h"
#include "TDokMappaReligione.h"
#include "TDokSql.h"
#include "TDokUtil.h"
#include "TDokValore.h"
#include "TQxInteraction.h"
#include "TdmDokDataSetsScrutini.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>
#include <stdexcept>

namespace {

// A row whose year does not count (an auditor, a year not valid, attendance
// code 3) carries no subject, no vote and no order among the subjects.
const QString kNonConta = QStringLiteral(
    "(COALESCE(sit.ITPSAID, 0) = 1 OR COALESCE(pf.ISTAFINID, 0) = 13 OR COALESCE(sit.IFREQID, 0) = 3)");
// The subset of kNonConta without the ITPSAID = 1 case: it marks a year as not valid, so VALIDITA
// reads 2 for it and the negative-vote rule of the run is skipped.
const QString kNonValido = QStringLiteral("(COALESCE(pf.ISTAFINID, 0) = 13 OR COALESCE(sit.IFREQID, 0) = 3)");

// %1 takes kNonValido. Traced: ITPSAID 1 gives -1 before anything else; final state 13 or
// attendance 3 gives 2; otherwise IFREQID less one, so a null IFREQID gives 0 and IFREQID 2 gives
// 1.
const QString kValidita = QStringLiteral(
    "CASE WHEN COALESCE(sit.ITPSAID, 0) = 1 THEN -1 WHEN %1 THEN 2 ELSE COALESCE(sit.IFREQID, 1) - 1 END AS VALIDITA");

const QString kSqlScrutini = QStringLiteral(
    "SELECT DISTINCT ana.SANACOGNOME, ana.SANANOME, cls.SCLSDESC, sit.ISITID, "
    "CASE WHEN %2 THEN NULL ELSE csm.ICLSSESMATID END AS ICLSSESMATID, "
    "CASE WHEN %2 THEN NULL ELSE liv.SLIVSDESC END AS SLIVSDESC, "
    "pst.SPSTLDESC, ses.SSESDESC, "
    "sed.SSEDMECCOD AS COD_MECC, "
    "ans.IANSVALORE || substring(ans.SANSANNODESC from 8 for 2) AS ANNO_SCOL, "
    "ses.IFTSID AS IDFT_SIDI, ana.SANACODALUSIDI AS COD_ALU_SIDI, cls.IACSANNOCORSO AS ANNO_CORSO, "
    "sind.SDOKINDCODMIN AS COD_IND_SIDI, %3, CASE WHEN %1 THEN 0 ELSE 1 END AS CONTA, "
    "/*ESITO*/ "
    "CASE WHEN %1 THEN NULL ELSE smat.SDOKMATCODSIDI END AS COD_MAT_SIDI, "
    "CASE WHEN %1 THEN -1 ELSE mr.IMATID END AS COD_MAT_NORV, "
    "CASE WHEN %1 THEN NULL ELSE mat.SMATLDESC END AS MAT_DESC, "
    "CASE WHEN %1 THEN NULL "
    "WHEN UPPER(liv.SLIVSDESC) = 'NC' OR liv.SLIVSDESC = '0' THEN 'NON CLASSIFICATO' "
    "WHEN liv.SLIVSDESC = '1' THEN 'UNO' WHEN liv.SLIVSDESC = '2' THEN 'DUE' "
    "WHEN liv.SLIVSDESC = '3' THEN 'TRE' WHEN liv.SLIVSDESC = '4' THEN 'QUATTRO' "
    "WHEN liv.SLIVSDESC = '5' THEN 'CINQUE' WHEN liv.SLIVSDESC = '6' THEN 'SEX' "
    "WHEN liv.SLIVSDESC = '7' THEN 'SETTE' WHEN liv.SLIVSDESC = '8' THEN 'OTTO' "
    "WHEN liv.SLIVSDESC = '9' THEN 'NOVE' WHEN liv.SLIVSDESC = '10' THEN 'DIECI' "
    "WHEN UPPER(liv.SLIVSDESC) LIKE '%ES%' OR UPPER(liv.SLIVSDESC) LIKE '%NA%' THEN 'ESONERO' "
    "WHEN COALESCE(liv.SLIVSDESC, '') = '' THEN NULL "
    "ELSE '-1' END AS VOTO, "
    // A row that does not count has no subject, so no absences of one either.
    "CASE WHEN %1 THEN 0 ELSE COALESCE(ass.IASSORE, 0) END AS ASSENZE, "
    "/*ESITO_DIFF*/, "
    "mat.SMATCODVELTA AS MATERIA_IS, liv.SLIVSDESC AS VOTO_CORTO, liv.SLIVLDESC AS VOTO_LUNGO, "
    "ana.SANA2LINGCOM, ana.SANASTRUMUS, dokdisc.SDOKDISCDESC, pst.IDOKQOID, sqod.SDOKQODSCODDISCIMINISTERIALE, "
    "pst.SPSTLDESC AS SPSTLDESC_QO, "
    "CASE WHEN cls.IACSANNOCORSO IN (3, 4) THEN COALESCE((SELECT FIRST 1 CAST(cre.ICRECREDITO AS VARCHAR(11)) "
    "FROM TCRE_CREDITI cre WHERE cre.ISITID = sit.ISITID AND cre.ICRECREDITO > 0 ORDER BY cre.ICREID), '') "
    "ELSE '' END AS CREDITO_3, "
    // DISTINCT needs the order's columns among its own.
    "cls.ICLSORDINE, CASE WHEN %1 THEN NULL ELSE mrp.IMATRMAPSTORDINE END AS ORDINE_MATERIA "
    "FROM TSIT_SITUAZIONI sit "
    "INNER JOIN TANA_ANAGRAFICHE ana ON ana.IANAID = sit.IANAID "
    "INNER JOIN VANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = sit.DSTART "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TPST_PIANISTUDIO pst ON pst.IPSTID = cp.IPSTID "
    "LEFT JOIN TIND_INDIRIZZO ind ON ind.IINDID = pst.IINDID "
    "LEFT JOIN TDOKIND_INDIRIZZI sind ON sind.IDOKINDID = ind.IINDID_P "
    "INNER JOIN VCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN VSED_SEDI sed ON sed.IDWGID = cls.IDWGID "
    "INNER JOIN TPOSATT patt ON patt.IPOSATTID = sit.IPOSATTID "
    "LEFT JOIN TPOSFIN pf ON pf.IPOSFINID = sit.IPOSFINID "
    "INNER JOIN TCLSSES cs ON cs.ICLSID = cp.ICLSID "
    "INNER JOIN TANSSESDWG asd ON asd.IANSSESDWGID = cs.IANSSESDWGID "
    "INNER JOIN TSES_SESSIONE ses ON ses.ISESID = asd.ISESID "
    "INNER JOIN TCLSSESMAT csm ON csm.ICLSSESID = cs.ICLSSESID "
    "INNER JOIN TMATRMA mr ON mr.IMATRMAID = csm.IMATRMAID "
    "INNER JOIN TMATRMAPST mrp ON mrp.IMATRMAID = mr.IMATRMAID AND mrp.IPSTID = cp.IPSTID "
    "INNER JOIN TMAT_MATERIE mat ON mat.IMATID = mr.IMATID "
    "LEFT JOIN TDOKMAT_MATERIE smat ON smat.IDOKMATID = mrp.IMATSIDIID "
    "LEFT JOIN TDOKDISC_DISCIPLIN dokdisc ON dokdisc.IDOKDISCID = mrp.IDOKDISCID "
    "LEFT JOIN TCLSMATCMP cmc ON cmc.ICLSSESMATID = csm.ICLSSESMATID "
    "LEFT JOIN TVOT_VOTI vot ON vot.ICLSMATCMPID = cmc.ICLSMATCMPID AND vot.ISITID = sit.ISITID "
    "LEFT JOIN TSCALIV sl ON sl.ISCALIVID = vot.ISCALIVID "
    "LEFT JOIN TLIV_LIVELLI liv ON liv.ILIVID = sl.ILIVID "
    "LEFT JOIN TCMPSCA csc ON csc.ICMPSCAID = cmc.ICMPSCAID "
    "LEFT JOIN TCMP_COMPONENTI cmp ON cmp.ICMPID = csc.ICMPID "
    "LEFT JOIN TASS_ASSENZE ass ON ass.ICLSSESMATID = csm.ICLSSESMATID AND ass.ISITID = sit.ISITID "
    "LEFT JOIN TDOKQO_DOKQUADRIOR sqo ON sqo.IDOKQOID = pst.IDOKQOID "
    "LEFT JOIN TDOKQODS_DOKQODISC sqod ON sqod.SDOKQODSANNOSCOLASTICO = sqo.SDOKQOANNOSCOLASTICO "
    "AND sqod.SDOKQODSCODDISCIMINISTERIALE = smat.SDOKMATCODSIDI "
    "INNER JOIN TCLS_CLASSI C ON C.ICLSID = CLS.ICLSID "
    "LEFT JOIN TTPSA_TIPOSTAALU TPSA ON TPSA.ITPSAID = SIT.ITPSAID "
    "WHERE ans.SANSANNODESC = :SANSANNODESC AND sed.SSEDMECCOD = :COD_MEC AND asd.IANSSESDWGID = :IANSSESDWGID "
    "AND sit.ISITORDINE = 1 "
    "AND (mrp.IMATRMAPSTINMEDIA = 1 OR COALESCE(mat.SMATCODVELTA, '') = 'RELIGIONE') "
    "AND patt.ISTAATTID = 1 "
    "AND COALESCE(csc.ICMPSCATASS, 0) = 0 "
    "AND (UPPER(cmp.SCMPLDESC) LIKE '%UNICO%' "
    "OR csc.ICMPSCAID IN (SELECT csc1.ICMPSCAID FROM TCLSSESMAT csm1 "
    "INNER JOIN TMATRMA mr1 ON mr1.IMATRMAID = csm1.IMATRMAID "
    "INNER JOIN TMAT_MATERIE mat1 ON mat1.IMATID = mr1.IMATID "
    "INNER JOIN TCLSMATCMP cmc1 ON cmc1.ICLSSESMATID = csm1.ICLSSESMATID "
    "INNER JOIN TCMPSCA csc1 ON csc1.ICMPSCAID = cmc1.ICMPSCAID "
    "WHERE csm1.ICLSSESMATID = csm.ICLSSESMATID AND mat1.SMATCODVELTA = 'CONDOTTA') "
    "OR UPPER(cmp.SCMPLDESC) LIKE '%RELIGIONE%') "
    "AND sind.SDOKINDCLASS NOT IN ('SE', 'Q3', 'Q4', 'S3', 'S4') "
    "AND COALESCE(c.LCLSSERALE,0) = 0 "
    "/*FLT_CLS*/ /*FILTER_SOSP*/ "
    "ORDER BY cls.ICLSORDINE, ana.SANACOGNOME, ana.SANANOME, ORDINE_MATERIA");

const QString kEsitoSuperiore = QStringLiteral(
    "CASE WHEN sit.IPOSFINID_SOSP IS NULL AND pf.ISTAFINID = 1 THEN 22 "
    "WHEN sit.IPOSFINID_SOSP IS NULL AND pf.ISTAFINID IN (2, 13) THEN 27 "
    "WHEN sit.IPOSFINID_SOSP IS NULL AND pf.ISTAFINID = 11 THEN 46 "
    "WHEN sit.IPOSFINID_SOSP IS NOT NULL THEN 46 ELSE NULL END AS ESITO,");
// Only suspended situations get a deferred outcome: final state 1 gives 22, 2 gives 27, anything
// else NULL.
const QString kEsitoDiffSuperiore = QStringLiteral(
    "CASE WHEN sit.IPOSFINID_SOSP IS NOT NULL AND pf.ISTAFINID = 1 THEN 22 "
    "WHEN sit.IPOSFINID_SOSP IS NOT NULL AND pf.ISTAFINID = 2 THEN 27 ELSE NULL END AS ESITO_DIFF");
// MM outcomes depend on the course year: final state 1 gives 2 in years 1 and 2 and 1 in year 3;
// states 2 or 13 give 11 and 10; in year 3 states 3 and 4 also give 1 and 10. Any other pair is
// NULL.
const QString kEsitoMedia = QStringLiteral(
    "CASE WHEN pf.ISTAFINID = 1 AND cls.IACSANNOCORSO IN (1, 2) THEN 2 "
    "WHEN pf.ISTAFINID IN (2, 13) AND cls.IACSANNOCORSO IN (1, 2) THEN 11 "
    "WHEN pf.ISTAFINID = 1 AND cls.IACSANNOCORSO = 3 THEN 1 "
    "WHEN pf.ISTAFINID IN (2, 13) AND cls.IACSANNOCORSO = 3 THEN 10 "
    "WHEN pf.ISTAFINID = 3 AND cls.IACSANNOCORSO = 3 THEN 1 "
    "WHEN pf.ISTAFINID = 4 AND cls.IACSANNOCORSO = 3 THEN 10 ELSE NULL END AS ESITO,");
// MM sites have no deferred outcome; the cast gives the NULL column an integer type.
const QString kEsitoDiffMedia = QStringLiteral("CAST(NULL AS INTEGER) AS ESITO_DIFF");

// SessioneDifferita reads this one value and treats 3 as a deferred session.
const QString kSqlDifferita =
    QStringLiteral("SELECT ISFIID FROM TANSSESDWG WHERE IANSSESDWGID = :IANSSESDWGID");

// The insufficient votes of the session; HaVotoNegativo asks for one situation,
// the flow for every situation of the chosen classes at once.
const QString kCorpoVotoNegativo = QStringLiteral(
    "FROM TSIT_SITUAZIONI sit "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TCLSSES cs ON cs.ICLSID = cp.ICLSID "
    "INNER JOIN TCLSSESMAT csm ON csm.ICLSSESID = cs.ICLSSESID "
    "INNER JOIN TMATRMA mr ON mr.IMATRMAID = csm.IMATRMAID "
    "INNER JOIN TMAT_MATERIE mat ON mat.IMATID = mr.IMATID "
    "INNER JOIN TCLSMATCMP cmc ON cmc.ICLSSESMATID = csm.ICLSSESMATID "
    "INNER JOIN TVOT_VOTI vot ON vot.ISITID = sit.ISITID AND vot.ICLSMATCMPID = cmc.ICLSMATCMPID "
    "INNER JOIN TSCALIV sl ON sl.ISCALIVID = vot.ISCALIVID "
    "INNER JOIN TLIV_LIVELLI liv ON liv.ILIVID = sl.ILIVID "
    "INNER JOIN TCMPSCA csc ON csc.ICMPSCAID = cmc.ICMPSCAID "
    "INNER JOIN TCMP_COMPONENTI cmp ON cmp.ICMPID = csc.ICMPID "
    "INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "WHERE cs.IANSSESDWGID = :IANSSESDWGID AND COALESCE(mat.SMATCODVELTA, '') <> 'RELIGIONE' "
    "AND UPPER(liv.SLIVSDESC) NOT IN ('ES', 'NA') AND COALESCE(sl.ISCALIVSUFFICIENTE, 0) = 0 "
    "AND COALESCE(csc.ICMPSCATASS, 0) = 0 "
    "AND (UPPER(cmp.SCMPLDESC) LIKE '%UNICO%' OR UPPER(cmp.SCMPLDESC) LIKE '%CONDOTTA%') ");
// Built during start-up from kCorpoVotoNegativo, so it must stay below it: dynamic initialization
// inside one file runs in definition order.
const QString kSqlVotoNegativo =
    QStringLiteral("SELECT COUNT(*) ") + kCorpoVotoNegativo + QStringLiteral("AND sit.ISITID = :ISITID");
const QString kSqlSituazioniVotoNegativo =
    QStringLiteral("SELECT DISTINCT sit.ISITID ") + kCorpoVotoNegativo + QStringLiteral("/*FLT_CLS*/");

// Counts first situations whose ISTAATTID is not 1; the text binds no parameter and takes its
// class choice only through the marker.
const QString kSqlNonFrequentantiClassi = QStringLiteral(
    "SELECT COUNT(*) FROM TSIT_SITUAZIONI sit "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TPOSATT pa ON pa.IPOSATTID = sit.IPOSATTID "
    "INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "WHERE pa.ISTAATTID <> 1 AND sit.ISITORDINE = 1 /*FLT_CLS*/");

// Counted on the exported site only: the pupils of other sites are not this
// summary's business.
const QString kSqlNonFrequentantiEsiti = QStringLiteral(
    "SELECT COUNT(*) FROM TSIT_SITUAZIONI sit "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TPOSATT pa ON pa.IPOSATTID = sit.IPOSATTID "
    "INNER JOIN TPST_PIANISTUDIO pst ON pst.IPSTID = cp.IPSTID "
    "INNER JOIN TIND_INDIRIZZO ind ON ind.IINDID = pst.IINDID "
    "INNER JOIN TDOKIND_INDIRIZZI sind ON sind.IDOKINDID = ind.IINDID_P "
    "INNER JOIN VCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN VSED_SEDI sed ON sed.IDWGSEDID = cls.IDWGSEDID "
    "WHERE pa.ISTAATTID <> 1 AND sind.SDOKINDCLASS IN ('SE', 'Q3', 'Q4', 'PQ', 'S3', 'S4') "
    "AND SIT.DSTART = :DSTART AND sed.SSEDMECCOD = :COD_MEC");

// The LEFT JOIN keeps the situation's row when it has no final state, so CodiceEsitoSIDI still
// sees its attendance code.
const QString kSqlEsitoSidi = QStringLiteral(
    "SELECT sit.IFREQID, pf.ISTAFINID FROM TSIT_SITUAZIONI sit "
    "LEFT JOIN VPOSFIN pf ON pf.IPOSFINID = sit.IPOSFINID WHERE sit.ISITID = :ISITID");

const QString kAlunnoSenzaCodice =
    QStringLiteral("  - CODICE ALUNNO SIDI: fare un aggiornamento dati SOGEI dal programma Alunni");
const QString kSenzaEsito = QStringLiteral("  - ESITO FINALE: associare un esito finale all'alunno");

// The subjects whose discipline names them better than the school's own name.
const QSet<QString> kMaterieDisciplina{
    QStringLiteral("2015"), QStringLiteral("2014"), QStringLiteral("I025"), QStringLiteral("I026"),
    QStringLiteral("I027"), QStringLiteral("I029"), QStringLiteral("I030"), QStringLiteral("I031"),
    QStringLiteral("I032"), QStringLiteral("I033"), QStringLiteral("I034"), QStringLiteral("I035"),
    QStringLiteral("I036"), QStringLiteral("I037"), QStringLiteral("I038"), QStringLiteral("I197")};

// The pupils' messages of one run: one row per pupil and message, the counter
// advancing with every failed check.
class Messaggi
{
public:
    // Holds a reference to cdsErr, so the table must outlive the object; both runs clear it just
    // before building one.
    explicit Messaggi(dataset::Table &cdsErr) : m_err(cdsErr) {}

    // Adds a row only the first time a situation gets a given message, yet counts every call: two
    // identical calls for situation 7 write one row numbered 0 and leave the counter at 2, so row
    // numbers can skip.
    void Registra(int IdSituazione, const QString &Alunno, const QString &Messaggio)
    {
        // A number holds no newline, so the key maps back to exactly one situation and one
        // message.
        const QString chiave = QString::number(IdSituazione) + QLatin1Char('\n') + Messaggio;
        if (!m_visti.contains(chiave)) {
            m_visti.insert(chiave);
            m_err.append({m_contatore, IdSituazione, Alunno, Messaggio, 1});
            m_situazioni.insert(IdSituazione);
        }
        ++m_contatore;
    }
    // True once any message was written for the situation; the analytical run leaves such
    // situations at E = 1.
    bool HaMessaggi(int IdSituazione) const { return m_situazioni.contains(IdSituazione); }

private:
    dataset::Table &m_err;
    // Position given to each message row; duplicates advance it too.
    int m_contatore = 0;
    // Keys already written, situation plus message.
    QSet<QString> m_visti;
    // Situations with at least one message, read by HaMessaggi.
    QSet<int> m_situazioni;
};

// The heading naming the pupil, stored beside each message text and passed to the width check.
QString rigaAlunno(const QString &Cognome, const QString &Nome, const QString &Classe)
{
    return QStringLiteral("- Campi obbligatori mancanti per l'alunno: ") + Cognome + QLatin1Char(' ') + Nome
           + QStringLiteral(" della classe ") + Classe;
}

// The columns of a query by name, looked up once.
class Colonne
{
public:
    explicit Colonne(const QSqlQuery &q) : m_record(q.record()) {}
    // Returns the field's position or throws naming the alias, so a renamed column fails before
    // any row is read instead of reading the wrong field.
    int operator()(const char *nome) const
    {
        const int i = m_record.indexOf(QLatin1String(nome));
        if (i < 0)
            throw std::runtime_error(QStringLiteral("Colonna %1 mancante").arg(QLatin1String(nome)).toStdString());
        return i;
    }

private:
    QSqlRecord m_record;
};

// Reads column 0 of the first row of a COUNT query; a query with no row goes to TDokSql::Errore.
int contaUno(QSqlQuery &q, const QSqlDatabase &Db)
{
    if (!q.next())
        TDokSql::Errore(q, Db);
    return q.value(0).toInt();
}

// Distinct non-zero pupil codes among the rows with the given E.
int alunniDistinti(const dataset::Table &t, int E)
{
    const int e = t.fieldIndex(QStringLiteral("E"));
    const int alunno = t.fieldIndex(QStringLiteral("Cod_ALU_SIDI"));
    QSet<int> codici;
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record r = t.recordAt(n);
        // Null E, null code and code 0 are all left out, so pupils without a SIDI code enter
        // neither total: rows with codes 5, 5 and 9 and E 0 count 2.
        if (!r.isNull(e) && r.asInteger(e) == E && !r.isNull(alunno) && r.asInteger(alunno) != 0)
            codici.insert(r.asInteger(alunno));
    }
    return int(codici.size());
}

// Counts rows, not pupils; a null E is never counted, even against E 0.
int righeConE(const dataset::Table &t, int E)
{
    const int e = t.fieldIndex(QStringLiteral("E"));
    int n = 0;
    for (int i = 1; i <= t.recordCount(); ++i)
        if (t.recordAt(i).asInteger(e) == E && !t.recordAt(i).isNull(e))
            ++n;
    return n;
}

// Totali carries exported, not exported and non-attending counts in that order; Esiti is the
// outcome list PreparaEsiti builds from the flow table.
void mostraRiepilogo(TDokContesto &Ctx, dataset::Table &Flusso, int Esportati, int NonEsportati,
                     int NonFrequentanti)
{
    const QVariantList esiti = TdmDokDataSetsScrutini::PreparaEsiti(Flusso);
    Ctx.Interazione.Ask(QString::fromLatin1(TDokDomande::kRiepilogoEsiti),
                        {{QStringLiteral("Totali"), QVariantList{Esportati, NonEsportati, NonFrequentanti}},
                         {QStringLiteral("Esiti"), esiti}});
}

using TDokFlusso::ControllaLarghezza;
using TDokFlusso::ControllaLettura;
using TDokValore::InteroOZero;
using TDokValore::Testo;
using TDokValore::Vuoto;

// A local subject id as Cod_MAT_LOC holds it, or the error that stops the run:
// an id that does not format, or formats longer than the column, would name
// another subject once cut.
QString codiceMateriaLocale(int IdMateria, const QString &Descrizione, int Larghezza)
{
    QString codice;
    bool valido = true;
    try {
        codice = TDokUtil::FormattaIdScuola(IdMateria);
    } catch (const std::runtime_error &) {
        valido = false;
    }
    if (!valido || codice.size() > Larghezza)
        throw std::runtime_error(QStringLiteral("ID Scuola non valido: materia %1, id %2")
                                     .arg(Descrizione)
                                     .arg(IdMateria)
                                     .toStdString());
    return codice;
}


} // namespace

// SqlScrutini passes an empty site code, since it has none to name.
QString TDokFlussiScrutini::MessaggioTipoScuola(const QString &CodMecc, const QString &TipoScuola)
{
    return QStringLiteral("Gli scrutini analitici si esportano per le sedi di tipo MEDIA o SUPERIORE: la sede %1 "
                          "ha tipo scuola \"%2\". Confermare il tipo scuola della sede e ripetere l'esportazione.")
        .arg(CodMecc, TipoScuola);
}

QString TDokFlussiScrutini::SqlScrutini(const QString &TipoScuola, bool Differita)
{
    // All three slots are filled by one arg call, which substitutes them in a single pass:
    // kValidita's own %1 is filled beforehand, and the '%' of the LIKE patterns, followed by no
    // digit, stay untouched.
    QString sql = kSqlScrutini.arg(kNonConta, kNonValido, kValidita.arg(kNonValido));
    // SS and MM are the only types with outcome expressions; any other type throws before a text
    // is returned.
    if (TipoScuola == QLatin1String("SS")) {
        sql.replace(QStringLiteral("/*ESITO*/"), kEsitoSuperiore);
        sql.replace(QStringLiteral("/*ESITO_DIFF*/"), kEsitoDiffSuperiore);
    } else if (TipoScuola == QLatin1String("MM")) {
        sql.replace(QStringLiteral("/*ESITO*/"), kEsitoMedia);
        sql.replace(QStringLiteral("/*ESITO_DIFF*/"), kEsitoDiffMedia);
    } else {
        throw std::runtime_error(MessaggioTipoScuola(QString(), TipoScuola).toStdString());
    }
    sql.replace(QStringLiteral("/*FILTER_SOSP*/"),
                Differita ? QStringLiteral("AND sit.IPOSFINID_SOSP IS NOT NULL") : QString());
    return sql;
}

bool TDokFlussiScrutini::SessioneDifferita(const QSqlDatabase &Db, int IdSessione)
{
    QSqlQuery q = TDokSql::Esegui(Db, kSqlDifferita, {{QStringLiteral(":IANSSESDWGID"), IdSessione}});
    // A missing session row reads as not deferred.
    return q.next() && q.value(0).toInt() == 3;
}

// True when the situation has at least one insufficient vote in the session, religion and 'ES' or
// 'NA' levels excluded; the analytical run answers the same question from its set-wide query
// instead.
bool TDokFlussiScrutini::HaVotoNegativo(const QSqlDatabase &Db, int IdSituazione, int IdSessione)
{
    QSqlQuery q = TDokSql::Esegui(Db, kSqlVotoNegativo,
                                  {{QStringLiteral(":ISITID"), IdSituazione},
                                   {QStringLiteral(":IANSSESDWGID"), IdSessione}});
    return contaUno(q, Db) > 0;
}

// Checks attendance 3 or final state 13 first, so attendance 3 with final state 1 gives 27, not
// 22; then 1 gives 22, 2 gives 27 and 11 gives 46. Any other state, and a situation not found,
// give 0, which EseguiEsitiFinali reports as a missing outcome.
int TDokFlussiScrutini::CodiceEsitoSIDI(const QSqlDatabase &Db, int IdSituazione)
{
    QSqlQuery q = TDokSql::Esegui(Db, kSqlEsitoSidi, {{QStringLiteral(":ISITID"), IdSituazione}});
    if (!q.next())
        return 0;
    const int freq = InteroOZero(q.value(0)).toInt();
    const int fin = InteroOZero(q.value(1)).toInt();
    if (freq == 3 || fin == 13)
        return 27;
    if (fin == 1)
        return 22;
    if (fin == 2)
        return 27;
    if (fin == 11)
        return 46;
    return 0;
}

void TDokFlussiScrutini::NormalizzaMaterie(TDokContesto &Ctx)
{
    // A check writes nothing: its queries read a null subject code as the empty
    // code this statement would store.
    if (!Ctx.SoloVerifica)
        TDokSql::Esegui(Ctx.Db, QStringLiteral("UPDATE TMAT_MATERIE SET SMATCODVELTA = '' WHERE SMATCODVELTA IS NULL"));
}

void TDokFlussiScrutini::EseguiScrutiniAnalitici(TDokContesto &Ctx, TdmDokDataSetsScrutini &Store,
                                                 const QString &CodMecc, const QString &AnnoScolastico,
                                                 int IdSessione, const QString &TipoScuola)
{
    // Without its outcome expressions the query cannot run: say so before any statement.
    if (TipoScuola != QLatin1String("MM") && TipoScuola != QLatin1String("SS"))
        throw std::runtime_error(MessaggioTipoScuola(CodMecc, TipoScuola).toStdString());
    const QSqlDatabase &Db = Ctx.Db;
    // The export driver has stored it before its snapshot began: here it then
    // finds nothing left to change.
    NormalizzaMaterie(Ctx);
    Ctx.ImpostaStato(QStringLiteral("SCRUTINI ANALITICI"));
    // Maps religion levels to votes; it is told about a check-only run through Verifica, and the
    // rows it leaves out are stored in Ctx after the read.
    TDokMappaReligione religione(Ctx.Interazione);
    religione.Verifica = Ctx.SoloVerifica;

    // The session type picks both the query's suspension filter and the outcome column the checks
    // read.
    const bool differita = SessioneDifferita(Db, IdSessione);
    const QString sql = SqlScrutini(TipoScuola, differita);
    const TDokSql::Valori valori{{QStringLiteral(":SANSANNODESC"), AnnoScolastico},
                                 {QStringLiteral(":COD_MEC"), CodMecc},
                                 {QStringLiteral(":IANSSESDWGID"), IdSessione}};
    QSqlQuery q;
    TDokFlusso::Apri(Ctx, q, sql, valori);

    dataset::Table &righe = Store.cdsScrutiniAnalitici;
    // Only the message table is cleared here, not the flow table, so the acceptance pass finds
    // this run's rows by counting from the end.
    Store.cdsErr.clear();
    Messaggi messaggi(Store.cdsErr);
    // The situations with an insufficient vote, read once for every chosen class
    // when a row first needs them: one query per run, not one per pupil.
    std::optional<QSet<int>> votoNegativo;
    // Grows only after a row is written, so religion rows that are dropped show the same progress
    // number again.
    int avanzamento = 1;

    // Every alias is looked up once; a missing one throws here, before any row is read.
    const Colonne col(q);
    const int cCognome = col("SANACOGNOME"), cNome = col("SANANOME"), cClasse = col("SCLSDESC"),
              cSit = col("ISITID"), cPiano = col("SPSTLDESC"), cSessione = col("SSESDESC"), cMecc = col("COD_MECC"),
              cAnno = col("ANNO_SCOL"), cFt = col("IDFT_SIDI"), cAlunno = col("COD_ALU_SIDI"),
              cAnnoCorso = col("ANNO_CORSO"), cInd = col("COD_IND_SIDI"), cValidita = col("VALIDITA"),
              cConta = col("CONTA"), cEsito = col("ESITO"), cMat = col("COD_MAT_SIDI"),
              cMatNorv = col("COD_MAT_NORV"), cMatDesc = col("MAT_DESC"), cVoto = col("VOTO"),
              cAssenze = col("ASSENZE"), cEsitoDiff = col("ESITO_DIFF"), cMateriaIs = col("MATERIA_IS"),
              cCorto = col("VOTO_CORTO"), cLungo = col("VOTO_LUNGO"), cDisc = col("SDOKDISCDESC"),
              cQo = col("IDOKQOID"), cQod = col("SDOKQODSCODDISCIMINISTERIALE"), cPianoQo = col("SPSTLDESC_QO"),
              cCredito = col("CREDITO_3");
    // The widths of Cod_MAT_LOC and Credito_3 bound the values written below.
    const int rMatLoc = righe.fieldIndex(QStringLiteral("Cod_MAT_LOC"));
    const int rCredito = righe.fieldIndex(QStringLiteral("Credito_3"));
    // The situation of every row added, by row: a pupil is accepted by situation.
    std::vector<int> situazioni;
    // The situations whose rows do not count: one line each, whatever their subjects.
    QSet<int> senzaMaterie;

    while (q.next()) {
        const int sit = q.value(cSit).toInt();
        // A year that does not count (state type 1, final state 13, attendance
        // code 3) has no subject: its one line is written once, and it has no
        // religion grade to ask about.
        const bool conta = InteroOZero(q.value(cConta)).toInt() != 0;
        if (!conta && senzaMaterie.contains(sit))
            continue;
        Ctx.MostraAvanzamento(avanzamento);
        const QString materiaIs = Testo(q.value(cMateriaIs)).trimmed().toUpper();
        const bool religioneRiga = materiaIs == QLatin1String("RELIGIONE");
        QString voto;
        // The query's VOTO serves every row except counting religion rows, whose vote comes from
        // the short and long level texts through the religion map; such a row with no level text
        // or an unmapped one is dropped without a message.
        if (!religioneRiga || !conta) {
            voto = Testo(q.value(cVoto)).trimmed();
        } else {
            const QString corto = Testo(q.value(cCorto)).trimmed();
            const QString lungo = Testo(q.value(cLungo)).trimmed();
            if (corto.isEmpty() && lungo.isEmpty())
                continue;
            voto = religione.MappaVotoReligione(corto, lungo);
            if (voto.isEmpty())
                continue;
        }
        if (!conta)
            senzaMaterie.insert(sit);
        const QString esito = Testo(q.value(cEsito)).trimmed();
        const QString esitoDiff = Testo(q.value(cEsitoDiff)).trimmed();
        const QString annoCorso = Testo(q.value(cAnnoCorso)).trimmed();
        // The credit goes only with outcome 22, or a deferred 22 in course year 3: ESITO '27' with
        // ESITO_DIFF '22' and year '3' reads CREDITO_3, which the query leaves empty outside years
        // 3 and 4.
        const QString credito = esito == QLatin1String("22")
                                        || (esitoDiff == QLatin1String("22") && annoCorso == QLatin1String("3"))
                                    ? Testo(q.value(cCredito)).trimmed()
                                    : QString();
        const QString codMat = Testo(q.value(cMat)).trimmed();
        const QString matDesc = Testo(q.value(cMatDesc)).trimmed();
        const QString disciplina = Testo(q.value(cDisc)).trimmed();
        // Subjects in kMaterieDisciplina take the discipline's name when it is not empty; every
        // other subject keeps its own description.
        const QString descrizione =
            !disciplina.isEmpty() && kMaterieDisciplina.contains(codMat) ? disciplina : matDesc;
        // A null id becomes -1, the value the query already gives rows that do not count.
        const int codMatNorv = q.value(cMatNorv).isNull() ? -1 : q.value(cMatNorv).toInt();
        const QString alunno = rigaAlunno(Testo(q.value(cCognome)).trimmed(), Testo(q.value(cNome)).trimmed(),
                                          Testo(q.value(cClasse)).trimmed());
        // A subject id that does not fit stops the whole run instead of marking the pupil.
        const QString codMatLoc = codiceMateriaLocale(codMatNorv, matDesc, righe.field(rMatLoc).size);
        ControllaLarghezza(righe, rCredito, credito, alunno);

        // The values follow the table's field order; the literal 1 starts every row as held back
        // in E, and only the acceptance pass below sets it to 0.
        righe.append({Testo(q.value(cMecc)).trimmed(), q.value(cAnno), q.value(cFt), q.value(cAlunno),
                      q.value(cAnnoCorso), Testo(q.value(cInd)).trimmed(), q.value(cValidita), q.value(cEsito),
                      codMat, codMatLoc, descrizione, voto, q.value(cAssenze), q.value(cEsitoDiff), credito, 1,
                      QString()});
        // One entry per appended row, in step with the table, so the pass below can reach each row
        // by position.
        situazioni.push_back(sit);

        // The deferred session exists to send the outcome reached in it.
        const QVariant esitoSessione = differita ? q.value(cEsitoDiff) : q.value(cEsito);
        const int esitoControlli = InteroOZero(esitoSessione).toInt();
        // Only VALIDITA 2, the not-valid case, turns off the negative-vote rule below; null and
        // every other value keep it.
        const bool valida = q.value(cValidita).isNull() || q.value(cValidita).toInt() != 2;
        // The checks read the query's VOTO, even on religion rows, not the mapped vote written to
        // the row.
        const QString votoQuery = Testo(q.value(cVoto)).trimmed();
        const auto segnala = [&](const QString &messaggio) { messaggi.Registra(sit, alunno, messaggio); };
        // A failed check only registers a message; the row keeps E = 1 and the acceptance pass
        // decides afterwards.
        if (Vuoto(q.value(cAlunno)))
            segnala(kAlunnoSenzaCodice);
        if (Vuoto(q.value(cInd)))
            segnala(QStringLiteral("  - CODICE INDIRIZZO SIDI: associare un indirizzo SIDI all'indirizzo associato al "
                                   "piano di studio ")
                    + Testo(q.value(cPiano)).trimmed());
        if (Vuoto(q.value(cFt)))
            segnala(QStringLiteral("  - CODICE SESSIONE SIDI: Associare una sessione SIDI alla sessione: ")
                    + Testo(q.value(cSessione)).trimmed().toUpper());
        if (Vuoto(esitoSessione))
            segnala(kSenzaEsito);
        // Subjects, votes and timetable frames only where the row counts.
        if (conta && Vuoto(codMat))
            segnala(QStringLiteral("  - CODICE MATERIA SIDI: Associare una materia SIDI alla materia: ")
                    + matDesc.toUpper() + QStringLiteral(" del piano di studio: ")
                    + Testo(q.value(cPiano)).trimmed().toUpper());
        if (conta && !religioneRiga) {
            if (Vuoto(votoQuery))
                segnala(QStringLiteral("  - VOTO: Manca il voto per la materia ") + matDesc);
            // Only the query's fallback '-1' reaches this: word votes such as 'SETTE' convert to
            // 0.
            if (votoQuery.toInt() == -1)
                segnala(QStringLiteral("  - VOTO: il voto assegnato alla materia ") + matDesc
                        + QStringLiteral(" non è valido"));
            // A plan without a timetable frame gets only that message; the subject-in-frame test
            // runs only when a frame exists.
            const int qo = InteroOZero(q.value(cQo)).toInt();
            if (qo == 0)
                segnala(QStringLiteral("  - PIANO DI STUDI: Manca il quadro orario per il piano di studio ")
                        + Testo(q.value(cPianoQo)).trimmed());
            else if (Vuoto(q.value(cQod)))
                segnala(QStringLiteral("  - VOTO: Materia non prevista nel quadro orario : ") + matDesc
                        + QStringLiteral(" cod. min. ") + codMat);
        }
        // An outcome in this set needs at least one insufficient vote in the session, unless the
        // year is not valid.
        static const QSet<int> kEsitiNegativi{10, 11, 14, 27, 46};
        if (kEsitiNegativi.contains(esitoControlli) && valida) {
            if (!votoNegativo) {
                QSqlQuery negativi;
                Ctx.PreparaQuery(negativi, kSqlSituazioniVotoNegativo);
                negativi.bindValue(QStringLiteral(":IANSSESDWGID"), IdSessione);
                if (!negativi.exec())
                    TDokSql::Errore(negativi, Db);
                votoNegativo.emplace();
                while (negativi.next())
                    votoNegativo->insert(negativi.value(0).toInt());
            }
            if (!votoNegativo->contains(sit))
                segnala(QStringLiteral("  - ESITO FINALE: esito non congruente con voti di valutazione, l'alunno "
                                       "deve avere almeno un voto negativo"));
        }
        // Outcome 46 may not come with a not-classified vote on any subject row, religion
        // included.
        if (esitoControlli == 46 && votoQuery == QLatin1String("NON CLASSIFICATO"))
            segnala(QStringLiteral("  - ESITO FINALE: esito non congruente con voti di valutazione, l'alunno non "
                                   "può avere materie con voto non classificato"));
        ++avanzamento;
    }
    ControllaLettura(Ctx, q);
    // The religion rows the map left out are stored in Ctx once the read has ended.
    Ctx.RigheReligioneEscluse = religione.RigheEscluse();

    // A pupil goes whole or not at all: one message keeps every row of its
    // situation back, also when another pupil shares its SIDI code.
    const int rE = righe.fieldIndex(QStringLiteral("E"));
    // Rows are numbered from 1 and this run's rows are the last ones: with 5 rows already present
    // and 3 added, recordCount is 8 and the pass visits rows 6 to 8.
    const int primaRiga = righe.recordCount() - int(situazioni.size()) + 1;
    for (int i = 0; i < int(situazioni.size()); ++i) {
        if (messaggi.HaMessaggi(situazioni[size_t(i)]))
            continue;
        righe.setRecNo(primaRiga + i);
        righe.edit();
        righe.setValue(rE, 0);
        righe.post();
    }
    int nonFrequentanti = 0;
    {
        QSqlQuery conta;
        Ctx.PreparaQuery(conta, kSqlNonFrequentantiClassi);
        if (!conta.exec())
            TDokSql::Errore(conta, Db);
        nonFrequentanti = contaUno(conta, Db);
    }
    // Exported and not exported are distinct pupil codes with E 0 and E 1, so a pupil's many
    // subject rows count once.
    mostraRiepilogo(Ctx, righe, alunniDistinti(righe, 0), alunniDistinti(righe, 1), nonFrequentanti);
}

// Public copies of the texts the run sends; they must stay below the constants they copy, since
// dynamic initialization within one file follows definition order.
const QString TDokFlussiScrutini::SqlSituazioniVotoNegativo = kSqlSituazioniVotoNegativo;
const QString TDokFlussiScrutini::SqlNonFrequentantiClassi = kSqlNonFrequentantiClassi;

// One row per first situation with ISTAATTID 1 at the site and year, in a class with LCLSSERALE 0,
// kept only when its plan's SIDI class is Q3 or Q4 in course years 1 and 2, or Q4 in year 3.
// IPOSFINID_SOSP is made 0 when absent so the run can test it as a number; ESITO_INT repeats the
// deferred outcome of kEsitoDiffSuperiore.
const QString TDokFlussiScrutini::SqlEsitiFinali = QStringLiteral(
    "SELECT DISTINCT ana.SANACOGNOME, ana.SANANOME, cls.SCLSDESC, sit.ISITID, "
    "COALESCE(sit.IPOSFINID_SOSP, 0) AS IPOSFINID_SOSP, sed.SSEDMECCOD AS COD_MECC, ans.IANSVALORE AS ANNO_SCOL, "
    "ana.SANACODALUSIDI AS COD_ALU_SIDI, cls.IACSANNOCORSO AS ANNO_CORSO, "
    "CASE WHEN COALESCE(pf.ISTAFINID, 0) = 13 OR COALESCE(sit.IFREQID, 0) = 3 THEN 2 "
    "ELSE COALESCE(sit.IFREQID, 1) - 1 END AS VALIDITA, "
    "CASE WHEN sit.IPOSFINID_SOSP IS NOT NULL AND pf.ISTAFINID = 1 THEN 22 "
    "WHEN sit.IPOSFINID_SOSP IS NOT NULL AND pf.ISTAFINID = 2 THEN 27 ELSE NULL END AS ESITO_INT, "
    "cls.ICLSORDINE "
    "FROM TSIT_SITUAZIONI sit "
    "INNER JOIN TANA_ANAGRAFICHE ana ON ana.IANAID = sit.IANAID "
    "INNER JOIN VANS_ANNISCOLAST ans ON ans.DANSVELTAINIZIO = sit.DSTART "
    "INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN VCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN VSED_SEDI sed ON sed.IDWGSEDID = cls.IDWGSEDID "
    "INNER JOIN TPOSATT patt ON patt.IPOSATTID = sit.IPOSATTID "
    "LEFT JOIN TPOSFIN pf ON pf.IPOSFINID = sit.IPOSFINID "
    "INNER JOIN TCLS_CLASSI C ON C.ICLSID = CLS.ICLSID "
    "WHERE ans.SANSANNODESC = :SANSANNODESC AND COALESCE(c.LCLSSERALE,0) = 0 AND sit.ISITORDINE = 1 "
    "AND patt.ISTAATTID = 1 AND sed.SSEDMECCOD = :COD_MEC "
    "AND EXISTS (SELECT 1 FROM TCLSPST cp2 "
    "INNER JOIN TPST_PIANISTUDIO pst2 ON pst2.IPSTID = cp2.IPSTID "
    "INNER JOIN TIND_INDIRIZZO ind2 ON ind2.IINDID = pst2.IINDID "
    "INNER JOIN TDOKIND_INDIRIZZI sind2 ON sind2.IDOKINDID = ind2.IINDID_P "
    "WHERE cp2.ICLSPSTID = sit.ICLSPSTID "
    "AND ((cls.IACSANNOCORSO IN (1, 2) AND sind2.SDOKINDCLASS IN ('Q3', 'Q4')) "
    "OR (cls.IACSANNOCORSO = 3 AND sind2.SDOKINDCLASS = 'Q4'))) "
    "ORDER BY cls.ICLSORDINE, ana.SANACOGNOME, ana.SANANOME");

void TDokFlussiScrutini::EseguiEsitiFinali(TDokContesto &Ctx, TdmDokDataSetsScrutini &Store, const QString &CodMecc,
                                           const QString &AnnoScolastico)
{
    const QSqlDatabase &Db = Ctx.Db;
    Ctx.ImpostaStato(QStringLiteral("ESITI FINALI 4, corsi serali e corsi IeFP"));
    const TDokSql::Valori valori{{QStringLiteral(":SANSANNODESC"), AnnoScolastico},
                                 {QStringLiteral(":COD_MEC"), CodMecc}};
    QSqlQuery q;
    // This run has no session, so only year and site are bound.
    TDokFlusso::Apri(Ctx, q, SqlEsitiFinali, valori);
    dataset::Table &righe = Store.cdsScrutini_3_4;
    Store.cdsErr.clear();
    Messaggi messaggi(Store.cdsErr);
    const int rE = righe.fieldIndex(QStringLiteral("E"));
    int avanzamento = 1;

    const Colonne col(q);
    const int cCognome = col("SANACOGNOME"), cNome = col("SANANOME"), cClasse = col("SCLSDESC"),
              cSit = col("ISITID"), cSosp = col("IPOSFINID_SOSP"), cMecc = col("COD_MECC"), cAnno = col("ANNO_SCOL"),
              cAlunno = col("COD_ALU_SIDI"), cAnnoCorso = col("ANNO_CORSO"), cValidita = col("VALIDITA"),
              cEsitoInt = col("ESITO_INT");
    while (q.next()) {
        Ctx.MostraAvanzamento(avanzamento);
        const int sit = q.value(cSit).toInt();
        // A suspension gives 46 at once; otherwise CodiceEsitoSIDI costs one more query per row.
        const int esito = InteroOZero(q.value(cSosp)).toInt() != 0 ? 46 : CodiceEsitoSIDI(Db, sit);
        // Rows start with E = 0 and stay accepted unless a check below marks them.
        righe.append({Testo(q.value(cMecc)).trimmed(), q.value(cAnno), q.value(cAlunno), q.value(cAnnoCorso),
                      q.value(cValidita), esito, q.value(cEsitoInt), 0, QString()});
        const QString alunno = rigaAlunno(Testo(q.value(cCognome)).trimmed(), Testo(q.value(cNome)).trimmed(),
                                          Testo(q.value(cClasse)).trimmed());
        // Each failed check both records its message and sets E = 1 on the table's current record,
        // so here rows are held back one by one during the read, with no pass afterwards.
        const auto scarta = [&](const QString &messaggio) {
            messaggi.Registra(sit, alunno, messaggio);
            righe.edit();
            righe.setValue(rE, 1);
            righe.post();
        };
        if (Vuoto(q.value(cAlunno)))
            scarta(kAlunnoSenzaCodice);
        // 0 is what CodiceEsitoSIDI returns when none of its rules applies.
        if (esito == 0)
            scarta(kSenzaEsito);
        ++avanzamento;
    }

    // The date bound is 1 September of the year read from the first four characters of
    // AnnoScolastico, compared with the situation's start date.
    QSqlQuery conta = TDokSql::Esegui(Db, kSqlNonFrequentantiEsiti,
                                      {{QStringLiteral(":DSTART"), QDate(AnnoScolastico.left(4).toInt(), 9, 1)},
                                       {QStringLiteral(":COD_MEC"), CodMecc}});
    // These totals count rows rather than distinct pupil codes, unlike the analytical run.
    mostraRiepilogo(Ctx, righe, righeConE(righe, 0), righeConE(righe, 1), contaUno(conta, Db));
}
