/*
 * Gets a site's booking code for a school year. The stored code in TSCOD_CODICETEVO is reused when
 * it has 5 characters and Forza is false; otherwise the SIDI login runs and the SIDI client asks
 * for a new one. CodiceMemorizzato reads the table, and RichiediCodicePrenotazione calls
 * SalvaCodicePrenotazione only after SIDI has answered. The save updates the row for that site and
 * year. Only when no row was updated does it insert one and then delete the site's rows for other
 * years.
 */
#include "TdmDokPrenota.h"

#include "DokSidiLogin.h"
#include "SoapError.h"
#include "TDokRIOPrenota.h"
#include "TDokSql.h"
#include "TQxInteraction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

TdmDokPrenota::TdmDokPrenota(const QSqlDatabase &db, TQxInteraction &interaction)
    : DeveloperFolder(QString::fromLatin1(DokSidiLogin::kDeveloperFolderDok)), m_db(db), m_interaction(interaction)
{
}

QString TdmDokPrenota::CodiceMemorizzato(const QString &CodMecc, const QString &AnnoScolastico)
{
    QSqlQuery qquCod = TDokSql::Esegui(
        m_db, QStringLiteral("SELECT scod.SSCODPRENOTAZIONE FROM TSCOD_CODICETEVO scod INNER JOIN VANS_ANNISCOLAST ans "
                             "ON ans.IANSID = scod.IANSID WHERE scod.SSCODMECC = :SSCODMECC AND "
                             "ans.SANSANNODESC = :SANSANNODESC"),
        {{QStringLiteral(":SSCODMECC"), CodMecc}, {QStringLiteral(":SANSANNODESC"), AnnoScolastico}});
    // Only the first row counts; no row gives a null QString, whose size 0 makes the caller treat
    // it as no code.
    return qquCod.next() ? qquCod.value(0).toString() : QString();
}

void TdmDokPrenota::RichiediCodicePrenotazione(const QString &CodMecc, const QString &CodMigAre, bool Forza,
                                               const QString &AnnoScolastico, QString &Codice)
{
    Codice.clear();
    // Reset on every call, so the flag tells only about this request.
    LoginAnnullato = false;
    const QString memorizzato = CodiceMemorizzato(CodMecc, AnnoScolastico);
    // With Forza the stored code is ignored and SIDI is asked even when a valid one exists;
    // without it, stored "AB12C" (size 5) is returned with no login.
    if (!Forza)
        Codice = memorizzato;
    if (Codice.size() != 5) {
        sidi::TDokRIOPrenota client;
        // A mistyped password gets the login again, with SIDI's answer in it.
        QString errore;
        bool risposta = false;
        // Each pass shows the login with the previous authentication error; only an Authentication
        // SoapError before kTentativi attempts loops again, while any other error, or one on the
        // last attempt, is rethrown.
        for (int tentativo = 1;; ++tentativo) {
            if (!DokSidiLogin::EseguiLogin(m_interaction, client, DeveloperFolder, errore, tentativo)) {
                LoginAnnullato = true;
                break;
            }
            try {
                Codice = client.ChiediCodicePrenotazione(CodMecc, CodMigAre);
                risposta = true;
                break;
            } catch (const sidi::SoapError &e) {
                if (e.kind() != sidi::SoapError::Kind::Authentication || tentativo >= DokSidiLogin::kTentativi)
                    throw;
                errore = QString::fromUtf8(e.what());
            }
        }
        // Only SIDI's answer is stored: a cancel, a refused login, a failed call
        // or a stop leave the stored code as it was (the failures reach the
        // caller from where they happened). An answer that is no code does not
        // replace a valid code either: the school could not get that one back.
        if (risposta && (Codice.size() == 5 || memorizzato.size() != 5))
            SalvaCodicePrenotazione(CodMecc, Codice, AnnoScolastico);
    }
    // Any other length is returned as empty: SIDI answering "" with "AB12C" stored saves nothing
    // and clears Codice.
    if (Codice.size() != 5)
        Codice.clear();
}

void TdmDokPrenota::SalvaCodicePrenotazione(const QString &CodMecc, const QString &Codice,
                                            const QString &AnnoScolastico)
{
    // An empty code is stored as an empty text, not as a null.
    const QString codice = Codice.isNull() ? QStringLiteral("") : Codice;
    // The same text goes to all three writes below.
    const QString bloccato = QStringLiteral("Impossibile salvare il codice prenotazione della sede %1: un altro utente "
                                            "lo sta modificando. Riprovare più tardi.")
                                 .arg(CodMecc);
    const QSqlQuery update = TDokSql::Scrivi(
        m_db, QStringLiteral("UPDATE TSCOD_CODICETEVO scod SET scod.SSCODPRENOTAZIONE = :SSCODPRENOTAZIONE WHERE "
                             "scod.SSCODMECC = :SSCODMECC AND scod.IANSID = (SELECT IANSID FROM VANS_ANNISCOLAST "
                             "WHERE SANSANNODESC = :SANSANNODESC)"),
        {{QStringLiteral(":SSCODPRENOTAZIONE"), codice}, {QStringLiteral(":SSCODMECC"), CodMecc},
         {QStringLiteral(":SANSANNODESC"), AnnoScolastico}},
        bloccato);
    // A row for this site and year was updated, so there is nothing to insert or prune.
    if (update.numRowsAffected() > 0)
        return;

    // The new id comes from PYSETGETID, and the year id is looked up by its description, as in the
    // update.
    TDokSql::Scrivi(m_db, QStringLiteral("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, SSCODPRENOTAZIONE, IANSID) "
                             "VALUES ((SELECT L_ICNTID FROM PYSETGETID('TSCOD_CODICETEVO', 0)), :SSCODMECC , "
                             ":SSCODPRENOTAZIONE, (SELECT IANSID FROM VANS_ANNISCOLAST WHERE "
                             "SANSANNODESC = :SANSANNODESC))"),
        {{QStringLiteral(":SSCODMECC"), CodMecc}, {QStringLiteral(":SSCODPRENOTAZIONE"), codice},
         {QStringLiteral(":SANSANNODESC"), AnnoScolastico}},
        bloccato);

    // Leaves the site only this year's row; rows without a year count as 0 through COALESCE, so
    // they are removed too.
    TDokSql::Scrivi(m_db, QStringLiteral("DELETE FROM TSCOD_CODICETEVO WHERE COALESCE(IANSID, 0) <> (SELECT IANSID "
                             "FROM VANS_ANNISCOLAST WHERE SANSANNODESC = :SANSANNODESC) AND "
                             "SSCODMECC = :SSCODMECC"),
        {{QStringLiteral(":SANSANNODESC"), AnnoScolastico}, {QStringLiteral(":SSCODMECC"), CodMecc}},
        bloccato);
}
