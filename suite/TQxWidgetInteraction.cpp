/*
 * Answers the interaction interface with modal Qt windows parented to an owner widget. MessageDlg,
 * BrowseFolder and Login first check TQxArresto::Richiesto(); while a stop is requested they
 * return a neutral answer without opening a window. Ask throws instead. One wait window is created
 * on first use and then shared by WaitShow, WaitStep and WaitHide. A program's own questions go
 * through a name-to-handler table, which SetHandler must fill before Ask is called.
 */
#include "TQxWidgetInteraction.h"

#include "QxMessageDlg.h"
#include "TfmQxLogin.h"
#include "TfmQxWait.h"
#include "TfmZupLegend.h"
#include "TQxArresto.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

// m_owner is a QPointer, so it becomes null if the owner is destroyed. Later windows then open
// without a parent.
TQxWidgetInteraction::TQxWidgetInteraction(QWidget *owner) : m_owner(owner) {}

TQxWidgetInteraction::~TQxWidgetInteraction()
{
    // If the wait window was already destroyed along with its parent, the QPointer is null and
    // this delete does nothing.
    delete m_wait;
}

void TQxWidgetInteraction::SetHandler(const QString &question, Handler handler)
{
    // A second handler for the same question name replaces the first one.
    m_handlers.insert(question, std::move(handler));
}

// A Yes/No dialog has no Cancel button, so a stop answers mrNo there. Every other button set
// answers mrCancel.
int TQxWidgetInteraction::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // While the program stops no new window opens: the question counts as cancelled.
    if (TQxArresto::Richiesto())
        return buttons == TMsgDlgButtons::mbYesNo ? mrNo : mrCancel;
    return QxMessageDlg(text, type, buttons, m_owner);
}

QString TQxWidgetInteraction::BrowseFolder(const QString &caption, const QString &startDir)
{
    // An empty string is also what the picker returns when the user cancels.
    if (TQxArresto::Richiesto())
        return QString();
    return QFileDialog::getExistingDirectory(m_owner, caption, startDir);
}

std::optional<TQxLoginData> TQxWidgetInteraction::Login(const TQxLoginData &proposal)
{
    if (TQxArresto::Richiesto())
        return std::nullopt;
    TfmQxLogin dialog(m_owner);
    dialog.SetProposal(proposal);
    // A cancelled dialog gives the same nullopt as a stop.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Result();
}

TfmQxWait *TQxWidgetInteraction::WaitWindow()
{
    // Created on the first call and parented to the owner. Later calls reuse it.
    if (!m_wait)
        m_wait = new TfmQxWait(m_owner);
    return m_wait;
}

void TQxWidgetInteraction::WaitShow(const QString &text, int minimum, int maximum)
{
    WaitWindow()->SetRange(minimum, maximum);
    WaitWindow()->ShowOperation(text);
}

void TQxWidgetInteraction::WaitStep(int by, const QString &text)
{
    // Creates the window if WaitShow has not been called yet.
    WaitWindow()->Step(by, text);
}

void TQxWidgetInteraction::WaitHide()
{
    // Does not create the window. The window is only hidden, so the next WaitShow reuses it.
    if (m_wait)
        m_wait->hide();
}

bool TQxWidgetInteraction::OpenDocument(const QString &path)
{
    // This message shows the path exactly as given; the message below converts it to native
    // separators.
    if (!QFileInfo::exists(path)) {
        QxMessageDlg(QStringLiteral("Il documento %1 non esiste.").arg(path), TMsgDlgType::mtWarning,
                     TMsgDlgButtons::mbOK, m_owner);
        return false;
    }
    // openUrl returns false when no application on the desktop handles the file.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    // Nothing on this desktop opens it: say so, with the path, rather than nothing.
    QxMessageDlg(QStringLiteral("Nessun programma può aprire il documento %1.").arg(QDir::toNativeSeparators(path)),
                 TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK, m_owner);
    return false;
}

void TQxWidgetInteraction::ShowSogeiLegend()
{
    // There is no stop check here. exec blocks until the legend is closed.
    TfmZupLegend legend(m_owner);
    legend.exec();
}

QVariant TQxWidgetInteraction::Ask(const QString &question, const QVariantMap &details)
{
    const auto handler = m_handlers.constFind(question);
    // An unregistered question is a programming error. It is checked before the stop, so it throws
    // even during a stop.
    if (handler == m_handlers.constEnd())
        throw std::logic_error(QStringLiteral("Nessuna finestra per la domanda %1").arg(question).toStdString());
    if (TQxArresto::Richiesto())
        throw TQxInterruzione(); // a program's own question has no neutral answer
    // The handler gets the owner, which may be null, and the details. Its QVariant is returned
    // unchanged.
    return (*handler)(m_owner, details);
}
