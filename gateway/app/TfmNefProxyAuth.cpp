/*
 * Joins the proxy credentials dialog to TNefConfig: Carica fills the edits, Salva writes them
 * back, and Conferma runs Salva on OK.
 */
#include "TfmNefProxyAuth.h"

#include "TNefConfig.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

#include <exception>

TfmNefProxyAuth::TfmNefProxyAuth(QWidget *parent) : TfmQxProxyAuth(parent) {}

bool TfmNefProxyAuth::Conferma()
{
    // Saved before the dialog closes: a file that cannot be written keeps it
    // open, with the reason, so that nothing typed is lost unnoticed.
    try {
        Salva();
    } catch (const std::exception &e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
        // false refuses the confirmation, keeping the typed values on screen.
        return false;
    }
    return true;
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
    // Its destructor closes the proxy data however Esegui ends, by return or by an exception, one
    // thrown before the dialog opens included.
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
