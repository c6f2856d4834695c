/*
 * Reads the start page's lists from the school database: each school year ordered by its value,
 * and the sites, as "CODE - name", whose class situations start on 1 September of a given year; it
 * also derives the current year's label from a date.
 */
#include "TZupElenchi.h"

#include <TDokSql.h>

namespace TZupElenchi {

QList<Anno> AnniScolastici(const QSqlDatabase &db)
{
    QSqlQuery q = TDokSql::Esegui(db, QStringLiteral(" SELECT DISTINCT VAns.iAnsId, VAns.sAnsAnnoDesc FROM "
                                                     "VAns_AnniScolast VAns ORDER BY VAns.iAnsValore"));
    QList<Anno> anni;
    while (q.next())
        anni.append({q.value(0).toInt(), q.value(1).toString()});
    return anni;
}

QStringList Sedi(const QSqlDatabase &db, const QString &annoInizio)
{
    // annoInizio must hold only the starting year: "2016" matches situations that start on
    // 2016-09-01.
    QSqlQuery q = TDokSql::Esegui(
        db,
        QStringLiteral("select DISTINCT vsed.SSEDMECCOD as SSEDINFCODMECC, vsed.SSEDNOMLDESC as SSEDINFLDESC from "
                       "TSIT_SITUAZIONI sit INNER join TCLSPST cp on cp.ICLSPSTID = sit.ICLSPSTID inner join "
                       "TCLS_CLASSI cls on cls.ICLSID = cp.ICLSID inner JOIN VSED_SEDI vsed on vsed.IDWGSEDID = "
                       "cls.IDWGSEDID Where sit.DSTART = :DSTART"),
        {{QStringLiteral(":DSTART"), QDate(annoInizio.toInt(), 9, 1)}});
    QStringList sedi;
    while (q.next())
        sedi << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    return sedi;
}

QString AnnoCorrente(const QDate &oggi)
{
    const int y = oggi.year();
    // August still belongs to the year that began the September before: 31 August 2017 gives
    // 2016/2017, 1 September 2017 gives 2017/2018.
    return oggi.month() <= 8 ? QStringLiteral("%1/%2").arg(y - 1).arg(y) : QStringLiteral("%1/%2").arg(y).arg(y + 1);
}

} // namespace TZupElenchi
