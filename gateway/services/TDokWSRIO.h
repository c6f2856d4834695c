#pragma once

#include <TDokRioBase.h>
#include <Table.h>

class TNefLog;

// The base of every SIDI client of the gateway: endpoint of the configured
// environment, credentials sent with every request, stored proxy credentials
// for a 407, receive time-out per SOAP method from the configuration, and the
// last request and response of each method kept in the temporary folder.
class TDokWSRIO : public sidi::TDokRioBase
{
    Q_OBJECT

public:
    static constexpr int kStdTimeoutRx = 120000;

    // nomeClasse is written to both logs ("-- " + name), each when given.
    TDokWSRIO(const char *nomeClasse, TNefLog *logPrincipale, TNefLog *logDownload,
              QObject *parent = nullptr);
    ~TDokWSRIO() override;

    // Prepares a management or utility call on the input dataset.
    void PreparaServizio(dataset::Table &cdsInput);
    // Prepares a download call: with a filter, fills it; else builds the header.
    void PreparaDownload(sidi::Value *filter, const QString &codice, const QString &anno);

    // The production address of the service.
    virtual QString IndirizzoServizio() const = 0;
    virtual void ImpostaHeader(dataset::Table &cds);
    virtual void ImpostaHeaderDownload(sidi::Value *filter, const QString &codice, const QString &anno);
    virtual void SalvaRichiesta(const QString &method, QByteArray &request);
    virtual void SalvaRisposta(const QString &method, const QByteArray &response);

    // The endpoint of the configured environment, and the proxy the
    // system's settings give for it.
    void ImpostaIndirizzo();
    void CalcolaAuthString();
    void AggiungiAutorizzazione(sidi::HttpHeaders &headers) const;
    void GestisciAuthProxy(sidi::ProxyChallenge &challenge) const;

    const sidi::Value &HeaderOp() const { return FHeaderOp; }
    int StdTimeoutRx() const { return m_stdTimeoutRx; }

    // The dump file of a method: "YbAppDokSrv_<method>_SOAPRequest.xml" or
    // "..._SOAPResponse.xml" in the temporary folder.
    static QString FileRichiesta(const QString &method);
    static QString FileRisposta(const QString &method);

protected:
    // A column's value as text, the column looked up without regard to case;
    // throws when the column is missing.
    static QString Testo(const dataset::Table &cds, const QString &colonna);
    // The flow line of a service's header.
    void ScriviFlusso(const QString &codice) const;

    TNefLog *FLog = nullptr;
    TNefLog *FLogPrincipale = nullptr;
    TNefLog *FLogDownload = nullptr;
    sidi::Value FHeaderOp;

private:
    void ImpostaEndpoint();

    int m_stdTimeoutRx = kStdTimeoutRx;
};
