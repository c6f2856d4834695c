#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// A year-end session of a site, as the session chooser lists it.
struct TDokSessione
{
    int Id = 0;           // IANSSESDWGID
    QString Descrizione;  // SSESDESC
};

// A class of the class selection of the scrutini export.
struct TDokClasse
{
    int Id = 0;          // ICLSID
    QString Breve;       // SCLSSDESC
    QString Descrizione; // SCLSDESC
    QString Sede;        // the site's name: one code may have several sites
    // "short - long", as the list shows it.
    QString Testo() const { return Breve + QStringLiteral(" - ") + Descrizione; }
};

// What the main window and the class selection read for the year-end exports.
class TDokFineAnno
{
public:
    TDokFineAnno() = delete;

    // The final sessions of a site and year that carry a SIDI term (3, 5 or 7)
    // and are final or deferred, final ones (ISFIID 2) first, then by id; the
    // first is the chooser's default.
    static QList<TDokSessione> Sessioni(const QSqlDatabase &Db, const QString &AnnoScolastico, int IdSede);

    // The daytime classes of the site and year that the class selection offers:
    // for kind 2 and "SS" those of years 1-4 outside the vocational and evening
    // study addresses, for kind 2 and "MM" those of years 1-3 in the session,
    // otherwise every daytime class; in class order.
    static QList<TDokClasse> Classi(const QSqlDatabase &Db, const QString &CodMecc, const QString &AnnoScolastico,
                                    const QString &TipoScuola, int Tipo, int IdSessione);

    // What the chooser says when the site has no session.
    static QString MessaggioNessunaSessione()
    {
        return QStringLiteral("Controllare che la sessione finale, creata nell'anno scolastico e nella sede scelta, "
                              "abbia associata una sessione SIDI.");
    }
};
