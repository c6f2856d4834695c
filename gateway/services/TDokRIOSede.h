#pragma once

#include "TDokWSRIO.h"

// Client of SIDI's site service (flow "A0"): insert or modify a site, delete
// one, read the list of a school's sites.
class TDokRIOSede : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOSede(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;
    void ImpostaHeader(dataset::Table &cds) override;

    // Looks the site up by its SIDI code, or by its description when the
    // input has no code; modifies what was found, inserts what was not. A site
    // found by description gets its code written into the input row. Returns
    // the answer of the last call made.
    sidi::Value ModInsSede(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    sidi::Value CancellaSede(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    // One row per site of the school, in SIDI's order.
    sidi::Value LeggiElencoSedi(dataset::Table &cdsInput, dataset::Table &cdsOutput);

private:
    sidi::Value Modifica(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    sidi::Value Inserisci(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    sidi::Value Sede(const dataset::Table &cdsInput) const;
    static void RigaSede(dataset::Table &cdsOutput, const sidi::Value &sedeSidi);

    sidi::Value FInpRicercaSede;
    sidi::Value FInpModificaSede;
    sidi::Value FInpInserisciSede;
    sidi::Value FInpCancellaSede;
};
