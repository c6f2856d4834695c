/*
 * Reads, checks and stores the school type kept on the TSCOD_CODICETEVO rows of a site code. The
 * reading turns the stored two-letter code into a word in the query itself. TipoNoto accepts a
 * word only when TDokUtil::CodiceTipoScuola gives it a non-empty code, and Salva writes that code.
 * The message functions build the texts that refuse a type.
 */
#include "TDokTipoScuola.h"

#include "TDokSql.h"
#include "TDokUtil.h"
#include "TDokValore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <stdexcept>

QString TDokTipoScuola::DescrizioneRegistrata(const QSqlDatabase &Db, const QString &CodMecc)
{
    QSqlQuery q = TDokSql::Esegui(
        Db,
        QStringLiteral("SELECT cod.*, CASE cod.sscodtiposcuola WHEN 'AA' THEN 'MATERNA' WHEN 'EE' THEN 'ELEMENTARE' "
                       "WHEN 'MM' THEN 'MEDIA' WHEN 'SS' THEN 'SUPERIORE' ELSE NULL END AS DescTS FROM "
                       "TSCOD_CODICETEVO cod WHERE cod.SSCODMECC = :COD_MECC"),
        {{QStringLiteral(":COD_MECC"), CodMecc}});
    // No row for the code gives a null string, and only the first row is read.
    if (!q.next())
        return QString();
    // The column is found by the name of the DescTS alias; codes outside the CASE come back as SQL
    // null.
    return TDokValore::Testo(q.value(q.record().indexOf(QStringLiteral("DESCTS")))).trimmed();
}

QString TDokTipoScuola::TipoNoto(const QString &TestoTipo)
{
    // For example " media " becomes "MEDIA", which is returned only if it maps to a code.
    const QString tipo = TestoTipo.trimmed().toUpper();
    return TDokUtil::CodiceTipoScuola(tipo).isEmpty() ? QString() : tipo;
}

QStringList TDokTipoScuola::TipiAmmessi(int TipoExport)
{
    // Any other kind, negative ones included, allows all four.
    if (TipoExport == 2 || TipoExport == 3)
        return {QStringLiteral("MEDIA"), QStringLiteral("SUPERIORE")};
    return {QStringLiteral("MATERNA"), QStringLiteral("ELEMENTARE"), QStringLiteral("MEDIA"), QStringLiteral("SUPERIORE")};
}

QString TDokTipoScuola::MessaggioTipoNonAmmesso(const QString &Tipo, int TipoExport)
{
    // For example "MATERNA" with kind 2 gives "...: \"MATERNA\" (MEDIA o SUPERIORE)".
    return QStringLiteral("Tipo scuola non valido per questa esportazione: \"%1\" (%2)")
        .arg(Tipo, TipiAmmessi(TipoExport).join(QStringLiteral(" o ")));
}

QString TDokTipoScuola::MessaggioTipoNonValido(const QString &TestoTipo)
{
    return QStringLiteral("Tipo scuola non valido: \"%1\" (MATERNA, ELEMENTARE, MEDIA o SUPERIORE)").arg(TestoTipo);
}

void TDokTipoScuola::Salva(const QSqlDatabase &Db, const QString &CodMecc, const QString &TestoTipo)
{
    // An unknown type stored as no type would make the next run fail.
    const QString tipo = TipoNoto(TestoTipo);
    // The check comes before any write, so refused text leaves the rows as they were.
    if (tipo.isEmpty())
        throw std::runtime_error(MessaggioTipoNonValido(TestoTipo).toStdString());
    // The WHERE has only the code, so every row of that code gets the new type. The last argument
    // carries the text for a conflicting edit by another user.
    TDokSql::Scrivi(Db,
                    QStringLiteral(" UPDATE TSCOD_CODICETEVO cod SET cod.SSCODTIPOSCUOLA = :TIPOSCUOLA WHERE "
                                   "cod.SSCODMECC = :COD_MECC "),
                    {{QStringLiteral(":TIPOSCUOLA"), TDokUtil::CodiceTipoScuola(tipo)},
                     {QStringLiteral(":COD_MECC"), CodMecc}},
                    QStringLiteral("Impossibile salvare il tipo scuola della sede %1: un altro utente lo sta "
                                   "modificando. Riprovare più tardi.")
                        .arg(CodMecc));
}
