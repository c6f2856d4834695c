#pragma once

#include "TDokWSRIO.h"

// Client of SIDI's study-address service (flow "A1"): insert or modify a
// study address, delete one.
class TDokRIOIndirizzo : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOIndirizzo(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;
    void ImpostaHeader(dataset::Table &cds) override;

    // Looks the address up by its SIDI code (CodCorsoSIDI), or by its
    // description when the input has no code. A code SIDI does not know ends
    // the operation with SIDI's answer: only an address looked up by its
    // description is inserted when missing. Returns the last answer.
    sidi::Value ModInsIndirizzo(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    sidi::Value EliminaIndirizzo(dataset::Table &cdsInput, dataset::Table &cdsOutput);

private:
    sidi::Value Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput, const QString &codice);
    sidi::Value Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    static sidi::Value Indirizzo(const dataset::Table &cdsInput);
    static void RigaIndirizzo(dataset::Table &cdsOutput, const sidi::Value &indirizzoSidi);

    sidi::Value FInputRicercaIndirizzo;
    sidi::Value FInputModificaIndirizzo;
    sidi::Value FInputInserisciIndirizzo;
    sidi::Value FInputCancellaIndirizzo;
};
