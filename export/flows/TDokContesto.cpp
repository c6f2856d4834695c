#include "TDokContesto.h"

#include "TDokUtil.h"
#include "TQxArresto.h"

TDokContesto::TDokContesto(const QSqlDatabase &db, TQxInteraction &interazione, TdmDokDataSetsAnagrafe &anagrafe,
                           TdmDokDataSetsRilevazioni &rilevazioni)
    : Db(db)
    , Interazione(interazione)
    , Anagrafe(anagrafe)
    , Rilevazioni(rilevazioni)
{
}

// Each step and each row is where a run stops when the program was asked to end.
void TDokContesto::ImpostaStato(const QString &Testo)
{
    TQxArresto::Controlla();
    StatoEsportazione = Testo;
    if (MostraStato)
        MostraStato(Testo, kNuovoStato);
}

void TDokContesto::MostraAvanzamento(int N)
{
    TQxArresto::Controlla();
    RiferimentiMancanti.clear();
    if (MostraStato)
        MostraStato(StatoEsportazione, N);
}

void TDokContesto::PreparaQuery(QSqlQuery &Query, const QString &Sql) const
{
    TDokUtil::PreparaQuery(Query, Db, Sql, FiltroClassi, TipoExport);
}
