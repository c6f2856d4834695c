#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The lists of the start page: the school years and the sites with pupils in a year.
namespace TZupElenchi {

struct Anno
{
    int IdAnno = 0;
    QString Descrizione; // 2016/2017
};

QList<Anno> AnniScolastici(const QSqlDatabase &db);

// "CODE - name" for each site with situations that start on 1 September of the
// year, in the order the query gives.
QStringList Sedi(const QSqlDatabase &db, const QString &annoInizio);

// The label of the school year a day falls in: September starts a new one.
QString AnnoCorrente(const QDate &oggi);

} // namespace TZupElenchi
