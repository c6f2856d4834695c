#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

namespace sidi {

// The proxy a SIDI address is reached through. Every SIDI client of every
// program follows one rule: the proxy variables of the environment
// (https_proxy/HTTPS_PROXY, then all_proxy/ALL_PROXY; http_proxy for a plain
// http address) unless no_proxy names the host; credentials from the proxy
// address when it carries them (percent-encoded), otherwise the stored ones.
struct ProxySidi
{
    // NoProxy when the address is reached directly. Never carries the
    // credentials: they are given on the proxy's 407, in the encoding it asks.
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    bool conCredenziali = false;  // the address carried a user name
    QString utente;
    QString password;

    bool diretto() const { return proxy.type() == QNetworkProxy::NoProxy; }
    // "host:port", for the messages.
    QString descrizione() const;

    // The proxy for url. impostato, when not empty, is used instead of the
    // environment ("host:port" or "http://[user:password@]host:port").
    // Throws SoapError (Configuration) "Indirizzo del proxy non valido: ..."
    // for an address that cannot be parsed, the password left out.
    static ProxySidi Per(const QUrl &url, const QString &impostato = QString());
    // The proxy address of a message: its password left out.
    static QString SenzaPassword(const QString &indirizzo);
    // Whether no_proxy (or NO_PROXY) sends host directly.
    static bool Escluso(const QString &host);

    // Basic credentials as the proxy asks for them: UTF-8 when its challenge
    // says charset="UTF-8", otherwise Latin-1 when every character fits,
    // UTF-8 when one does not.
    static bool InUtf8(const QString &utente, const QString &password, bool sfidaUtf8);
    // Whether the proxy's Basic challenge for url carries charset="UTF-8":
    // asked once more without credentials, waiting at most ms milliseconds.
    static bool SfidaInUtf8(const QNetworkProxy &proxy, const QUrl &url, int ms);
    // Whether the proxy takes a connection now: UnknownSocketError when it
    // does, else why not (refused, host not found, time-out).
    static QAbstractSocket::SocketError Raggiungibile(const QNetworkProxy &proxy, int ms);
};

} // namespace sidi
