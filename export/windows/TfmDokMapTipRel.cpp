#include "TfmDokMapTipRel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmDokMapTipRel::TfmDokMapTipRel(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfmDokMapTipRel"));
    setWindowTitle(QStringLiteral("Voto Religione"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Selezionare il voto di religione SIDI corrispondente al voto di religione "
                                       "della scuola:"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont grassetto = Label1->font();
    grassetto.setBold(true);
    Label1->setFont(grassetto);
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(grassetto);
    cbRel = new QComboBox(this);
    cbRel->setObjectName(QStringLiteral("cbRel"));
    cbRel->setEditable(true);
    cbRel->addItems({QStringLiteral("Insufficiente"), QStringLiteral("Sufficiente"), QStringLiteral("Buono"),
                     QStringLiteral("Molto"), QStringLiteral("Distinto"), QStringLiteral("Moltissimo"),
                     QStringLiteral("Ottimo"), QStringLiteral("Non si avvale")});
    cbRel->setCurrentIndex(-1);
    cbRel->setEditText(QString());
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(Button1);
    bottoni->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(cbRel);
    layout->addLayout(bottoni);
    resize(380, 160);

    connect(Button1, &QPushButton::clicked, this, [this] {
        m_voto = cbRel->currentText();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmDokMapTipRel::SetChiave(const QString &Chiave)
{
    Label2->setText(Chiave);
}

QVariant TfmDokMapTipRel::Ask(QWidget *owner, const QVariantMap &details)
{
    TfmDokMapTipRel finestra(owner);
    finestra.SetChiave(details.value(QStringLiteral("Chiave")).toString());
    if (finestra.exec() != QDialog::Accepted)
        return QVariant();
    return finestra.Voto();
}
