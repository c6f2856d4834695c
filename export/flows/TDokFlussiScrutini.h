#pragma once

#include <QSqlDatabase>
#include <QString>

class TDokContesto;
class TdmDokDataSetsScrutini;

// The flows of the year-end exports. Scrutini analitici (kind 2): one record per
// pupil and subject of the chosen session and classes, a pupil being exported
// whole or not at all. Esiti finali (kind 3): one record per pupil of the
// vocational-qualification courses. Both fill their table of Store, collect the
// pupils' messages in Store.cdsErr, show the summary (question
// TDokDomande::kRiepilogoEsiti) and return; database and conversion errors throw.
class TDokFlussiScrutini
{
public:
    TDokFlussiScrutini() = delete;

    // The scrutini query for a school type ("MM" or "SS"; any other throws) with
    // the suspended pupils only in a deferred session; "/*FLT_CLS*/" is left for
    // PreparaQuery.
    static QString SqlScrutini(const QString &TipoScuola, bool Differita);
    static const QString SqlEsitiFinali;
    // The other reads of a scrutini run, with "/*FLT_CLS*/": the situations with
    // an insufficient vote in the session (:IANSSESDWGID) and the count of the
    // chosen classes' pupils who do not attend.
    static const QString SqlSituazioniVotoNegativo;
    static const QString SqlNonFrequentantiClassi;

    // The year-end subject normalisation of the analytic run: a null SIDI
    // subject code stored as the empty code. The export driver runs it before
    // the run's snapshot, so that it is committed and every other user sees it.
    static void NormalizzaMaterie(TDokContesto &Ctx);
    // Ctx.FiltroClassi holds the chosen classes, TipoScuola the site's stored
    // type code. Throws, before any statement, when the type is neither "MM" nor "SS".
    static void EseguiScrutiniAnalitici(TDokContesto &Ctx, TdmDokDataSetsScrutini &Store, const QString &CodMecc,
                                        const QString &AnnoScolastico, int IdSessione, const QString &TipoScuola);
    static void EseguiEsitiFinali(TDokContesto &Ctx, TdmDokDataSetsScrutini &Store, const QString &CodMecc,
                                  const QString &AnnoScolastico);

    // True when the session is the deferred one (ISFIID 3).
    static bool SessioneDifferita(const QSqlDatabase &Db, int IdSessione);
    // True when the situation has at least one insufficient vote in the session.
    static bool HaVotoNegativo(const QSqlDatabase &Db, int IdSituazione, int IdSessione);
    // The SIDI outcome of a situation whose judgement is not suspended; 0 for none.
    static int CodiceEsitoSIDI(const QSqlDatabase &Db, int IdSituazione);

    // What ends a scrutini run on a site of another school type.
    static QString MessaggioTipoScuola(const QString &CodMecc, const QString &TipoScuola);
};
