/*
 * A modal dialog in which the operator picks a school type from a list that cannot be edited, then
 * confirms it for the site code set with SetCodMecc. The list starts with
 * TDokTipoScuola::TipiAmmessi(-1), and SetTipiAmmessi can narrow it while keeping the current
 * choice when that choice is still offered. SetTipo selects an item by its trimmed text. On
 * Conferma, an empty choice only shows a message. A choice that is stored accepts the dialog. An
 * exception from saving is shown as an error and leaves the dialog open.
 */
#include "TfmDokTipoScuola.h"

#include "TDokTipoScuola.h"
#include "TQxInteraction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TfmDokTipoScuola::TfmDokTipoScuola(const QSqlDatabase &Db, TQxInteraction &Interazione, QWidget *parent)
    : QDialog(parent), m_db(Db), m_interazione(Interazione)
{
    setObjectName(QStringLiteral("TfmDokTipoScuola"));
    setWindowTitle(QStringLiteral("Tipo Scuola"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    resize(331, 144);

    laTipoScuola = new QLabel(this);
    laTipoScuola->setObjectName(QStringLiteral("laTipoScuola"));
    laTipoScuola->setWordWrap(true);
    QFont grassetto = laTipoScuola->font();
    grassetto.setBold(true);
    laTipoScuola->setFont(grassetto);

    lascuola = new QLabel(QStringLiteral("è una &scuola"), this);
    lascuola->setObjectName(QStringLiteral("lascuola"));

    cbTipoScuola = new QComboBox(this);
    cbTipoScuola->setObjectName(QStringLiteral("cbTipoScuola"));
    // Only the known types: any other text would be stored as no type at all.
    cbTipoScuola->setEditable(false);
    cbTipoScuola->addItems(TDokTipoScuola::TipiAmmessi(-1));
    // Starts with nothing selected, because findText of an empty text gives -1; Conferma refuses
    // until the operator picks an item.
    SetTipo(QString());
    lascuola->setBuddy(cbTipoScuola);

    buConferma = new QPushButton(QStringLiteral("&Conferma"), this);
    buConferma->setObjectName(QStringLiteral("buConferma"));
    buConferma->setDefault(true);
    buAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    buAnnulla->setObjectName(QStringLiteral("buAnnulla"));

    auto *tipo = new QHBoxLayout;
    tipo->addWidget(lascuola);
    tipo->addWidget(cbTipoScuola, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(buConferma);
    pulsanti->addWidget(buAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laTipoScuola);
    layout->addLayout(tipo);
    layout->addStretch(1);
    layout->addLayout(pulsanti);

    connect(buConferma, &QPushButton::clicked, this, &TfmDokTipoScuola::buConfermaClick);
    connect(buAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmDokTipoScuola::SetTipo(const QString &Tipo)
{
    // A type that is none of the items leaves the box without a choice.
    cbTipoScuola->setCurrentIndex(cbTipoScuola->findText(Tipo.trimmed()));
}

void TfmDokTipoScuola::SetTipiAmmessi(const QStringList &Tipi)
{
    // Read before clear(), which empties the current text, and selected again by text after the
    // new items are in; a choice that is not among them leaves the box empty.
    const QString scelto = cbTipoScuola->currentText();
    cbTipoScuola->clear();
    // Each offered type goes through TipoNoto: types for which it gives an empty text are skipped,
    // and the item added is the text TipoNoto returns, not the one passed in.
    for (const QString &tipo : Tipi)
        if (!TDokTipoScuola::TipoNoto(tipo).isEmpty())
            cbTipoScuola->addItem(TDokTipoScuola::TipoNoto(tipo));
    SetTipo(scelto);
}

void TfmDokTipoScuola::buConfermaClick()
{
    if (cbTipoScuola->currentText().isEmpty()) {
        m_interazione.ShowInformation(QStringLiteral("Selezionare il tipo scuola"));
        return;
    }
    try {
        // Saves for whatever code SetCodMecc last set, with the text shown in the box.
        TDokTipoScuola::Salva(m_db, m_codMecc, cbTipoScuola->currentText());
    } catch (const std::exception &e) {
        // The type is not stored: the operator may retry or cancel.
        m_interazione.ShowError(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}
