/*
 * Serves one review page's dataset to a Qt table view. Colonne fixes which fields each page shows,
 * with their titles and minimum widths. Imposta points the model at a page's dataset and resets
 * the view, and data reads each cell from the dataset record numbered one above the view row.
 * Colore compares a local field with its certified partner and gives differing pairs red (local)
 * and green (certified); data uses that one answer for both colour and bold. Inverti and Seleziona
 * write BANASELECT through Scrivi, which moves the dataset's current record, and then signal the
 * changed cells to the view.
 */
#include "TZupGriglia.h"

#include <QFont>

namespace {

const QColor kRosso(Qt::red);
const QColor kVerde(0, 128, 0);

// Builds a column list from (field, title, width) triples, reading field names as Latin-1 and
// titles as UTF-8; a width of 0 marks a column that MostraGriglia hides, as IANAID is on the three
// selection pages.
QList<TZupGriglia::Colonna> c(std::initializer_list<std::tuple<const char *, const char *, int>> l)
{
    QList<TZupGriglia::Colonna> out;
    for (const auto &[campo, titolo, larghezza] : l)
        out.append({QString::fromLatin1(campo), QString::fromUtf8(titolo), larghezza});
    return out;
}

} // namespace

QList<TZupGriglia::Colonna> TZupGriglia::Colonne(TZupPagina pagina)
{
    switch (pagina) {
    case ts03:
        // Only pages 03, 16-22 and 23 list BANASELECT, so only their grids have a check-box column
        // that the click handler turns into Inverti calls; the grids of pages 99 and the
        // other-state pages have no such column.
        return c({{"IANAID", "", 0}, {"BANASELECT", " ", 18}, {"SCSOGCODFIS", "COD. FISC. CERTIFICATO SOGEI", 170},
                  {"SANACOGNOME", "COGNOME", 170}, {"SCSOGDESCOG", "COGNOME SOGEI", 170}, {"SANANOME", "NOME", 170},
                  {"SCSOGDESNOM", "NOME SOGEI", 170}});
    case ts16_22:
        return c({{"IANAID", "", 0}, {"BANASELECT", " ", 18}, {"SANACODFISCALE", "COD. FISC. LOCALE", 130},
                  {"SCSOGCODFIS", "COD. FISC. CERTIFICATO SOGEI", 180}, {"SANACOGNOME", "COGNOME", 190},
                  {"SANANOME", "NOME", 190}, {"DANANASCITA", "DATA NASCITA", 83}});
    case ts23:
        return c({{"IANAID", "", 0}, {"BANASELECT", " ", 18}, {"SANACODFISCALE", "COD. FISC. LOCALE", 130},
                  {"SCSOGCODFIS", "COD. FISC. CERTIFICATO SOGEI", 170}, {"SANACOGNOME", "COGNOME", 170},
                  {"SCSOGDESCOG", "COGNOME SOGEI", 170}, {"SANANOME", "NOME", 170}, {"SCSOGDESNOM", "NOME SOGEI", 170},
                  {"DANANASCITA", "DATA NASCITA", 83}, {"DCSOGDATNAS", "DATA NASCITA SOGEI", 120},
                  {"sesso_desc_local", "SESSO", 50}, {"sesso_desc_sogei", "SESSO SOGEI", 77},
                  {"scomdesc_local", "COMUNE NASCITA", 170}, {"scomdesc_Sogei", "COMUNE NASCITA SOGEI", 170},
                  {"scomprov_local", "PROV.", 40}, {"scomprov_Sogei", "PROV. SOGEI", 75},
                  {"stadesc_local", "STATO NASC.", 130}, {"stadesc_sogei", "STATO NASC. SOGEI", 130}});
    case ts99:
        return c({{"SANACODFISCALE", "COD. FISC. LOCALE", 130}, {"SCSOGCODFIS", "COD. FISC. CERTIFICATO SOGEI", 180},
                  {"SANACOGNOME", "COGNOME", 190}, {"SANANOME", "NOME", 190}, {"DANANASCITA", "DATA NASCITA", 83}});
    // Both other-state pages share one column layout.
    case tsOtherState_Validate:
    case tsOtherState_NotValidate:
        return c({{"SCSOGCODSTASOG", "S.SOG.", 40}, {"SANACODFISCALE", "COD. FISC. LOCALE", 118},
                  {"SCSOGCODFIS", "COD. FISC. CERTIFICATO SOGEI", 173}, {"SANACOGNOME", "COGNOME", 190},
                  {"SANANOME", "NOME", 190}, {"DANANASCITA", "DATA NASCITA", 83}});
    // The start and bulk-update pages have no grid and get an empty list; MostraGriglia never asks
    // for them, since it returns for any page below ts03.
    case tsStart:
    case tsOK:
        break;
    }
    return {};
}

