/*
 * Shows the state codes from TQxSogeiStates::Codes() as a read-only, two-column table, one code
 * and its meaning per row. The table is sized so every row fits without scrolling. It goes into
 * the inherited ClientLayout, and a row with OK is appended below it; OK accepts the dialog.
 */
#include "TfmZupLegend.h"

#include "TQxSogeiStates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmZupLegend::TfmZupLegend(QWidget *parent) : TfmQxEmpty(parent)
{
    setObjectName(QStringLiteral("TfmZupLegend"));
    setWindowTitle(QStringLiteral("Legenda stati SOGEI"));
    const auto &codes = TQxSogeiStates::Codes();
    // The row count is fixed from the list; each pair's first item fills "Stato" and its second
    // fills "Significato".
    grLegenda = new QTableWidget(int(codes.size()), 2, this);
    grLegenda->setObjectName(QStringLiteral("grLegenda"));
    grLegenda->setHorizontalHeaderLabels({QStringLiteral("Stato"), QStringLiteral("Significato")});
    grLegenda->verticalHeader()->hide();
    grLegenda->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grLegenda->setSelectionBehavior(QAbstractItemView::SelectRows);
    grLegenda->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < codes.size(); ++row) {
        grLegenda->setItem(row, 0, new QTableWidgetItem(codes.at(row).first));
        grLegenda->setItem(row, 1, new QTableWidgetItem(codes.at(row).second));
    }
    // Columns and rows are sized to their contents before the minimum size is computed from them.
    grLegenda->resizeColumnToContents(0);
    grLegenda->resizeColumnToContents(1);
    grLegenda->resizeRowsToContents();
    // Every state in view, without scrolling.
    const int cornice = 2 * grLegenda->frameWidth();
    int alto = grLegenda->horizontalHeader()->sizeHint().height() + cornice;
    for (int r = 0; r < grLegenda->rowCount(); ++r)
        alto += grLegenda->rowHeight(r);
    const int largo = grLegenda->columnWidth(0) + grLegenda->columnWidth(1) + cornice;
    grLegenda->setMinimumSize(qMax(640, largo), qMax(330, alto));
    // The computed height already covers every row, so the vertical scroll bar is switched off.
    grLegenda->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ClientLayout->addWidget(grLegenda);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    buOk = new QPushButton(QStringLiteral("OK"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    row->addWidget(buOk);
    // The cast requires the dialog's layout to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(buOk, &QPushButton::clicked, this, &QDialog::accept);
}
