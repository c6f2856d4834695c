/*
 * Copies an executed query's result into an in-memory dataset table: it first declares one column
 * per result field, mapping Qt integer, date, date-time and boolean types to their dataset types
 * and everything else to text, then appends each remaining row, checking for a stop request
 * between rows.
 */
#include "TZupQuery.h"

#include <TQxArresto.h>

#include <QSqlField>
#include <QSqlRecord>

namespace TZupQuery {

dataset::Table Apri(QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    dataset::Table t;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong:
            t.addField(f.name(), dataset::FieldType::Integer);
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            t.addField(f.name(), dataset::FieldType::Date);
            break;
        case QMetaType::Bool:
            t.addField(f.name(), dataset::FieldType::Boolean);
            break;
        default:
            // Text width is the declared length capped at 8192, or 255 when the driver reports
            // none; a declared 10000 gives 8192, a declared 40 gives 40.
            t.addField(f.name(), dataset::FieldType::String, f.length() > 0 ? int(qMin(f.length(), 8192)) : 255);
            break;
        }
    }
    QVariantList valori;
    while (query.next()) {
        // A stop request throws out of here between two rows, and the partly filled table is
        // dropped.
        TQxArresto::Controlla();
        valori.clear();
        for (int i = 0; i < rec.count(); ++i)
            valori << query.value(i);
        t.append(valori);
    }
    // The cursor is put back on the first row before the table is returned.
    t.first();
    return t;
}

} // namespace TZupQuery
