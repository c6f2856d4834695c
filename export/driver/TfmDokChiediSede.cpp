/*
 * A dialog that lets the operator pick the main site when several sites share one code. Carica
 * resets the choice and fills a single-selection row list with one row per TDokSede. The site id
 * goes into a seventh column that is never shown. Carica then widens the columns and the window so
 * each row fits. CanAccept runs when OK is pressed: it refuses while no row is selected, otherwise
 * it reads the id back from the hidden column into m_idSede. Call Carica before the dialog is
 * shown.
 */
#include "TfmDokChiediSede.h"

#include "TDokSedi.h"
#include "TQxInteraction.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The id column stays in the row, out of sight: the chosen row gives it back.
constexpr int kColonnaId = 6;
} // namespace

// Interazione is kept by reference and must outlive the dialog, because CanAccept shows its
// warning through it. The label and the list are added to ClientLayout.
TfmDokChiediSede::TfmDokChiediSede(TQxInteraction &Interazione, QWidget *parent)
    : TfmQxOkCancel(parent), m_interazione(Interazione)
{
    setObjectName(QStringLiteral("TfmDokChiediSede"));
    setWindowTitle(QStringLiteral("Richiesta sede principale"));
    // No close button: the operator answers with OK or Annulla.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(1009, 266);

    Label1 = new QLabel(QStringLiteral("Sono state rilevate più sedi con lo stesso codice meccanografico, selezionare "
                                       "la sede principale dall'elenco sottostante:"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont titolo = Label1->font();
    titolo.setBold(true);
    titolo.setPixelSize(16);
    Label1->setFont(titolo);
    QPalette rosso = Label1->palette();
    rosso.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(rosso);

    lvDettSediMultiple = new QTreeWidget(this);
    lvDettSediMultiple->setObjectName(QStringLiteral("lvDettSediMultiple"));
    lvDettSediMultiple->setRootIsDecorated(false);
    lvDettSediMultiple->setItemsExpandable(false);
    lvDettSediMultiple->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDettSediMultiple->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDettSediMultiple->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont elenco(QStringLiteral("Arial"));
    elenco.setPixelSize(13);
    elenco.setBold(true);
    lvDettSediMultiple->setFont(elenco);
    lvDettSediMultiple->setHeaderLabels({QStringLiteral("Denominazione"), QStringLiteral("Comune"),
                                         QStringLiteral("Indirizzo"), QStringLiteral("telefono1"),
                                         QStringLiteral("telefono2"), QStringLiteral("FAX"),
                                         QStringLiteral("iSedId")});
    // There are six widths, one for each visible column. The loop stops at kColonnaId (6), so it
    // reads indices 0 to 5 and the hidden id column gets no width.
    const int larghezze[] = {350, 170, 213, 80, 80, 80};
    for (int c = 0; c < kColonnaId; ++c)
        lvDettSediMultiple->setColumnWidth(c, larghezze[c]);
    // The hidden column still holds its text for each row, and CanAccept reads the id from it.
    lvDettSediMultiple->setColumnHidden(kColonnaId, true);

    ClientLayout->addWidget(Label1);
    ClientLayout->addWidget(lvDettSediMultiple, 1);
}

// Each call replaces every row and sets m_idSede back to -1. With an empty Sedi no row can be
// selected, so CanAccept keeps refusing and only Annulla closes the dialog.
void TfmDokChiediSede::Carica(const QString &CodMecc, const QList<TDokSede> &Sedi)
{
    m_codMecc = CodMecc;
    m_idSede = -1;
    lvDettSediMultiple->clear();
    for (const TDokSede &s : Sedi)
        lvDettSediMultiple->addTopLevelItem(new QTreeWidgetItem(
            QStringList{s.Denominazione, s.Comune, s.Indirizzo, s.Telefono1, s.Telefono2, s.Fax,
                        QString::number(s.IdSede)}));
    // Whole names and telephone numbers: each column at least as wide as what it holds.
    for (int c = 0; c < kColonnaId; ++c) {
        // Widths only ever grow. For example, Denominazione starts at 350: contents 420 wide give
        // 420, while contents 200 wide leave it at 350.
        const int prima = lvDettSediMultiple->columnWidth(c);
        lvDettSediMultiple->resizeColumnToContents(c);
        lvDettSediMultiple->setColumnWidth(c, qMax(prima, lvDettSediMultiple->columnWidth(c)));
    }
    // Each visible cell gets a tooltip with its own text, so a value cut off at the column edge
    // can still be read.
    for (int i = 0; i < lvDettSediMultiple->topLevelItemCount(); ++i)
        for (int c = 0; c < kColonnaId; ++c)
            lvDettSediMultiple->topLevelItem(i)->setToolTip(c, lvDettSediMultiple->topLevelItem(i)->text(c));

    // The window grows so that the whole row is in view (telephone numbers and
    // fax included), as far as the screen allows; it never shrinks.
    int righe = 2 * lvDettSediMultiple->frameWidth() + lvDettSediMultiple->verticalScrollBar()->sizeHint().width();
    // righe adds the six column widths to the list frame and the scroll bar width. This is the
    // width the list needs to show a whole row.
    for (int c = 0; c < kColonnaId; ++c)
        righe += lvDettSediMultiple->columnWidth(c);
    // The layout is activated first so that the list's current width is settled before the margin
    // around it is measured.
    if (layout())
        layout()->activate();
    // attorno is the part of the window taken by everything other than the list. Say the window is
    // 1009 wide, the list 989 and righe is 1000: disponibile is 1020, so the window grows to 1020.
    const int attorno = width() - lvDettSediMultiple->width();
    int disponibile = righe + attorno;
    // The screen's available width caps the growth, so the window is never made wider than that
    // screen.
    if (const QScreen *schermo = screen())
        disponibile = qMin(disponibile, schermo->availableGeometry().width());
    // Only a larger value resizes the window, so it never shrinks between calls.
    if (disponibile > width())
        resize(disponibile, height());
}

// The method returns false, with a warning, only when nothing is selected. Otherwise it returns
// true, even when the hidden text is not a number; in that case m_idSede becomes -1.
bool TfmDokChiediSede::CanAccept()
{
    const QList<QTreeWidgetItem *> scelte = lvDettSediMultiple->selectedItems();
    if (scelte.isEmpty()) {
        m_interazione.ShowWarning(QStringLiteral("La selezione di una sede è obbligatoria per procedere!"));
        return false;
    }
    bool numero = false;
    // With single selection at most one item is selected, so first() is the chosen row.
    const int id = scelte.first()->text(kColonnaId).toInt(&numero);
    m_idSede = numero ? id : -1;
    return true;
}
