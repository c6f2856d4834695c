/*
 * Lists the sends of one site and kind that TDokStorico::Elenco returns, one table row per entry
 * in the same order, so a row number indexes m_voci directly. Confronta takes exactly two selected
 * rows, checks that both copies are still kept, and runs TDokConfronto::Confronta. It then shows a
 * TfmDokConfronto through the replaceable Mostra. Every refusal or error goes to the operator
 * through m_interazione, not out of the slot.
 */
#include "TfmDokStorico.h"

#include "TDokConfronto.h"
#include "TQxInteraction.h"
#include "TfmDokConfronto.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TfmDokStorico::TfmDokStorico(TQxInteraction &Interazione, const QString &CodMecc, int Tipo, QWidget *parent)
    : QDialog(parent)
    , m_interazione(Interazione)
    , m_voci(TDokStorico::Elenco(CodMecc, Tipo))
{
    setObjectName(QStringLiteral("TfmDokStorico"));
    setWindowTitle(QStringLiteral("Storico degli invii - %1").arg(CodMecc));
    resize(900, 400);

    twStorico = new QTableWidget(int(m_voci.size()), 8, this);
    twStorico->setObjectName(QStringLiteral("twStorico"));
    twStorico->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Anno"), QStringLiteral("Sessione"),
                                          QStringLiteral("Codice prenotazione"), QStringLiteral("Archivio"),
                                          QStringLiteral("Record (costruiti/accettati/scartati)"),
                                          QStringLiteral("Utente"), QStringLiteral("Copia")});
    twStorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twStorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    // MultiSelection lets each click toggle a row without Ctrl, so two sends can be picked.
    twStorico->setSelectionMode(QAbstractItemView::MultiSelection);
    twStorico->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < m_voci.size(); ++r) {
        const TDokStorico::Voce &v = m_voci[r];
        // Semicolons in the counts get a space after them so the column can wrap. An empty Copia
        // means the copy is no longer kept, which Confronta refuses.
        const QStringList celle{v.Quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), v.AnnoScolastico,
                                v.Sessione, v.CodPrenotazione, v.Archivio,
                                QString(v.Conteggi).replace(QLatin1Char(';'), QStringLiteral("; ")), v.Utente,
                                v.Copia.isEmpty() ? QStringLiteral("non più conservata") : QStringLiteral("conservata")};
        for (int c = 0; c < celle.size(); ++c)
            twStorico->setItem(r, c, new QTableWidgetItem(celle[c]));
    }
    // Whole headings and values: a booking code or a count cut short misleads.
    twStorico->resizeColumnsToContents();
    buConfronta = new QPushButton(QStringLiteral("C&onfronta"), this);
    buConfronta->setObjectName(QStringLiteral("buConfronta"));
    buChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    buChiudi->setObjectName(QStringLiteral("buChiudi"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(twStorico, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(buConfronta);
    pulsanti->addWidget(buChiudi);
    layout->addLayout(pulsanti);
    connect(buConfronta, &QPushButton::clicked, this, &TfmDokStorico::Confronta);
    connect(buChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmDokStorico::Confronta()
{
    QList<int> righe;
    // Only fully selected rows count; SelectRows makes every click select a whole row.
    for (const QModelIndex &i : twStorico->selectionModel()->selectedRows())
        righe << i.row();
    // Exactly two rows: one, three or none are told to the operator and nothing is compared.
    if (righe.size() != 2) {
        m_interazione.ShowInformation(QStringLiteral("Selezionare due invii da confrontare."));
        return;
    }
    // After sorting, righe[0] is the upper row, which in the newest-first list is the later send.
    std::sort(righe.begin(), righe.end());
    // The list is newest first: the lower row is the older send.
    const TDokStorico::Voce &dopo = m_voci[righe[0]];
    const TDokStorico::Voce &prima = m_voci[righe[1]];
    // Both copies are needed; the comparison reads the two kept archives.
    if (prima.Copia.isEmpty() || dopo.Copia.isEmpty()) {
        m_interazione.ShowInformation(QStringLiteral("La copia di uno dei due invii non è più conservata: "
                                                     "non può essere confrontato."));
        return;
    }
    TDokConfronto::Risultato r;
    // A failed comparison is shown as an error and ends the slot, so no window opens with an empty
    // result.
    try {
        r = TDokConfronto::Confronta(prima.Copia, dopo.Copia);
    } catch (const std::exception &e) {
        m_interazione.ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // The title reads older to newer: archive and time of the earlier send, an arrow, then those
    // of the later one.
    TfmDokConfronto finestra(m_interazione, r,
                             QStringLiteral("%1 (%2) → %3 (%4)")
                                 .arg(prima.Archivio, prima.Quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      dopo.Archivio, dopo.Quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
                             this);
    // Defaults to a modal exec; tests replace Mostra to inspect the window instead.
    Mostra(finestra);
}
