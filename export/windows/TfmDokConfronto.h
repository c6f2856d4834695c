#pragma once

#include "TDokConfronto.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class TQxInteraction;

// What changed between two sends: one row per record new or withdrawn and per
// field changed (file, pupil, class, change, field, before, after), sorted by a
// click on a heading, filtered by the text in edFiltro (any column), saved as
// CSV or PDF in a folder the operator picks.
class TfmDokConfronto : public QDialog
{
    Q_OBJECT

public:
    TfmDokConfronto(TQxInteraction &Interazione, const TDokConfronto::Risultato &Risultato, const QString &Titolo,
                    QWidget *parent = nullptr);
    TfmDokConfronto(TQxInteraction &Interazione, const QList<QStringList> &Righe, const QStringList &Conteggi,
                    const QString &Titolo, QWidget *parent = nullptr);
    // One line per record file for the window's foot.
    static QStringList TestoConteggi(const TDokConfronto::Risultato &Risultato);

    QTableView *tvConfronto;
    QLineEdit *edFiltro;
    QPushButton *buCsv;
    QPushButton *buPdf;
    QPushButton *buChiudi;

    // The rows as shown: filtered and in the order of the table.
    QList<QStringList> RigheVisibili() const;
    // Both return the file written; empty when the operator chose no folder.
    QString SalvaCsv();
    QString SalvaPdf();

private:
    QString Salva(const QString &Estensione, const QByteArray &Dati);

    TQxInteraction &m_interazione;
    QStandardItemModel *m_modello;
    QSortFilterProxyModel *m_filtro;
    QString m_titolo;
};
