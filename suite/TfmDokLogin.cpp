/*
 * Builds the SIDI login form on the OK/cancel base, with OK enabled only while both user and
 * password are filled. The static Ask is the handler for the login question. It reads URL,
 * Tentativo, Errore and Utente from the details, runs the dialog modally, and returns a map with
 * Utente and Password, or a null QVariant on cancel.
 */
#include "TfmDokLogin.h"

#include "TDokRIOPrenota.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmDokLogin::TfmDokLogin(QWidget *parent) : TfmQxOkCancel(parent)
{
    setObjectName(QStringLiteral("TfmDokLogin"));
    setWindowTitle(QStringLiteral("Login a SIDI"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(576, 172);
    auto *form = new QFormLayout;
    edUtente = new QLineEdit(this);
    edUtente->setObjectName(QStringLiteral("edUtente"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    Label4 = new QLabel(QStringLiteral("Utilizzare l'utente SIDI abilitato a \"Anagrafe Nazionale\""), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    // Starts at TDokRIOPrenota's production address and cannot be edited. Ask may replace it.
    edURL = new QLineEdit(sidi::TDokRIOPrenota::productionAddress(), this);
    edURL->setObjectName(QStringLiteral("edURL"));
    edURL->setReadOnly(true);
    laErrore = new QLabel(this);
    laErrore->setObjectName(QStringLiteral("laErrore"));
    laErrore->setWordWrap(true);
    laErrore->setStyleSheet(QStringLiteral("color: red;"));
    // Stays hidden until SetErrore gets a non-empty text.
    laErrore->setVisible(false);
    auto *laUtente = new QLabel(QStringLiteral("&Utente"), this);
    laUtente->setBuddy(edUtente);
    auto *laPassword = new QLabel(QStringLiteral("&Password"), this);
    laPassword->setBuddy(edPassword);
    form->addRow(laErrore);
    form->addRow(laUtente, edUtente);
    form->addRow(laPassword, edPassword);
    form->addRow(Label4);
    form->addRow(QStringLiteral("UR&L"), edURL);
    ClientLayout->addLayout(form);
    // Also widens the field to fit the default address.
    SetURL(edURL->text());
    // Ask may move the focus afterwards.
    edUtente->setFocus();
    // SIDI refuses an empty user or password anyway: OK waits for both.
    connect(edUtente, &QLineEdit::textChanged, this, &TfmDokLogin::AggiornaOk);
    connect(edPassword, &QLineEdit::textChanged, this, &TfmDokLogin::AggiornaOk);
    // The fields start empty, so this first call disables OK.
    AggiornaOk();
}

void TfmDokLogin::AggiornaOk()
{
    const bool pieno = !edUtente->text().isEmpty() && !edPassword->text().isEmpty();
    buOk->setEnabled(pieno);
    // The base class turns autoDefault off, so Return presses OK only while both fields are
    // filled.
    buOk->setDefault(pieno);
}

void TfmDokLogin::SetErrore(const QString &Errore)
{
    laErrore->setText(Errore);
    // An empty text clears the label and hides it.
    laErrore->setVisible(!Errore.isEmpty());
}

void TfmDokLogin::SetURL(const QString &Url)
{
    // The whole address in view: the operator checks where the password goes.
    edURL->setText(Url);
    // Puts the cursor at the start, so a long address shows from its beginning.
    edURL->setCursorPosition(0);
    // Measured in the field's own font; the 16 pixels leave room for the frame.
    edURL->setMinimumWidth(edURL->fontMetrics().horizontalAdvance(Url) + 16);
}

QVariant TfmDokLogin::Ask(QWidget *owner, const QVariantMap &details)
{
    TfmDokLogin dialog(owner);
    const QString url = details.value(QStringLiteral("URL")).toString();
    // An empty or missing URL keeps the production address.
    if (!url.isEmpty())
        dialog.SetURL(url);
    const QString tentativo = details.value(QStringLiteral("Tentativo")).toString();
    const QString errore = details.value(QStringLiteral("Errore")).toString();
    // With both values, the label shows two lines: for example "Tentativo 2" and then "Password
    // errata". With only Errore, it shows Errore alone. Without Errore, the label stays hidden.
    dialog.SetErrore(tentativo.isEmpty() || errore.isEmpty() ? errore : tentativo + QLatin1Char('\n') + errore);
    // After a refused try the user name stays: only the password is typed again.
    dialog.edUtente->setText(details.value(QStringLiteral("Utente")).toString());
    if (dialog.edUtente->text().isEmpty())
        dialog.edUtente->setFocus();
    else
        dialog.edPassword->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return QVariant();
    return QVariantMap{{QStringLiteral("Utente"), dialog.edUtente->text()},
                       {QStringLiteral("Password"), dialog.edPassword->text()}};
}
