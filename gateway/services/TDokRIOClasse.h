#pragma once

#include "TDokWSRIO.h"

// Client of SIDI's class service (flow "A2"): find a class and insert it when
// missing, find one and move it to another site, delete one.
class TDokRIOClasse : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOClasse(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;
    void ImpostaHeader(dataset::Table &cds) override;

    // Operations 6 and 7 share their search: Oper chooses what follows it.
    sidi::Value RicercaClasse(int Oper, dataset::Table &cdsInput, dataset::Table &cdsOutput);
    // A class SIDI has is returned (its first match) and not inserted again.
    sidi::Value RicInsClasse(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    // Only a class SIDI has is modified; none found gives SIDI's answer and no row.
    sidi::Value RicModClasse(dataset::Table &cdsInput, dataset::Table &cdsOutput);
    sidi::Value CancellaClasse(dataset::Table &cdsInput, dataset::Table &cdsOutput);

private:
    sidi::Value Cerca(dataset::Table &cdsInput, const QStringList &colonne);
    static sidi::Value Classe(const dataset::Table &cdsInput);
    static void RigaClasse(dataset::Table &cdsOutput, const sidi::Value &classeSidi);

    sidi::Value FInputRicercaClasse;
    sidi::Value FInputInserisciClasse;
    sidi::Value FInputModificaClasse;
    sidi::Value FInputCancellaClasse;
};
