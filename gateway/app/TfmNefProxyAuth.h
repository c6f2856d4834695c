#pragma once

#include <TfmQxProxyAuth.h>

// The proxy credentials of the gateway: shows the stored user and password
// and saves them on "OK" in the user's settings file; when that fails it says
// why, naming the file, and stays open.
class TfmNefProxyAuth : public TfmQxProxyAuth
{
    Q_OBJECT

public:
    explicit TfmNefProxyAuth(QWidget *parent = nullptr);

    // Shows the dialog modally; true when the operator confirmed and the
    // credentials were saved. The proxy data is closed however it ends.
    static bool Esegui(QWidget *parent = nullptr);

    // Fills the edits from the configuration.
    void Carica();
    // Writes the edits to the configuration (the password saves the section);
    // throws with the reason when the file cannot be written.
    void Salva();

protected:
    bool Conferma() override;
};
