/*
 * Two dialog bases. TfmQxEmpty makes a modal dialog whose outer vertical layout holds paClient;
 * subclasses fill ClientLayout. TfmQxOkCancel adds a button row under it and routes OK through
 * CanAccept.
 */
#include "TfmQxDialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmQxEmpty::TfmQxEmpty(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    paClient = new QWidget(this);
    paClient->setObjectName(QStringLiteral("paClient"));
    ClientLayout = new QVBoxLayout(paClient);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives extra height to the client area, not to the button row.
    layout->addWidget(paClient, 1);
}

TfmQxOkCancel::TfmQxOkCancel(QWidget *parent) : TfmQxEmpty(parent)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    buOk = new QPushButton(QStringLiteral("OK"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    buOk->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Annulla"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    // Return never cancels: with OK disabled it does nothing.
    buOk->setAutoDefault(false);
    buCancel->setAutoDefault(false);
    row->addWidget(buOk);
    row->addWidget(buCancel);
    // layout() is the QVBoxLayout made in TfmQxEmpty's constructor, which makes this cast hold.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(buOk, &QPushButton::clicked, this, &TfmQxOkCancel::buOkClick);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmQxOkCancel::buOkClick()
{
    // When CanAccept refuses, the dialog stays open.
    if (CanAccept())
        accept();
}
