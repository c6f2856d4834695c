#pragma once

#include "TDokWSRIO.h"

// Client of SIDI's multi-grade class service (flow "A5"): a multi-grade class
// inserted or modified after a search by code or by description, with one
// component class per input row; and its deletion.
class TDokRIOPluriclasse : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOPluriclasse(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;
    void ImpostaHeader(dataset::Table &cds) override;

    // Searches by CodPluriclasse (trimmed) or else by Descrizione (trimmed);
    // modifies what it finds, inserts what the description search does not
    // find. On success one output row per component class of the answer.
    // Returns the last answer.
    sidi::Value ModInsPluriclasse(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    // One deletion by CodPluriclasse; no rows.
    sidi::Value CancellaPluriclasse(dataset::Table &cdsInput);

private:
    // The multi-grade class of the input: its data from the current row, one
    // component class per row.
    sidi::Value Pluriclasse(dataset::Table &cds) const;
    sidi::Value Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput, const QString &codice);
    sidi::Value Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    static void AggiungiRighe(const sidi::Value &pluriclasseSidi, dataset::Table &cdsOutput);

    sidi::Value FInputRicercaPluriClasse;
    sidi::Value FInputInserisciPluriClasse;
    sidi::Value FInputModificaCPlurilasse;
    sidi::Value FInputCancellaCPlurilasse;
};
