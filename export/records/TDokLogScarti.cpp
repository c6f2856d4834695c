/*
 * Builds the lines of a rejection log and writes them to a file in a chosen folder.
 * AggiungiErroriFlusso picks one of two layouts. When the error table m_cdsErr has rows, the log
 * is rebuilt from it and grouped by pupil. Otherwise each row of the given table with a positive E
 * is listed with its reason and its key values. Lines collect in ListaLog until SalvaLog writes
 * them. CercaValore turns a curriculum row's IDAlunno into the pupil's surname and name, looked up
 * in m_cdsAlunni.
 */
#include "TDokLogScarti.h"

#include "TDokUtil.h"

#include <QDir>

namespace {

// Column names of the rejection marks that AggiungiTabella adds to every record table: E holds the
// reason, CampoScartato the field.
const QString kE = QStringLiteral("E");
const QString kCampoScartato = QStringLiteral("CampoScartato");
const QString kIDAlunno = QStringLiteral("IDAlunno");
const QString kSeparatoreChiavi = QStringLiteral(" - ");

// Where the pupil's identification starts: on a line of its own, indented.
QString inizioIdentificazione()
{
    // CR LF followed by eight spaces, so the keys sit indented on the line after the reason.
    return QStringLiteral("\r\n") + QString(8, QLatin1Char(' '));
}

} // namespace

void TDokLogScarti::AggiungiErroriFlusso(dataset::Table &DataSet, const QString &Titolo, const QStringList &KeyFields,
                                         const std::function<void(const QString &)> &ProgressLabel)
{
    // A non-empty error table wins over the given DataSet, Titolo aside: that table is then not
    // read at all.
    if (m_cdsErr && m_cdsErr->recordCount() > 0)
        AggiungiPerAlunno(Titolo);
    else
        AggiungiPerRecord(DataSet, Titolo, KeyFields, ProgressLabel);
}

void TDokLogScarti::AggiungiPerAlunno(const QString &Titolo)
{
    dataset::Table &err = *m_cdsErr;
    // The pupil grouping below relies on a pupil's rows being adjacent after this sort; a pupil
    // whose rows are split gets the name line again.
    err.sortBy({QStringLiteral("Order"), QStringLiteral("Errore")});
    // The pupil layout replaces any lines gathered so far, not only adds to them.
    ListaLog.clear();
    ListaLog.append(Titolo);
    // Situation ids start at 1, so 0 never matches the first pupil.
    int ultimoAlunno = 0;
    for (err.first(); !err.eof(); err.next()) {
        const int alunno = err.asInteger(QStringLiteral("iSitId"));
        if (alunno != ultimoAlunno) {
            // A blank line, then the pupil's name, opens each group; the group's errors follow one
            // per line.
            ListaLog.append(QString());
            ListaLog.append(TDokUtil::SenzaControlli(err.asString(QStringLiteral("Alunno"))));
            ultimoAlunno = alunno;
        }
        ListaLog.append(TDokUtil::SenzaControlli(err.asString(QStringLiteral("Errore"))));
    }
}

void TDokLogScarti::AggiungiPerRecord(dataset::Table &DataSet, const QString &Titolo, const QStringList &KeyFields,
                                      const std::function<void(const QString &)> &ProgressLabel)
{
    const int e = DataSet.fieldIndex(kE);
    // Only rejected rows stay visible; the filter is removed on the normal path and on the
    // exception path alike, so later readers see every row.
    DataSet.setFilter([e](const dataset::Record &r) { return r.asInteger(e) > 0; });
    try {
        if (DataSet.recordCount() > 0) {
            // Only for the curriculum table, and only when the pupil table exists, is the IDAlunno
            // key shown as the pupil's name instead of the raw id.
            const bool curriculum = &DataSet == m_cdsCurriculum && m_cdsAlunni;
            ListaLog.append(Intestazione);
            ListaLog.append(QString());
            ListaLog.append(Titolo);
            for (DataSet.first(); !DataSet.eof(); DataSet.next()) {
                QString identificazione = inizioIdentificazione();
                for (const QString &chiave : KeyFields) {
                    if (curriculum && chiave == kIDAlunno) {
                        const QString id = DataSet.asString(kIDAlunno);
                        identificazione +=
                            QStringLiteral("Alunno: ")
                            + TDokUtil::SenzaControlli(
                                CercaValore(*m_cdsAlunni, kIDAlunno, id, QStringLiteral("Cognome")))
                            + QLatin1Char(' ')
                            + TDokUtil::SenzaControlli(CercaValore(*m_cdsAlunni, kIDAlunno, id, QStringLiteral("Nome")));
                    } else {
                        identificazione += chiave + QStringLiteral(": ") + TDokUtil::SenzaControlli(DataSet.asString(chiave))
                                           + kSeparatoreChiavi;
                    }
                }
                // Keys A and B with values 1 and 2 give "A: 1 - B: 2 - ", trimmed here to "A: 1 -
                // B: 2".
                if (identificazione.endsWith(kSeparatoreChiavi))
                    identificazione.chop(kSeparatoreChiavi.size());
                // With no key text, only the indent is left and no closing line end is added.
                if (identificazione != inizioIdentificazione())
                    identificazione += QStringLiteral("\r\n");
                // E equal to 1 means a missing required field; any other positive value is
                // reported as wrong dependency relations.
                const QString motivo = DataSet.asInteger(e) == 1 ? QStringLiteral("  - Campo obbligatorio mancante: ")
                                                                 : QStringLiteral("  - Relazioni dipendenza errate: ");
                ListaLog.append(motivo + TDokUtil::SenzaControlli(DataSet.asString(kCampoScartato)) + identificazione);
                if (ProgressLabel)
                    ProgressLabel(QStringLiteral("CONTROLLO ") + Titolo + QStringLiteral(" - Record ")
                                  + QString::number(DataSet.recNo()));
            }
            // A dashed line of kLunghezzaSeparatore characters closes the table's section; it is
            // written only when there was at least one rejected row.
            ListaLog.append(QString(kLunghezzaSeparatore, QLatin1Char('-')));
        }
    } catch (...) {
        DataSet.clearFilter();
        throw;
    }
    DataSet.clearFilter();
}

QString TDokLogScarti::CercaValore(dataset::Table &DataSet, const QString &KeyField, const QString &KeyValue,
                                   const QString &ResultField)
{
    // The lookup table loses any filter it had, so every pupil can be found.
    DataSet.clearFilter();
    const int prima = DataSet.recNo();
    const int indice = DataSet.addIndex({KeyField});
    QString risultato;
    // The index compares typed values; a number column also matches " 12" for
    // "12", so the text is checked as well.
    if (DataSet.findKey(indice, {KeyValue}) && DataSet.asString(KeyField) == KeyValue)
        risultato = DataSet.asString(ResultField);
    // Only a positive earlier position is restored; otherwise the cursor stays on the found
    // record.
    if (prima > 0)
        DataSet.setRecNo(prima);
    return risultato;
}

void TDokLogScarti::SalvaLog(const QString &Cartella) const
{
    TDokUtil::ScriviRighe(QDir(Cartella).filePath(NomeFile()), ListaLog);
}
