#include "TfmQxWait.h"

#include "HttpTransport.h"
#include "TQxArresto.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfmQxWait::TfmQxWait(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfmQxWait"));
    setWindowTitle(QStringLiteral("Attendere..."));
    // The work behind it runs on the window's thread: nothing else may start meanwhile.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    laOperazione = new QLabel(this);
    laOperazione->setObjectName(QStringLiteral("laOperazione"));
    laOperazione->setMinimumWidth(420);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    buInterrompi = new QPushButton(QStringLiteral("&Interrompi"), this);
    buInterrompi->setObjectName(QStringLiteral("buInterrompi"));
    layout->addWidget(laOperazione);
    layout->addWidget(pbProgress);
    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    riga->addWidget(buInterrompi);
    layout->addLayout(riga);
    connect(buInterrompi, &QPushButton::clicked, this, &TfmQxWait::buInterrompiClick);
}

void TfmQxWait::SetRange(int minimum, int maximum)
{
    pbProgress->setRange(minimum, maximum);
    pbProgress->setValue(minimum);
    // A range of 100 is a share of the whole; any other counts rows.
    pbProgress->setFormat(maximum - minimum == 100 ? QStringLiteral("%p%") : QStringLiteral("%v di %m"));
}

void TfmQxWait::ShowOperation(const QString &text)
{
    laOperazione->setText(text);
    buInterrompi->setEnabled(!TQxArresto::LavoroInterrotto());
    show();
    raise();
    QApplication::processEvents();
}

void TfmQxWait::Step(int by, const QString &text)
{
    if (!text.isEmpty())
        laOperazione->setText(text);
    pbProgress->setValue(qMin(pbProgress->maximum(), pbProgress->value() + by));
    QApplication::processEvents();
}

void TfmQxWait::buInterrompiClick()
{
    TQxArresto::InterrompiLavoro();
    buInterrompi->setEnabled(false);
    laOperazione->setText(QStringLiteral("Interruzione in corso..."));
}

void TfmQxWait::showEvent(QShowEvent *event)
{
    // Read by the SIDI transport: while the window is up, a wait for an answer
    // lets the operator reach "&Interrompi".
    qApp->setProperty(sidi::kProprietaAttesaInterrompibile, true);
    QWidget::showEvent(event);
}

void TfmQxWait::hideEvent(QHideEvent *event)
{
    qApp->setProperty(sidi::kProprietaAttesaInterrompibile, false);
    QWidget::hideEvent(event);
}

void TfmQxWait::closeEvent(QCloseEvent *event)
{
    // The close box is the cancel: the window goes when the work has stopped.
    buInterrompiClick();
    event->ignore();
}
