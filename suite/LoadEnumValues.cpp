/*
 * Turns the rows of a forward-only query into items, with the second column as text and the first
 * as id.
 */
#include "LoadEnumValues.h"

#include "TDokSql.h"

#include <QSqlQuery>

#include <stdexcept>

QList<TQxEnumItem> LoadEnumValues(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Errore never returns, so a failed exec never reaches the loop.
    if (!query.exec(sql))
        TDokSql::Errore(query, db);
    QList<TQxEnumItem> items;
    while (query.next())
        items.append({query.value(1).toString(), query.value(0).toInt()});
    return items;
}
