#pragma once

#include <TDokRioBase.h>
#include <Table.h>

#include <QStringList>

#include <memory>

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

    // A client of the class Client for one call, with the caller's credentials.
    template <typename Client>
    static std::unique_ptr<Client> Nuovo(const QString &utente, const QString &password,
                                         TNefLog *logPrincipale, TNefLog *logDownload)
    {
        auto client = std::make_unique<Client>(logPrincipale, logDownload);
        client->setUtente(utente);
        client->setPassword(password);
        return client;
    }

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

    // The endpoint of the configured environment.
    void ImpostaIndirizzo();
    void CalcolaAuthString();
    void AggiungiAutorizzazione(sidi::HttpHeaders &headers) const;
    void GestisciAuthProxy(sidi::ProxyChallenge &challenge) const;

    const sidi::Value &HeaderOp() const { return FHeaderOp; }
    int StdTimeoutRx() const { return m_stdTimeoutRx; }

    // A column's value as text, the column looked up without regard to case;
    // throws when the column is missing or holds dates or true/false values.
    static QString Testo(const dataset::Table &cds, const QString &colonna);
    // A column read as a date, as SIDI wants it: "yyyymmdd", or empty for
    // Null or an empty text. A text column may hold "dd/mm/yyyy" or
    // "yyyymmdd". Throws naming the column when it is missing, of another
    // type, or holds a text that is no date.
    static QString Data(const dataset::Table &cds, const QString &colonna);
    // Checks, before any call to SIDI, every column an operation will read:
    // present, and readable as text or as a date on every row. Throws the
    // error of the first bad column, so nothing reaches SIDI from bad input.
    static void VerificaInput(dataset::Table &cds, const QStringList &testi,
                              const QStringList &date = {});
    // The dump file of a method: "YbAppDokSrv_<method>_SOAPRequest.xml" or
    // "..._SOAPResponse.xml" in the temporary folder.
    static QString FileRichiesta(const QString &method);
    static QString FileRisposta(const QString &method);

protected:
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
