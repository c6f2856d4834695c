#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The school type stored with the booking-code rows of a site code.
class TDokTipoScuola
{
public:
    TDokTipoScuola() = delete;

    // "MATERNA", "ELEMENTARE", "MEDIA" or "SUPERIORE" for the type stored on the
    // first row of CodMecc; empty when there is no row or no known type.
    static QString DescrizioneRegistrata(const QSqlDatabase &Db, const QString &CodMecc);

    // The known type TestoTipo names, trimmed and in upper case ("media" is
    // "MEDIA"); empty for any other text.
    static QString TipoNoto(const QString &TestoTipo);
    // The types a run of export kind TipoExport can use, in the dialog's order:
    // the year-end kinds (2, 3) only lower and upper secondary schools.
    static QStringList TipiAmmessi(int TipoExport);
    // What refuses a known type the run's kind cannot use.
    static QString MessaggioTipoNonAmmesso(const QString &Tipo, int TipoExport);
    // What refuses a text that is no known type.
    static QString MessaggioTipoNonValido(const QString &TestoTipo);

    // Stores the two-letter code of the known type TestoTipo (TipoNoto) on every
    // row of CodMecc, whatever its year. Any other text stores nothing and throws
    // MessaggioTipoNonValido; database errors throw.
    static void Salva(const QSqlDatabase &Db, const QString &CodMecc, const QString &TestoTipo);
};
