/*
 * Each client owns an HttpTransport holding user, password, proxy and time-out, and forwards those
 * properties to it; proxy credentials, auth text, address, service-description location and
 * namespace stay on the client. Invoke checks the address, encodes the request, lets BeforeExecute
 * rewrite it, builds the headers, posts, shows the answer to AfterExecute, turns a non-2xx status
 * into a fault or HTTP error, and decodes the body with SoapDecoder::readResult. The post and
 * proxy hooks are stored on the transport itself.
 */
#include "TDokRioBase.h"

#include "SidiConfig.h"
#include "SoapDecoder.h"
#include "SoapError.h"

namespace sidi {

TDokRioBase::TDokRioBase(QObject *parent)
    : QObject(parent), m_transport(new HttpTransport(this))
{
    // A time-out set for the deployment applies to every SIDI client of the process.
    if (SidiConfig::current().receiveTimeout() > 0)
        m_transport->setReceiveTimeout(SidiConfig::current().receiveTimeout());
}

TDokRioBase::~TDokRioBase() = default;

QString TDokRioBase::Utente() const
{
    return m_transport ? m_transport->userName() : QString();
}

void TDokRioBase::setUtente(const QString &value)
{
    m_transport->setUserName(value);
}

QString TDokRioBase::Password() const
{
    return m_transport ? m_transport->password() : QString();
}

void TDokRioBase::setPassword(const QString &value)
{
    m_transport->setPassword(value);
}

QString TDokRioBase::Proxy() const
{
    return m_transport ? m_transport->proxy() : QString();
}

void TDokRioBase::setProxy(const QString &value)
{
    m_transport->setProxy(value);
}

void TDokRioBase::setURL(const QString &url)
{
    // Clearing the service-description location makes the plain address the one used.
    m_wsdlLocation.clear();
    m_url = url;
}

void TDokRioBase::setWSDLLocation(const QString &location)
{
    m_wsdlLocation = location;
}

int TDokRioBase::ReceiveTimeout() const
{
    return m_transport->receiveTimeout();
}

void TDokRioBase::setReceiveTimeout(int ms)
{
    m_transport->setReceiveTimeout(ms);
}

void TDokRioBase::setBeforePost(std::function<void(HttpHeaders &)> handler)
{
    m_transport->beforePost = std::move(handler);
}

void TDokRioBase::setOnProxyAuthentication(std::function<void(ProxyChallenge &)> handler)
{
    m_transport->onProxyAuthentication = std::move(handler);
}

Value TDokRioBase::Invoke(const Operation &operation, const QList<Value> &arguments,
                          const QList<SoapEncoder::HeaderEntry> &soapHeaders,
                          const SoapDecoder::ItemConsumer &consumer)
{
    // An unset address fails as a configuration error before any network work.
    if (m_url.isEmpty()) {
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("Indirizzo del servizio SIDI non impostato per %1")
                            .arg(operation.name));
    }
    const QUrl url(m_url);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("Indirizzo del servizio SIDI non valido: %1").arg(m_url));
    }
    const SidiConfig &config = SidiConfig::current();
    // A namespace set on the client wins; otherwise the one configured for the port's interface is
    // used.
    const QString ns = m_namespace.isEmpty() ? config.namespaceOf(operation.port->interfaceName)
                                             : m_namespace;
    // CA certificates are taken from the configuration on every call, so a change to them applies
    // to the next request.
    m_transport->setExtraCaCertificates(config.caCertificates());

    QByteArray request = SoapEncoder::request(operation, ns, arguments, soapHeaders);
    // The hook may rewrite the bytes; the rewritten request is the one posted.
    if (BeforeExecute)
        BeforeExecute(operation.name, request);

    // The order of these three lines is part of what SIDI's gateway sees.
    HttpHeaders headers;
    // The SOAPAction value is sent in double quotes, as SOAP 1.1 writes it.
    headers.add("SOAPAction", '"' + operation.soapAction(ns).toUtf8() + '"');
    for (const auto &line : HttpTransport::extraHeaderLines())
        headers.add(line.first, line.second);
    headers.add("Content-Type", "text/xml; charset=utf-8");

    const HttpResponse response = m_transport->post(url, headers, request);
    // Runs before the status is checked, so fault answers reach the hook too; an empty body skips
    // it.
    if (!response.body.isEmpty() && AfterExecute)
        AfterExecute(operation.name, response.body);

    if (response.status < 200 || response.status >= 300) {
        // A SOAP fault (sent with status 500) says more than the status does.
        if (!response.body.trimmed().isEmpty()) {
            try {
                // Status 500 with a fault body becomes a Fault error; status 500 with an HTML page
                // makes the decoder throw NotXml, which is swallowed so the HTTP status error
                // below is thrown instead.
                SoapDecoder(response.body).throwIfFault();
            } catch (const SoapError &e) {
                if (e.kind() == SoapError::Kind::Fault)
                    throw;
            }
        }
        // trimmed() drops the trailing space left when the reason is empty, e.g. "…HTTP 503 "
        // becomes "…HTTP 503".
        throw SoapError::httpStatus(response.status,
                                    QStringLiteral("SIDI ha risposto con l'errore HTTP %1 %2")
                                        .arg(response.status)
                                        .arg(QString::fromLatin1(response.reason))
                                        .trimmed());
    }
    // A 2xx answer with a blank body is reported as EmptyBody rather than as unparseable XML.
    if (response.body.trimmed().isEmpty()) {
        throw SoapError(SoapError::Kind::EmptyBody,
                        QStringLiteral("SIDI ha inviato una risposta vuota a %1").arg(operation.name));
    }
    return SoapDecoder::readResult(response.body, operation, consumer);
}

} // namespace sidi