QColor TZupGriglia::Colore(TZupPagina pagina, const dataset::Record &r, const QString &campo)
{
    // On pages 16-22 and 23 the two tax-code columns are coloured without comparing the values:
    // the local one red, the certified one green.
    if (pagina == ts16_22 || pagina == ts23) {
        if (campo == QLatin1String("SANACODFISCALE"))
            return kRosso;
        if (campo == QLatin1String("SCSOGCODFIS"))
            return kVerde;
    }
    // Only pages 03 and 23 compare value pairs; on every other page the remaining fields keep the
    // normal colour.
    if (pagina != ts03 && pagina != ts23)
        return QColor();
    static const QList<QPair<QString, QString>> coppie03{{QStringLiteral("SANACOGNOME"), QStringLiteral("SCSOGDESCOG")},
                                                         {QStringLiteral("SANANOME"), QStringLiteral("SCSOGDESNOM")}};
    // Page 23 checks the two name pairs of page 03 plus birth date, birth town, province, state
    // and sex; both static lists are built once, on the first call.
    static const QList<QPair<QString, QString>> coppie23 =
        coppie03
        + QList<QPair<QString, QString>>{{QStringLiteral("DANANASCITA"), QStringLiteral("DCSOGDATNAS")},
                                         {QStringLiteral("scomdesc_local"), QStringLiteral("scomdesc_Sogei")},
                                         {QStringLiteral("scomprov_local"), QStringLiteral("scomprov_Sogei")},
                                         {QStringLiteral("stadesc_local"), QStringLiteral("stadesc_sogei")},
                                         {QStringLiteral("sesso_desc_local"), QStringLiteral("sesso_desc_sogei")}};
    // Each field belongs to at most one pair, and a field in no pair falls through to the normal
    // colour. Example: on page 03 with SANACOGNOME "ROSSI" and SCSOGDESCOG "ROSSO" the texts
    // differ, so SANACOGNOME is drawn red and SCSOGDESCOG green; equal texts leave both normal.
    for (const auto &[locale, sogei] : pagina == ts03 ? coppie03 : coppie23) {
        if (campo != locale && campo != sogei)
            continue;
        // Dates compare as dates, everything else as exact text.
        if (r.asString(locale) == r.asString(sogei))
            return QColor();
        return campo == locale ? kRosso : kVerde;
    }
    return QColor();
}

// The reset brackets the switch of page, dataset and column list, so the view never asks for cells
// under the old column list; first() puts the dataset on its first record, and a null dataset
// gives an empty grid.
void TZupGriglia::Imposta(TZupPagina pagina, dataset::Table *dati)
{
    beginResetModel();
    m_pagina = pagina;
    m_dati = dati;
    m_colonne = Colonne(pagina);
    if (m_dati)
        m_dati->first();
    endResetModel();
}

int TZupGriglia::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dati ? 0 : m_dati->recordCount();
}

int TZupGriglia::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_colonne.size());
}

QVariant TZupGriglia::data(const QModelIndex &index, int role) const
{
    if (!m_dati || !index.isValid())
        return QVariant();
    // View rows count from 0 and dataset records from 1: view row 0 is record 1.
    const dataset::Record r = m_dati->recordAt(index.row() + 1);
    const QString &campo = m_colonne.at(index.column()).Campo;
    const bool selezione = campo == QLatin1String("BANASELECT");
    switch (role) {
    case Qt::DisplayRole:
        if (selezione)
            return QVariant();
        // The field's type comes from the dataset's field definition; date fields are shown as
        // dd/MM/yyyy and everything else as the record's text.
        if (m_dati->field(m_dati->fieldIndex(campo)).type == dataset::FieldType::Date)
            return r.value(campo).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return r.asString(campo);
    case Qt::CheckStateRole:
        // The selection column carries only a check state, never text.
        if (selezione)
            return r.value(campo).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole: {
        const QColor colore = Colore(m_pagina, r, campo);
        return colore.isValid() ? QVariant(colore) : QVariant();
    }
    case Qt::FontRole: {
        // Colour is not the only cue: the values that change are bold too.
        if (!Colore(m_pagina, r, campo).isValid())
            return QVariant();
        QFont grassetto;
        grassetto.setBold(true);
        return grassetto;
    }
    case Qt::ToolTipRole:
        // The whole value, also where the column is too narrow for it.
        if (selezione)
            return QVariant();
        return data(index, Qt::DisplayRole);
    default:
        return QVariant();
    }
}

QVariant TZupGriglia::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles come from the column list; every other request, including row
    // numbers, goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_colonne.size())
        return m_colonne.at(section).Titolo;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Works through the dataset's current record: it moves the dataset to row riga (1-based), so the
// position the caller had is lost.
void TZupGriglia::Scrivi(int riga, bool valore)
{
    m_dati->setRecNo(riga);
    m_dati->edit();
    m_dati->setValue(QStringLiteral("BANASELECT"), valore);
    m_dati->post();
}

void TZupGriglia::Inverti(int riga)
{
    // Ignores a missing dataset, a dataset without BANASELECT, and rows outside 1 to recordCount.
    if (!m_dati || m_dati->fieldIndex(QStringLiteral("BANASELECT")) < 0 || riga < 1 || riga > m_dati->recordCount())
        return;
    Scrivi(riga, !m_dati->recordAt(riga).value(QStringLiteral("BANASELECT")).toBool());
    // The view's row is one less than the dataset's record number.
    emit dataChanged(index(riga - 1, 0), index(riga - 1, columnCount() - 1));
}

void TZupGriglia::Seleziona(Selezione come)
{
    // Only the three pages with a selection have the flag.
    if (!m_dati || (m_pagina != ts03 && m_pagina != ts16_22 && m_pagina != ts23))
        return;
    // Each row's flag is read before it is written, so Inverti negates row by row, while Tutti and
    // Nessuno ignore the old value.
    for (int n = 1; n <= m_dati->recordCount(); ++n) {
        const bool ora = m_dati->recordAt(n).value(QStringLiteral("BANASELECT")).toBool();
        Scrivi(n, come == Selezione::Tutti ? true : come == Selezione::Nessuno ? false : !ora);
    }
    // Scrivi has left the dataset on the last record, so it goes back to the first; one
    // dataChanged covers the whole grid, and it is skipped when there are no rows, since index(-1,
    // …) would not be a valid index.
    m_dati->first();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
