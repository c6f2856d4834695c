/*
 * Handles every interaction of a run without windows. Messages, progress and opened documents are
 * written to the progress line. Logins and the folder come from values set before the run. The
 * program's own questions go to handlers keyed by the question's text. The Wait calls keep the
 * current text, position and maximum so each step can print a running count. Fine decides how a
 * run that threw ends, turning a stop into the stop's exit code.
 */
#include "TQxBatchInteraction.h"

#include "TQxArresto.h"
#include "TQxSogeiStates.h"

#include <stdexcept>

TQxBatchInteraction::TQxBatchInteraction(std::FILE *out) : m_console(out) {}

void TQxBatchInteraction::SetLogin(const TQxLoginData &login, bool passwordGiven)
{
    m_login = login;
    m_passwordGiven = passwordGiven;
}

void TQxBatchInteraction::SetHandler(const QString &question,
                                     std::function<QVariant(const QVariantMap &)> handler)
{
    m_handlers.insert(question, std::move(handler));
}

int TQxBatchInteraction::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // A message with only OK needs no answer, so it is printed with its kind and counts as OK. Any
    // other set of buttons gets the configured Yes/No answer, printed after an arrow so the output
    // records the choice.
    if (buttons == TMsgDlgButtons::mbOK) {
        m_console.Message(MsgDlgTypeText(type) + QStringLiteral(": ") + text);
        return mrOk;
    }
    m_console.Message(MsgDlgTypeText(type) + QStringLiteral(": ") + text + QStringLiteral(" -> ")
                      + (m_yesNo == mrYes ? QStringLiteral("Sì") : QStringLiteral("No")));
    return m_yesNo;
}

// With no folder set, any browse is an error naming its caption rather than a guessed folder.
QString TQxBatchInteraction::BrowseFolder(const QString &caption, const QString &)
{
    if (m_folder.isEmpty())
        throw std::runtime_error(QStringLiteral("Nessuna cartella indicata per: %1").arg(caption).toStdString());
    return m_folder;
}

std::optional<TQxLoginData> TQxBatchInteraction::Login(const TQxLoginData &proposal)
{
    TQxLoginData data = proposal;
    // The options override the proposal field by field; an empty option keeps the proposed value.
    if (!m_login.Database.isEmpty())
        data.Database = m_login.Database;
    if (!m_login.UserName.isEmpty())
        data.UserName = m_login.UserName;
    // A password given (even an empty one) always wins. Otherwise the terminal is asked only when
    // the proposal says the database needs one, and the prompt names the user and the database.
    if (m_passwordGiven)
        data.Password = m_login.Password;
    else if (data.PasswordNeeded)
        data.Password = TQxSecrets::ReadFromTerminal(
            QStringLiteral("Password di %1 per %2: ").arg(data.UserName, data.Database));
    return data;
}

void TQxBatchInteraction::WaitShow(const QString &text, int minimum, int maximum)
{
    m_waitText = text;
    m_waitPosition = minimum;
    m_waitMaximum = maximum;
    m_console.Status(text);
}

void TQxBatchInteraction::WaitStep(int by, const QString &text)
{
    m_waitPosition += by;
    // A step with empty or unchanged text only advances the count. A new text also prints its own
    // status line first. Example: WaitShow(text, 0, 50) then WaitStep(5) prints "text 5/50".
    if (!text.isEmpty() && text != m_waitText) {
        m_waitText = text;
        m_console.Status(text);
    }
    m_console.Progress(m_waitText, m_waitPosition, m_waitMaximum);
}

void TQxBatchInteraction::WaitHide()
{
    m_console.Finish();
}

bool TQxBatchInteraction::OpenDocument(const QString &path)
{
    // Opening a document in batch mode only prints its path, and it always reports success.
    m_console.Message(QStringLiteral("Documento: %1").arg(path));
    return true;
}

void TQxBatchInteraction::ShowSogeiLegend()
{
    m_console.Message(TQxSogeiStates::LegendText());
}

QVariant TQxBatchInteraction::Ask(const QString &question, const QVariantMap &details)
{
    const auto handler = m_handlers.constFind(question);
    if (handler == m_handlers.constEnd())
        throw std::runtime_error(
            QStringLiteral("Domanda senza risposta in modalità batch: %1").arg(question).toStdString());
    return (*handler)(details);
}

int TQxBatchInteraction::Fine(const std::exception &Errore, int CodiceErrore)
{
    // A stop is recognised by the exception's type or by a pending request, since a statement cut
    // by the stop throws an ordinary error. In that second case the stop's own text is printed in
    // place of the error.
    const auto *arresto = dynamic_cast<const TQxInterruzione *>(&Errore);
    if (arresto || TQxArresto::Richiesto()) {
        m_console.Message(QString::fromUtf8(arresto ? arresto->what() : TQxInterruzione().what()));
        // What is left (the detach of the database) must not keep a stopped program alive.
        if (TQxArresto::Richiesto())
            TQxArresto::UscitaEntro(TQxArresto::CodiceUscita());
        return TQxArresto::CodiceUscita();
    }
    ShowError(QString::fromUtf8(Errore.what()));
    return CodiceErrore;
}
