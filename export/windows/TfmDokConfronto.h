#pragma once

#include "TDokConfronto.h"

#include <QDialog>

#include <QVariantMap>

#include <functional>

class QLineEdit;
class QPrinter;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class TQxInteraction;

// What changed between two sends: one row per record new or withdrawn and per
// field changed (file, pupil, class, change, field, before, after), sorted by a
// click on a heading, filtered by the text in edFiltro (any column), saved as
// CSV or PDF in a folder the operator picks, or printed.
class TfmDokConfronto : public QDialog
{
    Q_OBJECT

public:
    TfmDokConfronto(TQxInteraction &Interazione, const TDokConfronto::Risultato &Risultato, const QString &Titolo,
                    QWidget *parent = nullptr);
    TfmDokConfronto(TQxInteraction &Interazione, const QList<QStringList> &Righe, const QStringList &Conteggi,
                    const QString &Titolo, QWidget *parent = nullptr);
    // The comparison a result window offers ("Confronta con l'ultimo invio"):
    // Confronto holds Titolo, Righe and Conteggi, or Errore, told instead, when
    // the last send could not be compared. Mostra shows the window.
    static void MostraOfferto(TQxInteraction &Interazione, const QVariantMap &Confronto, QWidget *parent,
                              const std::function<void(QDialog &)> &Mostra);
    // One line per record file for the window's foot.
    static QStringList TestoConteggi(const TDokConfronto::Risultato &Risultato);

    QTableView *tvConfronto;
    QLineEdit *edFiltro;
    QPushButton *buCsv;
    QPushButton *buPdf;
    QPushButton *buStampa;
    QPushButton *buChiudi;

    // The rows as shown: filtered and in the order of the table.
    QList<QStringList> RigheVisibili() const;
    // Both return the file written; empty when the operator chose no folder.
    QString SalvaCsv();
    QString SalvaPdf();
    // The same document as the PDF, on the printer the operator chooses; false
    // when the operator gave up.
    bool Stampa();
    // Asks for the printer and its settings; Qt's print dialog unless replaced
    // (tests print to a file without a dialog).
    std::function<bool(QPrinter &)> ScegliStampante;

private:
    QString Salva(const QString &Estensione, const QByteArray &Dati);
    QString Html() const;
    QByteArray Pdf() const;

    TQxInteraction &m_interazione;
    QStandardItemModel *m_modello;
    QSortFilterProxyModel *m_filtro;
    QString m_titolo;
};
