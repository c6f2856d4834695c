#pragma once

#include <QSqlDatabase>
#include <QString>

class TQxInteraction;

// The booking code of a site and school year: reused from TSCOD_CODICETEVO when a
// valid one (5 characters) is stored, otherwise asked of SIDI after the SIDI login.
// What SIDI answers is stored, unless it is no code and a valid one is stored;
// without an answer (cancel, refused login, error, stop) nothing is.
class TdmDokPrenota
{
public:
    TdmDokPrenota(const QSqlDatabase &db, TQxInteraction &interaction);

    // Codice is a 5-character code, or empty. Errors of the SIDI call reach the
    // caller, the stored code untouched.
    void RichiediCodicePrenotazione(const QString &CodMecc, const QString &CodMigAre, bool Forza,
                                    const QString &AnnoScolastico, QString &Codice);
    void SalvaCodicePrenotazione(const QString &CodMecc, const QString &Codice, const QString &AnnoScolastico);

    // Where the SIDI login's developer switch looks (see DokSidiLogin).
    QString DeveloperFolder;
    // The last request ended at the operator's "Annulla" on the SIDI login.
    bool LoginAnnullato = false;

    // The code stored for the site and year, whatever its length; empty for none.
    QString CodiceMemorizzato(const QString &CodMecc, const QString &AnnoScolastico);

private:

    QSqlDatabase m_db;
    TQxInteraction &m_interaction;
};
