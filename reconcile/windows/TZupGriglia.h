#pragma once

#include <TdmZupDati.h>

#include <QAbstractTableModel>
#include <QColor>

// dsGrigliaMain: the one data source of the review grids, pointed at the
// dataset of the page being prepared. It shows the page's columns with their
// titles, the selection flag BANASELECT as a check box, and the local values
// that the certified ones will replace in red, the certified ones in green.
class TZupGriglia : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Colonna
    {
        QString Campo;
        QString Titolo;
        int Larghezza = 0; // 0: hidden
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The columns each review page shows, in order.
    static QList<Colonna> Colonne(TZupPagina pagina);
    // The colour a cell is drawn in; invalid for the normal colour.
    static QColor Colore(TZupPagina pagina, const dataset::Record &r, const QString &campo);

    void Imposta(TZupPagina pagina, dataset::Table *dati);
    TZupPagina Pagina() const { return m_pagina; }
    dataset::Table *Dati() const { return m_dati; }

    // Sets the flag of one row (1-based), or of every row: true, false, or its negation.
    void Inverti(int riga);
    enum class Selezione { Tutti, Nessuno, Inverti };
    void Seleziona(Selezione come);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Scrivi(int riga, bool valore);

    TZupPagina m_pagina = tsStart;
    dataset::Table *m_dati = nullptr;
    QList<Colonna> m_colonne;
};
