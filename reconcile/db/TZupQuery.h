#pragma once

#include <Table.h>

#include <QSqlQuery>

// The rows of an executed query as an in-memory table, with a column per result
// column: integers, dates and texts as wide as the database declares them.
namespace TZupQuery {
dataset::Table Apri(QSqlQuery &query);
}
