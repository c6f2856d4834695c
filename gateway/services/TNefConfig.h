#pragma once

#include "TNefProxyConfig.h"

#include <QSettings>

#include <memory>

// The gateway's configuration: the ini file in etc/dok beside the program's
// folder (YbAppDokSrv.ini), read fresh on every look-up so that several gateway
// processes see each other's changes. A missing file reads as all defaults.
//
//   [AMBIENTE] TipoConnessione=http     SIDI's test environment
//   [INTERNET] <method>_RX=seconds      receive time-out of one SOAP method
//   [Misc]     LogBufferLen=10          log lines between two flushes
//   [HTTP]     PROXY_SERVER, PROXY_PORT, PROXY_USER_NAME, PROXY_PASSWORD (scrambled)
class TNefConfig : public QSettings
{
public:
    explicit TNefConfig(const QString &file);
    ~TNefConfig() override;

    // Creates the program's configuration object on its file; with a file
    // name, on that file instead.
    static void Init(const QString &file = QString());
    // The program's configuration object; created on first use.
    static TNefConfig &Config();
    // The folder of the program, "/../etc/dok/", the program's name + ".ini".
    static QString PercorsoPredefinito();

    bool AmbienteTest();
    int TimeOutRx(const QString &MethodName, int Def);
    int LogBufferLen();

    void OpenProxyData();
    void CloseProxyData();
    QString ProxyUtente();
    void setProxyUtente(const QString &value);
    QString ProxyPassword();
    void setProxyPassword(const QString &value);

    // Reads the file again; false when another user could have written it
    // (said once on stderr): then none of its values is used, the defaults
    // stand. Every look-up goes through it, wherever the file lives.
    bool Rileggi();

private:
    std::unique_ptr<TNefProxyConfig> FProxyData;
    bool m_avvisato = false;
};
