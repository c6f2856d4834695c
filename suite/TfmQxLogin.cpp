/*
 * Database login dialog. SetProposal fills the fields before exec, showEvent puts the focus on the
 * first empty field, CanAccept requires a database and a user, and Result reads the typed values
 * after acceptance.
 */
#include "TfmQxLogin.h"

#include "FirebirdDatabase.h"
#include "QxMessageDlg.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmQxLogin::TfmQxLogin(QWidget *parent) : TfmQxOkCancel(parent)
{
    setObjectName(QStringLiteral("TfmQxLogin"));
    setWindowTitle(QStringLiteral("Accesso al database"));
    auto *form = new QFormLayout;
    edDatabase = new QLineEdit(this);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    edDatabase->setPlaceholderText(QStringLiteral("percorso del file, oppure server[/porta]:percorso"));
    edDatabase->setMinimumWidth(360);
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    laPassword = new QLabel(QStringLiteral("&Password:"), this);
    laPassword->setBuddy(edPassword);
    form->addRow(QStringLiteral("&Database:"), edDatabase);
    form->addRow(QStringLiteral("&Utente:"), edUser);
    form->addRow(laPassword, edPassword);
    ClientLayout->addLayout(form);
}

void TfmQxLogin::SetProposal(const TQxLoginData &proposal)
{
    edDatabase->setText(proposal.Database);
    edUser->setText(proposal.UserName);
    // The password is never carried over from the proposal.
    edPassword->clear();
    m_passwordNeeded = proposal.PasswordNeeded;
}

TQxLoginData TfmQxLogin::Result() const
{
    TQxLoginData data;
    // Database and user are trimmed; the password is taken exactly as typed.
    data.Database = edDatabase->text().trimmed();
    data.UserName = edUser->text().trimmed();
    data.Password = edPassword->text();
    // Worked out again from the typed database with isServerDatabase, not copied from the
    // proposal.
    data.PasswordNeeded = schooldb::isServerDatabase(data.Database);
    return data;
}

void TfmQxLogin::showEvent(QShowEvent *event)
{
    // The base handles the event first; focus is chosen after SetProposal has filled the fields.
    // For example, a proposal with database and user goes straight to the password.
    TfmQxOkCancel::showEvent(event);
    if (edDatabase->text().isEmpty())
        edDatabase->setFocus();
    else if (edUser->text().isEmpty())
        edUser->setFocus();
    else
        edPassword->setFocus();
}

bool TfmQxLogin::CanAccept()
{
    // Checks the trimmed text, so spaces alone count as empty. The warning is parented to this
    // dialog.
    if (edDatabase->text().trimmed().isEmpty()) {
        QxMessageDlg(QStringLiteral("Indicare il database a cui collegarsi."), TMsgDlgType::mtWarning,
                     TMsgDlgButtons::mbOK, this);
        edDatabase->setFocus();
        return false;
    }
    if (edUser->text().trimmed().isEmpty()) {
        QxMessageDlg(QStringLiteral("Indicare l'utente del database."), TMsgDlgType::mtWarning,
                     TMsgDlgButtons::mbOK, this);
        edUser->setFocus();
        return false;
    }
    // An empty password is accepted here.
    return true;
}
