#pragma once

#include "TNefProxyConfig.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// The gateway's configuration (YbAppDokSrv.ini), read fresh on every look-up
// so that several gateway processes see each other's changes. Installed, the
// user's file in the configuration folder (SidiLink/YbAppDokSrv.ini, written
// by the proxy dialog and --proxy-user) is read over the system's under
// /etc/xdg; etc/dok beside the program's folder only in a build tree. A
// missing file reads as all defaults.
//
//   [AMBIENTE] TipoConnessione=http     SIDI's test environment
//   [INTERNET] <method>_RX=seconds      receive time-out of one SOAP method
//   [Misc]     LogBufferLen=10          log lines between two flushes
//   [HTTP]     PROXY_SERVER, PROXY_PORT, PROXY_USER_NAME, PROXY_PASSWORD (scrambled)
class TNefConfig
{
public:
    // On one file, read and written alone; empty for the files above.
    explicit TNefConfig(const QString &file = QString());
    ~TNefConfig();

    // Creates the program's configuration object on its files; with a file
    // name, on that file alone.
    static void Init(const QString &file = QString());
    // The program's configuration object; created on first use.
    static TNefConfig &Config();

    // The file the settings are saved to, and those read (the first one's
    // value of a key winning).
    QString FileScritto() const;
    QStringList FileLetti() const;
    // Every "Sezione/chiave" of the files, as text.
    QHash<QString, QString> Valori() const;
    // Every look-up reads the files: nothing is held to flush.
    void sync() {}

    bool AmbienteTest();
    int TimeOutRx(const QString &MethodName, int Def);
    int LogBufferLen();

    void OpenProxyData();
    void CloseProxyData();
    QString ProxyUtente();
    void setProxyUtente(const QString &value);
    QString ProxyPassword();
    // Sets the password and saves the proxy section; throws TNefErrore,
    // naming the file, when it cannot be saved.
    void setProxyPassword(const QString &value);

private:
    QString m_file;
    std::unique_ptr<TNefProxyConfig> FProxyData;
};
