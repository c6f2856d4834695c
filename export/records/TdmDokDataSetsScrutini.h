#pragma once

#include "TDokRecordStore.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The record store of the year-end exports: the scrutini analitici rows (one per
// pupil and subject), the esiti finali rows (one per pupil) and the pupils' messages
// that the validation log groups by pupil.
class TdmDokDataSetsScrutini : public TDokRecordStore
{
public:
    TdmDokDataSetsScrutini();

    dataset::Table &cdsScrutiniAnalitici; // kind 2
    dataset::Table &cdsScrutini_3_4;      // kind 3, 001TB_ALU_ESI_FIN
    dataset::Table &cdsErr;               // Order, iSitId, Alunno, Errore, E

    // Writes the record files of a year-end export into Cartella (which ends
    // with a separator) and appends them to ElencoFile once all are written:
    // kind 2 one file named CodMecc + AnnoInizio + "VA" + "NORV" + "20170604" +
    // ".TXT"; kind 3 the same rows twice, "##" + N + ".dat" and then N +
    // "001TB_ALU_ESI_FIN.TXT", N being the concatenation of every name part.
    // The name of the scrutini file: CodMecc + AnnoFile + "VA" + "NORV" + "20170604" + ".TXT".
    static QString NomeFileScrutini(const QString &CodMecc, const QString &AnnoFile);

    void SalvaFlussiScrutini(QStringList &ElencoFile, const QString &Cartella, const QString &CodMecc,
                             const QString &CodPrenotazione, const QString &IdScuola4, const QString &AnnoInizio,
                             const QString &CodiceFlusso, const QString &Produttore, const QString &DataTracciato,
                             const QString &Timbro, int Tipo);

    // The outcome rows of the summary: for each year of course 1 to 4, each
    // outcome of its accepted rows (Esito_Diff when set, else Cod_ESITO_SIDI),
    // in order of first appearance, with the number of distinct pupils. Each row
    // is a QVariantMap with AnnoCorso, Codice, Esito (the label) and Totale.
    // Once a row was counted, the table is left ordered by Cod_ALU_SIDI, the
    // order the record files follow.
    static QVariantList PreparaEsiti(dataset::Table &FlowDataSet);
    // The summary's label of a SIDI outcome code; empty for any other code.
    static QString DescrizioneEsito(int Codice);

    // The year part of the kind-2 file name: the start year followed by the end
    // year less 2000 (2016 gives "201617"; 2005 gives "20056").
    static QString AnnoFileScrutini(const QString &AnnoInizio);
};
