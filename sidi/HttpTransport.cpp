#include "HttpTransport.h"

#include "ImpostazioniGateway.h"
#include "ProxySidi.h"
#include "SoapError.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <functional>

namespace sidi {

namespace {

QString &extraHeaderText()
{
    static QString text;
    return text;
}

// Header text never carries a line break onto the wire.
QByteArray oneLine(QByteArray text)
{
    text.replace('\r', "");
    text.replace('\n', "");
    return text;
}

} // namespace

void HttpHeaders::add(const QByteArray &name, const QByteArray &value)
{
    const QByteArray n = oneLine(name.trimmed());
    if (n.isEmpty() || contains(n))
        return;
    m_lines.append({n, oneLine(value)});
}

bool HttpHeaders::contains(const QByteArray &name) const
{
    for (const auto &l : m_lines) {
        if (l.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HttpHeaders::value(const QByteArray &name) const
{
    for (const auto &l : m_lines) {
        if (l.first.compare(name, Qt::CaseInsensitive) == 0)
            return l.second;
    }
    return QByteArray();
}

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
}

HttpTransport::~HttpTransport() = default;

QString HttpTransport::ExtraHeader()
{
    return extraHeaderText();
}

void HttpTransport::setExtraHeader(const QString &lines)
{
    extraHeaderText() = lines;
}

QList<QPair<QByteArray, QByteArray>> HttpTransport::extraHeaderLines()
{
    QList<QPair<QByteArray, QByteArray>> out;
    const QByteArray text = extraHeaderText().toUtf8();
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            if (!out.isEmpty())
                out.last().second += line;
            continue;
        }
        out.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return out;
}

void HttpTransport::RispondiConCredenzialiMemorizzate(ProxyChallenge &c, const QString &proxy)
{
    const ImpostazioniGateway::CredenzialiProxy memorizzate = ImpostazioniGateway::Credenziali();
    if (memorizzate.complete()) {
        c.proxyUser = memorizzate.utente;
        c.proxyPassword = memorizzate.password;
        c.retry = true;
        return;
    }
    const QCoreApplication *app = QCoreApplication::instance();
    QObject *operatore = app ? app->property(kProprietaCredenzialiProxy).value<QObject *>() : nullptr;
    QStringList date;
    if (!operatore
        || !QMetaObject::invokeMethod(operatore, "chiedi", Qt::DirectConnection, Q_RETURN_ARG(QStringList, date),
                                      Q_ARG(QString, proxy))
        || date.size() != 2)
        return;
    c.proxyUser = date.at(0);
    c.proxyPassword = date.at(1);
    c.retry = true;
}

HttpResponse HttpTransport::post(const QUrl &url, HttpHeaders headers, const QByteArray &body)
{
    if (beforePost)
        beforePost(headers);

    QNetworkRequest request(url);
    // One HTTP/1.1 exchange, as SIDI's services expect; no redirect, no cache.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    for (const auto &line : headers.lines())
        request.setRawHeader(line.first, line.second);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The system's list is read and parsed from disk on every call to
        // systemCaCertificates(): once per process is enough.
        static const QList<QSslCertificate> sistema = QSslConfiguration::systemCaCertificates();
        tls.setCaCertificates(sistema + m_extraCa);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    // The proxy is chosen here for every client, never left to the
    // application's default, so that every program follows the same rule.
    const ProxySidi proxy = ProxySidi::Per(url, m_proxy);
    m_nam->setProxy(proxy.proxy);
    // Credentials from an earlier call must not answer this one's challenges.
    m_nam->clearAccessCache();
    m_nam->clearConnectionCache();

    QNetworkReply *reply = m_nam->post(request, body);
    QEventLoop loop;
    // The operator's stop of the run from a window, and whether a window that
    // offers it is up. Both are properties of the application object, so that
    // every module of the process, a plugin included, sees the same ones.
    const QCoreApplication *app = QCoreApplication::instance();
    const auto interrotto = [app] { return app && app->property(kProprietaLavoroInterrotto).toBool(); };
    bool stopped = false;
    QTimer guardia;
    connect(&guardia, &QTimer::timeout, &loop, [&] {
        if (!stopped && interrotto()) {
            stopped = true;
            reply->abort();
        }
    });
    guardia.start(100);
    QTimer timer;
    timer.setSingleShot(true);
    const int timeout = m_receiveTimeout > 0 ? m_receiveTimeout : kDefaultReceiveTimeout;
    bool timedOut = false;
    QStringList sslProblems;
    int authAttempts = 0;
    int proxyAttempts = 0;
    // Whether the way to the server was open (the tunnel through the proxy,
    // the request sent): a failure after that is the proxy dropping the call.
    bool proxyRaggiunto = false;
    QString erroreCredenziali;
    QString currentProxyUser;
    QString currentProxyPassword;

    auto restart = [&] { timer.start(timeout); };
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64) {
        if (sent > 0) {
            proxyRaggiunto = true;
            restart();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64) {
        if (got > 0) {
            proxyRaggiunto = true;
            restart();
        }
    });
    connect(reply, &QNetworkReply::encrypted, &loop, [&] { proxyRaggiunto = true; });
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] { proxyRaggiunto = true; });
    // The answer is taken as it arrives, into one buffer of the announced
    // size, so that a large one is not held in pieces and whole at once.
    QByteArray received;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (received.isEmpty()) {
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (length > 0 && length < (qint64(1) << 30))
                received.reserve(qsizetype(length));
        }
        received += reply->readAll();
    });
    connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            sslProblems.append(e.errorString());
    });
    connect(m_nam, &QNetworkAccessManager::authenticationRequired, &loop,
            [&](QNetworkReply *r, QAuthenticator *auth) {
                // Answer a server challenge once with the transport's credentials;
                // a second challenge means they were refused.
                if (r != reply || authAttempts++ > 0 || (m_user.isEmpty() && m_password.isEmpty()))
                    return;
                auth->setUser(m_user);
                auth->setPassword(m_password);
            });
    connect(m_nam, &QNetworkAccessManager::proxyAuthenticationRequired, &loop,
            [&](const QNetworkProxy &, QAuthenticator *auth) {
                ProxyChallenge c{currentProxyUser, currentProxyPassword, m_user, m_password, false};
                // The operator may be asked: his typing is no wait for the server.
                timer.stop();
                const struct Riparti
                {
                    std::function<void()> f;
                    ~Riparti() { f(); }
                } riparti{restart};
                try {
                    if (proxy.conCredenziali) {
                        c.proxyUser = proxy.utente;
                        c.proxyPassword = proxy.password;
                        c.retry = true;
                    } else if (onProxyAuthentication) {
                        onProxyAuthentication(c);
                    } else {
                        RispondiConCredenzialiMemorizzate(c, proxy.descrizione());
                    }
                } catch (const std::exception &e) {
                    erroreCredenziali = QString::fromUtf8(e.what());
                    return;
                }
                // One answer: a second 407 means the credentials were refused.
                if (!c.retry || proxyAttempts++ > 0)
                    return;
                currentProxyUser = c.proxyUser;
                currentProxyPassword = c.proxyPassword;
                m_user = c.user;
                m_password = c.password;
                // Qt sends the 8 bits of each character: the bytes of the
                // encoding the proxy asks for, one character each.
                bool utf8 = false;
                for (QChar ch : c.proxyUser + c.proxyPassword) {
                    if (ch.unicode() > 0x7F) {
                        // Latin-1 and UTF-8 differ only here: a character
                        // beyond Latin-1 asks for UTF-8, else the proxy says.
                        utf8 = ProxySidi::InUtf8(c.proxyUser, c.proxyPassword, false)
                               || ProxySidi::SfidaInUtf8(proxy.proxy, url, qMin(timeout, 10000));
                        break;
                    }
                }
                auth->setUser(utf8 ? QString::fromLatin1(c.proxyUser.toUtf8()) : c.proxyUser);
                auth->setPassword(utf8 ? QString::fromLatin1(c.proxyPassword.toUtf8()) : c.proxyPassword);
            });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    restart();
    if (!reply->isFinished() && !interrotto())
        loop.exec(app && app->property(kProprietaAttesaInterrompibile).toBool() ? QEventLoop::AllEvents
                                                                                  : QEventLoop::ExcludeUserInputEvents);
    else if (!reply->isFinished())
        stopped = true;
    guardia.stop();
    timer.stop();
    disconnect(m_nam, nullptr, &loop, nullptr);

    const QString where = url.toString(QUrl::RemoveUserInfo);
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpResponse response;
    response.status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.contentType = reply->rawHeader("Content-Type");
    if (reply->isOpen())
        received += reply->readAll();
    response.body = std::move(received);
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    if (stopped) {
        if (!reply->isFinished())
            reply->abort();
        throw SoapError(SoapError::Kind::Transport, QStringLiteral("Operazione interrotta dall'utente."));
    }
    if (timedOut) {
        throw SoapError(SoapError::Kind::Timeout,
                        QStringLiteral("Tempo di attesa scaduto: %1 non ha risposto entro %2 secondi")
                            .arg(where)
                            .arg(timeout / 1000.0, 0, 'g', 3));
    }
    if (error == QNetworkReply::SslHandshakeFailedError || !sslProblems.isEmpty()) {
        throw SoapError(SoapError::Kind::Certificate,
                        QStringLiteral("Certificato del server %1 non accettato: %2")
                            .arg(where,
                                 sslProblems.isEmpty() ? errorText : sslProblems.join(QStringLiteral("; "))));
    }
    if (response.status == 401 || error == QNetworkReply::AuthenticationRequiredError) {
        throw SoapError(SoapError::Kind::Authentication,
                        QStringLiteral("Accesso a SIDI negato (HTTP 401): utente o password non validi"));
    }
    if (!erroreCredenziali.isEmpty())
        throw SoapError(SoapError::Kind::Configuration, erroreCredenziali);
    if (response.status == 407 || error == QNetworkReply::ProxyAuthenticationRequiredError) {
        throw SoapError(SoapError::Kind::ProxyAuthentication,
                        QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy mancanti o rifiutate"));
    }
    // Through a proxy Qt tells most failures apart only in its texts: what
    // happened is read from how far the call got.
    if (!proxy.diretto() && response.status == 0) {
        const QString via = QStringLiteral(" (proxy %1)").arg(proxy.descrizione());
        if (proxyRaggiunto) {
            throw SoapError(SoapError::Kind::Transport,
                            QStringLiteral("Connessione con il proxy interrotta durante la chiamata") + via);
        }
        // The credentials went with the one answer to its 407, and the proxy
        // let nothing through: it refused them.
        if (proxyAttempts > 0) {
            throw SoapError(SoapError::Kind::ProxyAuthentication,
                            QStringLiteral("Il proxy richiede l'autenticazione (HTTP 407): credenziali del proxy mancanti o rifiutate"));
        }
        switch (ProxySidi::Raggiungibile(proxy.proxy, qMin(timeout, 5000))) {
        case QAbstractSocket::ConnectionRefusedError:
            throw SoapError(SoapError::Kind::Transport, QStringLiteral("Connessione al proxy rifiutata") + via);
        case QAbstractSocket::HostNotFoundError:
            throw SoapError(SoapError::Kind::Transport, QStringLiteral("Proxy non trovato") + via);
        case QAbstractSocket::SocketTimeoutError:
            throw SoapError(SoapError::Kind::Transport, QStringLiteral("Il proxy non risponde") + via);
        default:
            // It takes connections, and dropped this one.
            throw SoapError(SoapError::Kind::Transport,
                            QStringLiteral("Connessione con il proxy interrotta durante la chiamata") + via);
        }
    }
    // The connection lost after the headers: what came is no answer.
    if (response.status == 0 || (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)) {
        throw SoapError(SoapError::Kind::Transport,
                        QStringLiteral("Errore di comunicazione con %1: %2").arg(where, errorText));
    }
    // A status line whose code is no HTTP status ("-01", "7"): nothing of it can be trusted.
    if (response.status < 100 || response.status > 599) {
        throw SoapError(SoapError::Kind::Transport,
                        QStringLiteral("Risposta non valida da %1: il codice di stato HTTP %2 non esiste")
                            .arg(where)
                            .arg(response.status));
    }
    return response;
}

} // namespace sidi
