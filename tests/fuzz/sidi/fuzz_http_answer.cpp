// Any bytes as the whole HTTP answer of a SIDI server (status line, headers,
// chunked or gzip bodies): a server on loopback sends them back to a SOAP POST
// of the transport and closes. The transport may refuse them with a SoapError,
// never crash, hang or throw anything else.
#include <HttpTransport.h>
#include <SoapError.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QByteArray g_risposta;

QTcpServer &server()
{
    static QTcpServer *s = [] {
        auto *srv = new QTcpServer;
        if (!srv->listen(QHostAddress::LocalHost, 0))
            std::abort();
        QObject::connect(srv, &QTcpServer::newConnection, srv, [srv] {
            while (QTcpSocket *c = srv->nextPendingConnection()) {
                QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
                c->write(g_risposta);
                c->disconnectFromHost();
            }
        });
        return srv;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_risposta = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    sidi::HttpTransport transport;
    // The server closes after the bytes: only an answer that waits on a
    // further one (100 Continue, say) runs into the time-out.
    transport.setReceiveTimeout(300);
    transport.setProxy(QString());
    sidi::HttpHeaders headers;
    headers.add("SOAPAction", "\"\"");
    headers.add("Content-Type", "text/xml; charset=utf-8");
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/SSANWSTRS/UtilitySidiWSTrsSoapHttpPort").arg(server().serverPort()));
    try {
        const sidi::HttpResponse r = transport.post(url, headers, QByteArrayLiteral("<x/>"));
        if (r.status < 0)
            std::abort();
    } catch (const sidi::SoapError &) {
    }
    return 0;
}
