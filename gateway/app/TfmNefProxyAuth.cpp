#include "TfmNefProxyAuth.h"

#include "TNefConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

TfmNefProxyAuth::TfmNefProxyAuth(QWidget *parent) : QDialog(parent)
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
    buOk->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Annulla"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));

    auto *griglia = new QGridLayout(this);
    auto *laUtente = new QLabel(QStringLiteral("&Utente"), this);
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

    connect(ckVisualizza, &QCheckBox::toggled, this, [this](bool chiaro) {
        edPassword->setEchoMode(chiaro ? QLineEdit::Normal : QLineEdit::Password);
    });
    // Saved before the dialog closes: a file that cannot be written keeps it
    // open, with the reason, so that nothing typed is lost unnoticed.
    connect(buOk, &QPushButton::clicked, this, [this] {
        try {
            Salva();
        } catch (const std::exception &e) {
            QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
            return;
        }
        accept();
    });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmNefProxyAuth::Carica()
{
    TNefConfig &c = TNefConfig::Config();
    edUtente->setText(c.ProxyUtente());
    edPassword->setText(c.ProxyPassword());
}

void TfmNefProxyAuth::Salva()
{
    TNefConfig &c = TNefConfig::Config();
    c.setProxyUtente(edUtente->text());
    c.setProxyPassword(edPassword->text());
}

bool TfmNefProxyAuth::Esegui(QWidget *parent)
{
    struct Chiusura
    {
        ~Chiusura() { TNefConfig::Config().CloseProxyData(); }
    } chiusura;
    TfmNefProxyAuth dlg(parent);
    dlg.Carica();
    dlg.adjustSize();
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        dlg.move(schermo->availableGeometry().center() - dlg.rect().center());
    return dlg.exec() == QDialog::Accepted;
}
