#pragma once

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Autenticazione proxy": the proxy's user and password, the password masked
// unless "Visualizza password" is checked. The gateway's menu edits the stored
// credentials with it; the programs with windows ask with it when the proxy
// wants credentials that none are stored for (question "proxyLogin", see
// DokProxyLogin).
class TfmQxProxyAuth : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQxProxyAuth(QWidget *parent = nullptr);

    // The window's answer to the "proxyLogin" question.
    static QVariant Ask(QWidget *owner, const QVariantMap &details);

    QLineEdit *edUtente;
    QLineEdit *edPassword;
    QCheckBox *ckVisualizza;
    QPushButton *buOk;
    QPushButton *buCancel;

protected:
    // Runs on "OK"; false keeps the dialog open.
    virtual bool Conferma() { return true; }
};
