/*
 * Works out which proxy, if any, a SIDI address is reached through: Per reads an explicit setting
 * or the proxy environment variables, with Escluso applying no_proxy, and turns the text into a
 * QNetworkProxy plus decoded credentials. SenzaPassword keeps passwords out of error messages. For
 * Basic authentication, SfidaInUtf8 opens its own direct socket to the proxy to read the charset
 * of its challenge, and InUtf8 combines that answer with the characters of the credentials to
 * choose the encoding. Raggiungibile is a plain direct connect test.
 */
#include "ProxySidi.h"

#include "SoapError.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>

namespace sidi {

namespace {

QString variabile(const char *nome)
{
    const QString v = qEnvironmentVariable(nome).trimmed();
    // Falls back to the upper-case name when the lower-case variable is unset or blank, so
    // https_proxy wins over HTTPS_PROXY.
    return v.isEmpty() ? qEnvironmentVariable(QByteArray(nome).toUpper().constData()).trimmed() : v;
}

[[noreturn]] void nonValido(const QString &indirizzo)
{
    throw SoapError(SoapError::Kind::Configuration,
                    QStringLiteral("Indirizzo del proxy non valido: %1").arg(ProxySidi::SenzaPassword(indirizzo)));
}

} // namespace

QString ProxySidi::descrizione() const
{
    // An IPv6 host contains ':' and is bracketed so the port stays readable, e.g. "[::1]:3128"
    // rather than "::1:3128".
    return proxy.hostName().contains(QLatin1Char(':'))
               ? QStringLiteral("[%1]:%2").arg(proxy.hostName()).arg(proxy.port())
               : QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

QString ProxySidi::SenzaPassword(const QString &indirizzo)
{
    // Read as text: the address may be one that does not parse. Whatever
    // stands before the last "@" of the authority is the user information.
    const qsizetype inizio = indirizzo.indexOf(QLatin1String("://"));
    const qsizetype da = inizio < 0 ? 0 : inizio + 3;
    // Uses the last "@", so a password that itself contains "@" is still cut away. An "@" that
    // stands before "://" (chiocciola < da) means there is no user information.
    const qsizetype chiocciola = indirizzo.lastIndexOf(QLatin1Char('@'));
    if (chiocciola < da)
        return indirizzo;
    const QString info = indirizzo.mid(da, chiocciola - da);
    const QString utente = info.section(QLatin1Char(':'), 0, 0);
    return indirizzo.left(da) + (utente.isEmpty() ? QString() : utente + QLatin1Char('@'))
           + indirizzo.mid(chiocciola + 1);
}

bool ProxySidi::Escluso(const QString &host)
{
    const QString h = host.toLower();
    static const QRegularExpression separatori(QStringLiteral("[,\\s]+"));
    // Entries may be separated by commas, blanks or both, and empty ones are dropped.
    for (QString voce : variabile("no_proxy").split(separatori, Qt::SkipEmptyParts)) {
        voce = voce.toLower();
        if (voce == QLatin1String("*"))
            return true;
        // "[::1]:8443", "host:443": the port does not narrow the rule.
        if (voce.startsWith(QLatin1Char('['))) {
            voce = voce.mid(1).section(QLatin1Char(']'), 0, 0);
        } else if (voce.count(QLatin1Char(':')) == 1) {
            // Exactly one ':' is read as host:port. A bare IPv6 address has several colons and is
            // kept whole.
            voce = voce.section(QLatin1Char(':'), 0, 0);
        }
        // "*.scuola.lan", ".scuola.lan" and "scuola.lan" all end up as "scuola.lan", which matches
        // the host itself and any name ending in ".scuola.lan", but not "altrascuola.lan".
        if (voce.startsWith(QLatin1String("*.")))
            voce.remove(0, 1);
        if (voce.startsWith(QLatin1Char('.')))
            voce.remove(0, 1);
        if (!voce.isEmpty() && (h == voce || h.endsWith(QLatin1Char('.') + voce)))
            return true;
    }
    return false;
}

ProxySidi ProxySidi::Per(const QUrl &url, const QString &impostato)
{
    ProxySidi p;
    QString testo = impostato.trimmed();
    if (testo.isEmpty()) {
        // no_proxy is consulted only for environment proxies. An explicit setting applies even to
        // a host that no_proxy names.
        if (Escluso(url.host()))
            return p;
        // Only an address whose scheme is exactly "https" uses https_proxy; anything else uses
        // http_proxy. all_proxy is the fallback for both.
        testo = variabile(url.scheme() == QLatin1String("https") ? "https_proxy" : "http_proxy");
        if (testo.isEmpty())
            testo = variabile("all_proxy");
        if (testo.isEmpty())
            return p;
    } else {
        // "http=host:port" as the Windows settings write it.
        const qsizetype eq = testo.indexOf(QLatin1Char('='));
        // The check that the text before "=" holds no "/" or "@" keeps a URL whose password
        // contains "=" from being cut. For "http=proxy:3128;https=proxy:3129", eq is 4 and only
        // the first entry, "proxy:3128", is kept, whatever the url's scheme.
        if (eq > 0 && !testo.left(eq).contains(QLatin1Char('/')) && !testo.left(eq).contains(QLatin1Char('@')))
            testo = testo.mid(eq + 1).section(QLatin1Char(';'), 0, 0).trimmed();
    }
    const QString originale = testo;
    if (!testo.contains(QLatin1String("://")))
        testo.prepend(QLatin1String("http://"));
    // Strict: a password with an unencoded "@" or blank is refused, not read
    // as some other host.
    const QUrl indirizzo(testo, QUrl::StrictMode);
    const QString schema = indirizzo.scheme().toLower();
    // A proxy address may carry no query, no fragment and no path beyond "/", and it must name a
    // host.
    if (!indirizzo.isValid() || indirizzo.host().isEmpty() || indirizzo.hasQuery() || indirizzo.hasFragment()
        || (!indirizzo.path().isEmpty() && indirizzo.path() != QLatin1String("/")))
        nonValido(originale);
    QNetworkProxy::ProxyType tipo = QNetworkProxy::HttpProxy;
    // Default ports when the address gives none: 8080 for an http proxy, 1080 for socks5 or
    // socks5h. Any other scheme, https included, is refused.
    int porta = 8080;
    if (schema == QLatin1String("socks5") || schema == QLatin1String("socks5h")) {
        tipo = QNetworkProxy::Socks5Proxy;
        porta = 1080;
    } else if (schema != QLatin1String("http")) {
        nonValido(originale);
    }
    p.proxy = QNetworkProxy(tipo, indirizzo.host(), quint16(indirizzo.port(porta)));
    p.conCredenziali = !indirizzo.userName().isEmpty();
    p.utente = indirizzo.userName(QUrl::FullyDecoded);
    p.password = indirizzo.password(QUrl::FullyDecoded);
    return p;
}

bool ProxySidi::InUtf8(const QString &utente, const QString &password, bool sfidaUtf8)
{
    if (sfidaUtf8)
        return true;
    for (const QString *t : {&utente, &password}) {
        for (QChar c : *t) {
            // Latin-1 holds code points up to 0xFF. "è" (0xE8) keeps Latin-1, while "€" (0x20AC)
            // forces UTF-8.
            if (c.unicode() > 0xFF)
                return true;
        }
    }
    return false;
}

bool ProxySidi::SfidaInUtf8(const QNetworkProxy &proxy, const QUrl &url, int ms)
{
    if (proxy.type() != QNetworkProxy::HttpProxy)
        return false;
    QElapsedTimer tempo;
    tempo.start();
    // Each wait gets what is left of the ms budget, never below 1, because a negative wait in Qt's
    // waitFor calls means no time-out at all.
    const auto resta = [&] { return int(qMax<qint64>(1, ms - tempo.elapsed())); };
    QTcpSocket s;
    // The socket itself bypasses any application proxy, so that it talks to this proxy directly.
    s.setProxy(QNetworkProxy::NoProxy);
    s.connectToHost(proxy.hostName(), proxy.port());
    if (!s.waitForConnected(resta()))
        return false;
    const QByteArray dove = url.host(QUrl::FullyEncoded).toUtf8() + ':'
                            + QByteArray::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    // The same kind of request the call makes: a tunnel for https, the
    // address itself for plain http.
    if (url.scheme() == QLatin1String("https"))
        s.write("CONNECT " + dove + " HTTP/1.1\r\nHost: " + dove + "\r\n\r\n");
    else
        s.write("HEAD " + url.toEncoded(QUrl::RemoveUserInfo) + " HTTP/1.1\r\nHost: " + dove
                + "\r\nConnection: close\r\n\r\n");
    QByteArray testa;
    // Reads until the blank line that ends the headers, 64 KiB have come, or the budget runs out.
    // A body is never needed.
    while (!testa.contains("\r\n\r\n") && testa.size() < 65536 && tempo.elapsed() < ms) {
        if (!s.waitForReadyRead(resta()))
            break;
        testa += s.readAll();
    }
    s.abort();
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?utf-8\"?"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray &riga : testa.split('\n')) {
        const QByteArray r = riga.trimmed();
        if (!r.toLower().startsWith("proxy-authenticate:"))
            continue;
        // Skips the 19 characters of "proxy-authenticate:". The charset test accepts charset=utf-8
        // with or without quotes and spaces around "=".
        const QString sfida = QString::fromLatin1(r.mid(19)).trimmed();
        if (sfida.startsWith(QLatin1String("basic"), Qt::CaseInsensitive) && charset.match(sfida).hasMatch())
            return true;
    }
    return false;
}

QAbstractSocket::SocketError ProxySidi::Raggiungibile(const QNetworkProxy &proxy, int ms)
{
    QTcpSocket s;
    s.setProxy(QNetworkProxy::NoProxy);
    s.connectToHost(proxy.hostName(), proxy.port());
    if (s.waitForConnected(ms)) {
        s.abort();
        // UnknownSocketError stands for success here, since the connection was made; otherwise the
        // socket's error says why it failed.
        return QAbstractSocket::UnknownSocketError;
    }
    return s.error();
}

} // namespace sidi
