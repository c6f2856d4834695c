#pragma once

#include "TDokWSRIO.h"

// Client of SIDI's school utility service (flow "A6"): the school's operating mode.
class TDokRIOUtility : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOUtility(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;
    void ImpostaHeader(dataset::Table &cds) override;

    // One call; one output row whatever the outcome. Returns SIDI's answer
    // (a ModOpeScuolaEsito).
    sidi::Value leggiModalitaOperativaScuola(dataset::Table &cdsInput, dataset::Table &cdsOutput);

private:
    sidi::Value FModOpeScuolaInput;
};
