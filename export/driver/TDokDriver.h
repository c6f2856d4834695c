#pragma once

#include "TDokContesto.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"
#include "TdmDokDataSetsScrutini.h"
#include "TDokFineAnno.h"
#include "LoadEnumValues.h"
#include "TdmDokPrenota.h"
#include "TDokVerifica.h"
#include "TDokSql.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class TDokLogScarti;
class TQxInteraction;

// A site of the site list: "code - description" and the site id.
struct TDokVoceSede
{
    QString Testo;
    int IdSede = 0;
};

// The export driver behind the main window and batch mode: it owns the record
// stores and the run's shared state, and runs one export from the operator's
// choices to the archive. Every question goes through the interaction; errors
// that end a run are thrown to the caller, which shows them.
class TDokDriver
{
public:
    // The version of the school database that the export needs, at least.
    static constexpr char kVersioneDatabase[] = "6.95.13";

    TDokDriver(const QSqlDatabase &Db, TQxInteraction &Interazione);

    // What the operator chose for one press of "&Esporta".
    struct Richiesta
    {
        int Tipo = -1;            // the export kind; -1: none chosen
        QString VoceSede;         // the selected site entry; empty: none
        QString AnnoScolastico;   // the year label as the year box shows it
        int IdAnno = -1;          // the id the year list gives that label; -1: not in the list
        bool Frequentanti = true; // the pupil kinds
        bool Ritirati = true;
        bool Trasferiti = true;
        bool ForzaCodice = false; // "&Forza acquisizione codice prenotazione"
        int IdSessione = -1;      // kind 2: the session chosen in the session box; -1: none
        // "&Verifica": the run stops at the validation log, reads in one
        // transaction that is rolled back, writes and sends nothing.
        bool SoloVerifica = false;
        QString TipoScuolaVerifica; // check-only: the school type instead of the stored one
    };

    // The main window's first steps, shared with batch mode.
    // The school years: each label (Text) with its database id (Id).
    QList<TQxEnumItem> CaricaAnni() const;
    // The sites with situations in day-time classes of the year that starts on
    // 1 September of AnnoInizio, of the kind's school orders (kinds 0 and 1).
    QList<TDokVoceSede> CaricaSedi(const QString &AnnoInizio, int Tipo) const;
    // Its query (parameter :DSTART), and the same list read from every situation
    // of the year: slower on a large institute, kept to measure and check the
    // first against.
    static QString SqlSedi(int Tipo);
    static QString SqlSediDalleSituazioni(int Tipo);
    static QString AnnoPredefinito(const QDate &Oggi);
    bool CaricaParamInd() const;
    void SalvaParamInd(bool Attivo);
    static QString TestoVersione();
    // Kind 2: the sessions of the session box for a site entry (its ISEDID).
    QList<TDokSessione> CaricaSessioni(const QString &AnnoScolastico, int IdSede) const;

    // One press of "&Esporta": checks the choices, runs the gate of the start of
    // year and exports the site. Returns the path of the archive written; empty
    // when the run ended without one (a message told the operator why). Errors
    // are thrown; the working files of the run are gone either way.
    QString Esporta(const Richiesta &R);

    TdmDokDataSetsAnagrafe Anagrafe;
    TdmDokDataSetsRilevazioni Rilevazioni;
    TdmDokDataSetsScrutini Scrutini;
    TDokContesto Contesto;
    TdmDokPrenota Prenota;
    // The outcome of the last check-only run; Conclusa only when it reached the end.
    TDokVerifica Verifica;

    QString CartellaFlussi;   // the working folder of the record files
    QString Intestazione;     // the version text heading the validation log
    // The clock of the file names; tests set a fixed one.
    std::function<QDateTime()> Adesso = [] { return QDateTime::currentDateTime(); };
    // Busy cursor on (true) and off (false), for the windows.
    std::function<void(bool)> Occupato;
    // A check of a site, kind and year sent before carries its comparison with
    // the last send, for the window to offer ("Confronta con l'ultimo invio");
    // batch mode compares through its option instead.
    bool OffriConfronto = false;
    // Called when a cancelled run is over, before its notice: nothing is left to stop.
    std::function<void()> Concluso;

