/*
 * Asks for the proxy's user and password in a small modal dialog, with a checkbox that shows the
 * password in clear and the buttons OK and Annulla. Ask() builds the dialog, fills the user from
 * the question's details, centres it on the primary screen and runs it. On OK it answers a map
 * with "Utente" and "Password", and on any other close it answers an empty QVariant. OK first
 * calls Conferma(), so a subclass can refuse and keep the dialog open.
 */
#include "TfmQxProxyAuth.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TfmQxProxyAuth::TfmQxProxyAuth(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmNefProxyAuth"));
    setWindowTitle(QStringLiteral("Autenticazione proxy"));
    edUtente = new QLineEdit(this);
    edUtente->setObjectName(QStringLiteral("edUtente"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    // Masked with "*", as the operators know it.
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    ckVisualizza = new QCheckBox(QStringLiteral("&Visualizza password"), this);
    ckVisualizza->setObjectName(QStringLiteral("ckVisualizza"));
    buOk = new QPushButton(QStringLiteral("OK"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    // Being the default button, OK takes Return from either field.
    buOk->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Annulla"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));

    auto *griglia = new QGridLayout(this);
    auto *laUtente = new QLabel(QStringLiteral("&Utente"), this);
    // The buddies let Alt+U and Alt+P move focus into the matching field.
    laUtente->setBuddy(edUtente);
    auto *laPassword = new QLabel(QStringLiteral("&Password"), this);
    laPassword->setBuddy(edPassword);
    griglia->addWidget(laUtente, 0, 0);
    griglia->addWidget(edUtente, 0, 1);
    griglia->addWidget(laPassword, 1, 0);
    griglia->addWidget(edPassword, 1, 1);
    griglia->addWidget(ckVisualizza, 2, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(buOk);
    pulsanti->addWidget(buCancel);
    griglia->addLayout(pulsanti, 3, 0, 1, 2);
    setMinimumWidth(320);

    // Unchecking the box puts the mask back, so the password is never left readable.
    connect(ckVisualizza, &QCheckBox::toggled, this, [this](bool chiaro) {
        edPassword->setEchoMode(chiaro ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(buOk, &QPushButton::clicked, this, [this] {
        if (Conferma())
            accept();
    });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QVariant TfmQxProxyAuth::Ask(QWidget *owner, const QVariantMap &details)
{
    // The dialog lives on the stack, so both texts are read before Ask returns and the dialog is
    // destroyed.
    TfmQxProxyAuth dlg(owner);
    dlg.edUtente->setText(details.value(QStringLiteral("Utente")).toString());
    // The size is fixed first so that rect() gives the final size. For example, a 320×120 dialog
    // on a 1920×1040 area is moved to (800,460).
    dlg.adjustSize();
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        dlg.move(schermo->availableGeometry().center() - dlg.rect().center());
    // Annulla, Esc and the close box all answer an empty QVariant.
    if (dlg.exec() != QDialog::Accepted)
        return QVariant();
    return QVariantMap{{QStringLiteral("Utente"), dlg.edUtente->text()},
                       {QStringLiteral("Password"), dlg.edPassword->text()}};
}
