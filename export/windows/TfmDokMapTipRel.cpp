/*
 * A modal dialog that asks which SIDI religion grade stands for one of the school's grades. Ask
 * fills it from the details map (Chiave, GiaAnnullato, Verifica), runs it and returns the answer
 * that Rispondi stored. That answer is either the chosen text with Accepted, or a map whose Azione
 * names skipping this grade or stopping the run, both with Rejected. Annulla rejects without
 * storing anything.
 */
#include "TfmDokMapTipRel.h"

#include "TDokDomande.h"
#include "TDokMappaReligione.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The window shows a title bar only: CustomizeWindowHint with just WindowTitleHint drops the close
// button, leaving the buttons below as the ways out.
TfmDokMapTipRel::TfmDokMapTipRel(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfmDokMapTipRel"));
    setWindowTitle(QStringLiteral("Voto Religione"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Selezionare il &voto di religione SIDI corrispondente al voto di religione "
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
    // Editable, so a grade missing from the SIDI list can still be typed in.
    cbRel->setEditable(true);
    cbRel->addItems(TDokMappaReligione::VotiSidi());
    // No row selected and empty text: nothing is proposed until SetChiave finds a match.
    cbRel->setCurrentIndex(-1);
    cbRel->setEditText(QString());
    Label1->setBuddy(cbRel);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Return answers the question; only a deliberate press leaves a row out.
    Button2->setAutoDefault(false);
    buNonChiedere =
        new QPushButton(QStringLiteral("&Non chiedere più per questo voto in questa esportazione"), this);
    buNonChiedere->setObjectName(QStringLiteral("buNonChiedere"));
    buNonChiedere->setAutoDefault(false);
    // Shown only when SetGiaAnnullato gets true, taken from the details' GiaAnnullato.
    buNonChiedere->setVisible(false);
    buInterrompi = new QPushButton(QStringLiteral("&Interrompi esportazione"), this);
    buInterrompi->setObjectName(QStringLiteral("buInterrompi"));
    buInterrompi->setAutoDefault(false);

    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(buInterrompi);
    bottoni->addStretch(1);
    bottoni->addWidget(Button1);
    bottoni->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(cbRel);
    layout->addWidget(buNonChiedere, 0, Qt::AlignRight);
    layout->addLayout(bottoni);
    resize(460, 180);

    // OK answers the combo's text: off while there is none, so that Return
    // cannot answer an empty grade by mistake.
    Button1->setEnabled(false);
    connect(cbRel, &QComboBox::editTextChanged, this,
            [this](const QString &testo) { Button1->setEnabled(!testo.trimmed().isEmpty()); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Checked again on the click itself; the answer is the untrimmed text.
        if (!cbRel->currentText().trimmed().isEmpty())
            Rispondi(cbRel->currentText(), QDialog::Accepted);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(buNonChiedere, &QPushButton::clicked, this, [this] {
        // Both action buttons close with Rejected; the caller tells them apart by the map, not by
        // the result code.
        Rispondi(QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(TDokDomande::kVotoReligioneNonChiedere)}},
                 QDialog::Rejected);
    });
    connect(buInterrompi, &QPushButton::clicked, this, [this] {
        Rispondi(QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(TDokDomande::kVotoReligioneInterrompi)}},
                 QDialog::Rejected);
    });
}

void TfmDokMapTipRel::Rispondi(const QVariant &Risposta, int Esito)
{
    // Stored before done(), so the answer is already in place when exec returns to Ask.
    m_risposta = Risposta;
    done(Esito);
}

void TfmDokMapTipRel::SetGiaAnnullato(bool GiaAnnullato)
{
    buNonChiedere->setVisible(GiaAnnullato);
}

void TfmDokMapTipRel::SetChiave(const QString &Chiave)
{
    Label2->setText(Chiave);
    // The school's own text of the grade ("B - BUONO") often is one of SIDI's:
    // proposed, the operator only confirms it.
    const qsizetype trattino = Chiave.indexOf(QLatin1String(" - "));
    // For "B - BUONO", trattino is 1, lungo is "BUONO" and breve is "B"; without " - ", lungo is
    // empty and breve is the whole trimmed key.
    const QString lungo = trattino >= 0 ? Chiave.mid(trattino + 3).trimmed() : QString();
    const QString breve = trattino >= 0 ? Chiave.left(trattino).trimmed() : Chiave.trimmed();
    int proposto = -1;
    // The long form is tried first; MatchFixedString compares the whole text ignoring case, so
    // "buono" finds "BUONO".
    for (const QString &testo : {lungo, breve})
        if (proposto < 0 && !testo.isEmpty())
            proposto = cbRel->findText(testo, Qt::MatchFixedString);
    cbRel->setCurrentIndex(proposto);
    // No match: index -1 and empty text leave OK disabled until the operator types a grade.
    if (proposto < 0)
        cbRel->setEditText(QString());
}

void TfmDokMapTipRel::SetVerifica(bool Verifica)
{
    // Only the stop button's label changes; its answer carries the same Azione either way.
    buInterrompi->setText(Verifica ? QStringLiteral("&Interrompi verifica") : QStringLiteral("&Interrompi esportazione"));
}

QVariant TfmDokMapTipRel::Ask(QWidget *owner, const QVariantMap &details)
{
    TfmDokMapTipRel finestra(owner);
    // Missing keys give an empty key and false flags.
    finestra.SetChiave(details.value(QStringLiteral("Chiave")).toString());
    finestra.SetGiaAnnullato(details.value(QStringLiteral("GiaAnnullato")).toBool());
    finestra.SetVerifica(details.value(QStringLiteral("Verifica")).toBool());
    finestra.exec();
    return finestra.Risposta();
}