    // The text that opens the validation log window: why the run stopped there.
    static QString MessaggioScarti();
    // The record files of the last run as the writers would write them, by
    // record file type (the comparison's names), for a check to be compared
    // with an archive sent before.
    QHash<QString, QByteArray> FileDellaCorsa();
    // The record files this run wrote and is about to pack, read back, by type.
    QHash<QString, QByteArray> FileScritti() const;
    // When the window offers it and the history keeps a send of the site, kind
    // and year: the comparison of the newest such send with Dopo (made only
    // then), as TDokDomande describes "Confronto"; empty otherwise.
    QVariantMap ConfrontoConUltimoInvio(const QString &CodMecc, const std::function<QHash<QString, QByteArray>()> &Dopo,
                                        const QString &NomeDopo);

private:
    QString EsportaRichiesta(const Richiesta &R);
    // The usual CartellaFlussi, in the user's private temporary folder.
    QString m_flussiPredefinita;
    QString EsportaSede(const QString &VoceSede, bool ForzaCodice);
    QString EseguiEsportazione(int IdSede, const QString &CodMecc, const QString &CodPrenotazione);
    // Begins the one snapshot every read of an export run goes through (a check
    // already reads inside its own transaction).
    void AvviaIstantanea(std::optional<TDokSql::Transazione> &Istantanea);
    // The rejected records: the error message, the validation log, the operator's answer.
    bool ConvalidaScarti();
    // The validation log of this run's kind (its progress on the status line).
    QStringList LogScarti();
    // The end of a run the operator cancelled (any question, the folder, a stop):
    // status and notice; empty.
    QString Annulla();
    // Packs the run's files where the operator says and closes the run; a run
    // stopped while the archive was written leaves none.
    QString ConcludiArchivio(int Tipo, const QString &CodMecc, const QString &Timbro);
    // "CREAZIONE FILE IN CORSO" and the working folder, made when missing, with a final separator.
    QString CartellaDiLavoro();
    static QString CartellaFlussiPredefinita();
    // Removes the working folder once it is empty, at the end of every run.
    void TogliCartellaDiLavoro() const;
    struct CartellaDiLavoroTolta
    {
        const TDokDriver &Driver;
        explicit CartellaDiLavoroTolta(const TDokDriver &d) : Driver(d) {}
        ~CartellaDiLavoroTolta() { Driver.TogliCartellaDiLavoro(); }
    };
    void MostraRiepilogo(const QString &CodMecc);
    // The year-end kinds 2 and 3 (TDokDriverFineAnno.cpp).
    QString EsportaFineAnno(const Richiesta &R);
    QString EseguiFineAnno(int IdSede, const QString &CodMecc, const QString &CodPrenotazione, int IdSessione,
                           const QString &TipoScuola);
    void RiempiLogAvvio(TDokLogScarti &Log, const std::function<void(const QString &)> &Avanzamento);
    void RiempiLogFineAnno(TDokLogScarti &Log, const std::function<void(const QString &)> &Avanzamento);
    // The site's booking code: for a check the stored one (SIDI is not asked),
    // for an export SIDI's; false, with the error shown, when an export gets none.
    bool CodicePrenotazione(const QString &CodMecc, bool Forza, QString &Codice);
    // Check-only (TDokDriverVerifica.cpp): the stored booking code, 5 characters or empty.
    QString CodiceVerifica(const QString &CodMecc);
    // Check-only: the summary, the rejected records, the log and the warnings of
    // the run, shown to the operator (TDokDomande::kVerifica) and kept in Verifica.
    QString ConcludiVerifica(const QString &CodMecc, const QString &CodPrenotazione);
    // Records built, accepted and rejected of each file of this run's kind.
    QList<TDokRiepilogoFile> RiepilogoFile(const QString &CodMecc);
    // The archive just saved goes into the history of what was sent; a failure
    // there is a warning: the archive stands.
    void RegistraNelloStorico(int Tipo, const QString &CodMecc, const QString &Archivio);
    // What the history records besides the archive: the site entry, the session
    // (kind 2) and the booking code of this run.
    QString m_voceSede;
    QString m_sessione;
    QString m_codPrenotazione;
};
