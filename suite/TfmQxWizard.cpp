/*
 * Runs a wizard whose pages sit in a stacked widget, with a page order that comes from the named
 * paths in Paths. GoNext() and GoBack() ask Paths for the target page and let PageChanging() veto
 * the move. Only then do they move Paths and call ShowPage(). ShowPage() changes the visible page,
 * updates Back and Next, calls PageChanged() and picks the default button. OK and Cancel close the
 * dialog directly, without PageChanging().
 */
#include "TfmQxWizard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfmQxWizard::TfmQxWizard(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages, 1);
    auto *row = new QHBoxLayout;
    buBack = new QPushButton(QStringLiteral("< &Indietro"), this);
    buBack->setObjectName(QStringLiteral("buBack"));
    buNext = new QPushButton(QStringLiteral("&Avanti >"), this);
    buNext->setObjectName(QStringLiteral("buNext"));
    buOk = new QPushButton(QStringLiteral("OK"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    buCancel = new QPushButton(QStringLiteral("Annulla"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    // The button that goes on is the default; focus never moves it to another
    // one, so Return never cancels the wizard.
    for (QPushButton *b : {buBack, buNext, buOk, buCancel})
        b->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(buBack);
    row->addWidget(buNext);
    row->addWidget(buOk);
    row->addWidget(buCancel);
    layout->addLayout(row);
    connect(buNext, &QPushButton::clicked, this, &TfmQxWizard::GoNext);
    connect(buBack, &QPushButton::clicked, this, &TfmQxWizard::GoBack);
    connect(buOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons already reflect Paths before any path is active.
    UpdateButtons();
}

int TfmQxWizard::AddPage(QWidget *page)
{
    // Pages are numbered in the order they are added, from 0.
    return pcPages->addWidget(page);
}

int TfmQxWizard::ActivePage() const
{
    return pcPages->currentIndex();
}

void TfmQxWizard::ActivatePath(const QString &name)
{
    Paths.Activate(name);
    // Activating a path shows its page without consulting PageChanging().
    ShowPage(Paths.CurrentPage());
}

bool TfmQxWizard::GoNext()
{
    const int to = Paths.NextPage();
    // A negative target means there is no page that way. The veto comes before Paths moves, so a
    // refusal leaves both Paths and the visible page unchanged.
    if (to < 0 || !PageChanging(Paths.CurrentPage(), to, true))
        return false;
    // Paths moves before ShowPage, so UpdateButtons reads the new position.
    Paths.Next();
    ShowPage(to);
    return true;
}

bool TfmQxWizard::GoBack()
{
    const int to = Paths.PreviousPage();
    if (to < 0 || !PageChanging(Paths.CurrentPage(), to, false))
        return false;
    Paths.Back();
    ShowPage(to);
    return true;
}

bool TfmQxWizard::PageChanging(int, int, bool)
{
    return true;
}

void TfmQxWizard::PageChanged(int) {}

void TfmQxWizard::ShowPage(int page)
{
    // An out-of-range index keeps the current page, but the buttons and PageChanged() still run.
    if (page >= 0 && page < pcPages->count())
        pcPages->setCurrentIndex(page);
    UpdateButtons();
    // PageChanged() runs before UpdateDefault(), so a subclass that enables or hides Next or OK
    // there is taken into account.
    PageChanged(page);
    UpdateDefault();
}

void TfmQxWizard::UpdateDefault()
{
    QPushButton *avanti = nullptr;
    // isHidden() works before the dialog is shown. On a last page where Next is disabled and OK
    // enabled, OK becomes the default; if neither qualifies, no button is the default.
    if (buNext->isEnabled() && !buNext->isHidden())
        avanti = buNext;
    else if (buOk->isEnabled() && !buOk->isHidden())
        avanti = buOk;
    for (QPushButton *b : {buBack, buNext, buOk, buCancel})
        b->setDefault(b == avanti);
}

void TfmQxWizard::UpdateButtons()
{
    // OK's state is left to subclasses.
    buNext->setEnabled(Paths.CanGoNext());
    buBack->setEnabled(Paths.CanGoBack());
}
