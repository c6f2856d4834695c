#pragma once

#include "TDokStorico.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;
class TQxInteraction;

// The history of a site and kind, newest first: any two sends whose copies are
// still kept are compared with "&Confronta" (the older before the newer).
class TfmDokStorico : public QDialog
{
    Q_OBJECT

public:
    TfmDokStorico(TQxInteraction &Interazione, const QString &CodMecc, int Tipo, QWidget *parent = nullptr);

    QTableWidget *twStorico;
    QPushButton *buConfronta;
    QPushButton *buChiudi;

    const QList<TDokStorico::Voce> &Voci() const { return m_voci; }
    // Compares the two selected rows and shows the result (modal); an error or
    // a wrong selection is told to the operator.
    void Confronta();
    // Shows the comparison window; tests replace it to look at the window.
    std::function<void(QDialog &)> Mostra = [](QDialog &d) { d.exec(); };

private:
    TQxInteraction &m_interazione;
    QList<TDokStorico::Voce> m_voci;
};
