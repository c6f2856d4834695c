#pragma once

#include "TDokWSRIO.h"

// Client of SIDI's pupil service (flow "A4"): a pupil inserted or modified
// after a search by SIDI code or by tax code, and a pupil taken over.
class TDokRIOAlunno : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOAlunno(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;
    void ImpostaHeader(dataset::Table &cds) override;

    // Searches the pupil by CodAlunnoSIDI (trimmed) or else by CodFiscale,
    // modifies what it finds and inserts what it does not; an insertion is
    // followed by a modification unless StatoAlunno is "F". One output row
    // per successful insertion or modification. Returns the last answer.
    sidi::Value ModInsAlunno(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    // Takes the pupil over; one output row on success.
    sidi::Value PresaInCarico(dataset::Table &cdsInput, dataset::Table &cdsOutput);

    // The input columns of a pupil, in the order they fill an Alunno, and
    // which of them are dates.
    static QStringList ColonneTesto();
    static QStringList ColonneData();
    // One output row from an AlunnoSidi, appended and posted.
    static void AggiungiAlunno(const sidi::Value &alunnoSidi, dataset::Table &cdsOutput);

private:
    // An Alunno from the current input row.
    sidi::Value Alunno(const dataset::Table &cds) const;
    sidi::Value Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput, const QString &codAlunnoSidi);
    sidi::Value Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    void Scrivi(const QString &riga) const;

    sidi::Value FInputRicercaAlunno;
    sidi::Value FInputInserisciAlunno;
    sidi::Value FInputModificaAlunno;
    sidi::Value FInputCancellaAlunno;  // no gateway operation deletes a pupil
    sidi::Value FInputPresaInCarico;
};
