/*
 * Serves as the test interaction. Answers queued by Answer and AnswerWith are consumed first-in
 * first-out by Take, which every answering method calls. Every question, answered or not, is
 * recorded in m_asked for later checks. OK-only messages, documents and the legend are recorded
 * without consuming an answer, and the wait window only appends lines to m_wait.
 */
#include "TQxScriptedInteraction.h"

#include <stdexcept>

void TQxScriptedInteraction::Answer(const QString &question, const QVariant &answer)
{
    // The function slot stays empty, so Take returns the stored value.
    m_answers.append({question, answer, {}});
}

void TQxScriptedInteraction::AnswerWith(const QString &question,
                                        std::function<QVariant(const QVariantMap &)> answer)
{
    m_answers.append({question, QVariant(), std::move(answer)});
}

QStringList TQxScriptedInteraction::Messages() const
{
    QStringList texts;
    // Texts are selected only by question name, so OK-only messages and answered Yes/No messages
    // both appear.
    for (const Asked &a : m_asked)
        if (a.Question == QLatin1String("message"))
            texts << a.Text;
    return texts;
}

QVariant TQxScriptedInteraction::Take(const QString &question, const QString &text,
                                      const QVariantMap &details)
{
    // The question is recorded before the check, so even the one that throws appears in
    // AskedQuestions.
    m_asked.append({question, text, details});
    if (m_answers.isEmpty() || m_answers.first().Question != question) {
        const QString expected = m_answers.isEmpty() ? QStringLiteral("nessuna") : m_answers.first().Question;
        throw std::logic_error(QStringLiteral("Domanda inattesa \"%1\" (%2); risposta pronta: %3")
                                   .arg(question, text, expected).toStdString());
    }
    const Prepared p = m_answers.takeFirst();
    // When a function is set, it takes precedence over the value and receives the same details
    // that were recorded.
    return p.Function ? p.Function(details) : p.Value;
}

int TQxScriptedInteraction::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const QVariantMap details{{QStringLiteral("type"), MsgDlgTypeText(type)},
                              {QStringLiteral("buttons"), buttons == TMsgDlgButtons::mbOK ? QStringLiteral("OK")
                                                                                           : QStringLiteral("YesNo")}};
    if (buttons == TMsgDlgButtons::mbOK) {
        m_asked.append({QStringLiteral("message"), text, details});
        return mrOk;
    }
    // A prepared answer that is not a number converts to 0, which is mrNone.
    return Take(QStringLiteral("message"), text, details).toInt();
}

QString TQxScriptedInteraction::BrowseFolder(const QString &caption, const QString &startDir)
{
    return Take(QStringLiteral("folder"), caption, {{QStringLiteral("startDir"), startDir}}).toString();
}

std::optional<TQxLoginData> TQxScriptedInteraction::Login(const TQxLoginData &proposal)
{
    const QVariant a = Take(QStringLiteral("login"), proposal.Database,
                            {{QStringLiteral("UserName"), proposal.UserName},
                             {QStringLiteral("PasswordNeeded"), proposal.PasswordNeeded}});
    // Only an invalid QVariant cancels. A valid map missing keys keeps the proposal's database and
    // user, and a missing Password gives an empty one.
    if (!a.isValid())
        return std::nullopt;
    const QVariantMap m = a.toMap();
    TQxLoginData data = proposal;
    data.Database = m.value(QStringLiteral("Database"), proposal.Database).toString();
    data.UserName = m.value(QStringLiteral("UserName"), proposal.UserName).toString();
    data.Password = m.value(QStringLiteral("Password")).toString();
    return data;
}

void TQxScriptedInteraction::WaitShow(const QString &text, int minimum, int maximum)
{
    // For text "Lettura", minimum 0 and maximum 10, the line is "show Lettura 0..10".
    m_wait << QStringLiteral("show %1 %2..%3").arg(text).arg(minimum).arg(maximum);
}

void TQxScriptedInteraction::WaitStep(int by, const QString &text)
{
    m_wait << QStringLiteral("step %1 %2").arg(by).arg(text);
}

void TQxScriptedInteraction::WaitHide()
{
    m_wait << QStringLiteral("hide");
}

bool TQxScriptedInteraction::OpenDocument(const QString &path)
{
    m_asked.append({QStringLiteral("document"), path, {}});
    return true;
}

void TQxScriptedInteraction::ShowSogeiLegend()
{
    m_asked.append({QStringLiteral("legend"), QString(), {}});
}

QVariant TQxScriptedInteraction::Ask(const QString &question, const QVariantMap &details)
{
    return Take(question, details.value(QStringLiteral("text")).toString(), details);
}
