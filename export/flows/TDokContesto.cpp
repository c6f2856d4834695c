#include "TDokContesto.h"

#include "TDokUtil.h"
#include "TDokSql.h"
#include "TQxArresto.h"

#include <QSqlQuery>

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

void TDokContesto::ContaRighe(const QString &Sql, const QList<QPair<QString, QVariant>> &Valori)
{
    if (!MostraTotale)
        return;
    // The step's own text as a derived table: the same filters, the same rows.
    QSqlQuery conta;
    PreparaQuery(conta, QStringLiteral("SELECT COUNT(*) FROM (") + Sql + QStringLiteral(")"));
    for (const auto &[nome, valore] : Valori)
        conta.bindValue(nome, valore);
    if (!conta.exec() || !conta.next())
        TDokSql::Errore(conta, Db);
    MostraTotale(conta.value(0).toInt());
}
