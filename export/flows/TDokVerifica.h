#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TDokContesto;

// A pupil of the checked site as the warnings read it.
struct TDokAlunnoVerifica
{
    int IdAlunno = 0;      // IANAID
    int IdSituazione = 0;  // ISITID of the main situation of the year
    QString Alunno;        // surname and name
    QString Classe;        // the class's short description
    QString CodiceFiscale; // trimmed, as stored
    bool Fittizio = false; // a made-up tax code (LANACODFISFITT)
    QDate Nascita;         // null when unknown
    QString Sesso;         // "M", "F", anything else unknown
    int AnnoCorso = 0;     // the class's year of course; 0 when unknown
    QString Ordine;        // the SIDI class of the study address of the class ("EE", "MM", ...), may be empty
};

// What SIDI would only say after the upload: a warning names the pupil, never
// rejects a record and never changes a file.
struct TDokAvviso
{
    QString Alunno;
    QString Classe;
    QString Codice; // CF_CONTROLLO, CF_FORMA, CF_DATI, ETA, CF_DOPPIO
    QString Messaggio;
};

// One record file of the run: its records built, accepted and rejected.
struct TDokRiepilogoFile
{
    QString File;
    int Costruiti = 0;
    int Accettati = 0;
    int Scartati = 0;
};

// A rejected record (start of year, infanzia) or a rejected pupil (year-end)
// with its messages.
struct TDokScartoVerifica
{
    QString File;
    QString Alunno; // empty for a record of no pupil (school, site, section)
    QString Classe;
    QStringList Messaggi;
};

// The outcome of a check-only run ("&Verifica", Dok --batch --check-only): the
// export's flows up to the validation log, with nothing written or sent.
class TDokVerifica
{
public:
    int Tipo = -1;
    QString Sede;
    bool Conclusa = false; // false: the run ended before the flows (a rule or an error)
    QList<TDokRiepilogoFile> Record;
    QList<TDokScartoVerifica> Scartati;
    QList<TDokAvviso> Avvisi;
    QStringList ListaLog; // the validation log as the export shows it; empty without rejected records

    bool ConScarti() const;
    // One line per record file: FILE, BUILT, ACCEPTED, REJECTED separated by tabs.
    QStringList RigheRiepilogo() const;
    // One line per warning, for the operator: "- pupil (classe X): message".
    QStringList RigheAvvisi() const;
    // {"kind","site","records":[...],"rejected":[...],"warnings":[...]}
    QByteArray Json() const;
    // Writes Json() to File, readable by the user only; throws with the reason.
    void SalvaReport(const QString &File) const;

    // The pupils of the site in the school year of Ctx (main situations of the
    // daytime classes; for kind 2 the chosen classes only), in class order.
    static QList<TDokAlunnoVerifica> AlunniSede(TDokContesto &Ctx, const QString &CodMecc);

    // The warnings of the pupils, in their order: the tax code's shape or check
    // letter, its agreement with birth date and sex, the age against the year of
    // course and the same tax code on two pupils. AnnoInizio is the school year's
    // start year. The usual age follows the school order of the pupil's class
    // when its study address says "AA", "EE" or "MM" (a comprehensive institute
    // holds primary and lower secondary classes), else TipoScuola ("EE", "MM" or
    // "SS"); an empty TipoScuola (a pre-primary site) checks no age at all.
    static QList<TDokAvviso> CalcolaAvvisi(const QList<TDokAlunnoVerifica> &Alunni, int AnnoInizio,
                                           const QString &TipoScuola);
};
