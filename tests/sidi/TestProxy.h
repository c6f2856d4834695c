/*
 * A forward HTTP proxy for tests, run on its own thread, that checks a Basic Proxy-Authorization
 * against the credentials given to its constructor. startAndWait starts the thread and returns the
 * localhost port it listens on. run serves one connection at a time: it reads one request, records
 * its Proxy-Authorization under the mutex, then answers 407 with the challenge, drops the call, or
 * forwards the request to the target port on localhost and relays one reply. seen() can be read
 * from the test thread while the proxy runs, and the destructor stops the loop and joins the
 * thread.
 */
#pragma once

// A small HTTP forward proxy on its own thread, asking for Basic proxy
// credentials: enough to see the 407 exchange of a client for real. Blocking
// sockets are fine here since nothing else runs on its thread.
#include <QByteArray>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

class TestProxy : public QThread
{
public:
    // user and password are the bytes the proxy expects; challenge is its
    // Proxy-Authenticate line. With dropCalls it takes each request and then
    // closes the connection without an answer.
    TestProxy(const QByteArray &user, const QByteArray &password,
              const QByteArray &challenge = "Basic realm=\"proxy\"", bool dropCalls = false)
        : m_expected("Basic " + (user + ':' + password).toBase64()), m_challenge(challenge), m_drop(dropCalls)
    {
    }
    // The loop checks m_stop between 50 ms waits; a connection being served can hold it through
    // several 5000 ms read timeouts first.
    ~TestProxy() override
    {
        m_stop = true;
        wait();
    }

    // Polls in 5 ms steps until run has published the port; m_port is atomic so this thread sees
    // the write.
    quint16 startAndWait()
    {
        start();
        while (m_port == 0)
            QThread::msleep(5);
        return m_port;
    }

    // Proxy-Authorization of every request seen, "" when there was none.
    QList<QByteArray> seen() const
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
            serve(*client);
        }
    }

private:
    // Reads up to the blank line that ends the head, then keeps reading until the body reaches
    // Content-Length; each wait may take up to 5000 ms and a timeout returns false.
    static bool readMessage(QTcpSocket &s, QByteArray &head, QByteArray &body)
    {
        QByteArray data;
        while (!data.contains("\r\n\r\n")) {
            if (!s.waitForReadyRead(5000))
                return false;
            data += s.readAll();
        }
        // The head includes its closing blank line; the 4 is the length of the two CRLF pairs.
        const qsizetype end = data.indexOf("\r\n\r\n") + 4;
        head = data.left(end);
        body = data.mid(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        while (body.size() < length) {
            if (!s.waitForReadyRead(5000))
                return false;
            body += s.readAll();
        }
        return true;
    }

    void serve(QTcpSocket &client)
    {
        QByteArray head, body;
        if (!readMessage(client, head, body))
            return;
        QByteArray auth;
        QByteArray forwarded;
        const QList<QByteArray> lines = head.split('\n');
        QUrl target;
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (i == 0) {
                const QList<QByteArray> parts = line.split(' ');
                target = QUrl(QString::fromLatin1(parts.value(1)));
                forwarded = parts.value(0) + ' ' + target.path().toLatin1() + " HTTP/1.1\r\n";
            } else if (line.toLower().startsWith("proxy-authorization:")) {
                // "proxy-authorization:" has 20 characters; what follows, e.g. "Basic dTpw", is
                // compared with m_expected.
                auth = line.mid(20).trimmed();
            } else if (!line.isEmpty() && !line.toLower().startsWith("proxy-connection:")
                       && !line.toLower().startsWith("connection:")) {
                // Proxy and connection headers are left out; a single Connection: close is added
                // when the request is forwarded.
                forwarded += line + "\r\n";
            }
        }
        {
            QMutexLocker lock(&m_mutex);
            // Recorded before any answer, so dropped and refused requests are counted too.
            m_seen.append(auth);
        }
        if (m_drop)
            return;
        // m_expected is "Basic " plus the base64 of user:password, built in the constructor.
        if (auth != m_expected) {
            client.write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                         "Proxy-Authenticate: " + m_challenge + "\r\n"
                         "Content-Length: 0\r\nConnection: close\r\n\r\n");
            client.waitForBytesWritten(2000);
            return;
        }
        QTcpSocket upstream;
        // Only the port of the target URL is used; the host is always localhost.
        upstream.connectToHost(QHostAddress::LocalHost, quint16(target.port()));
        if (!upstream.waitForConnected(5000))
            return;
        // Connection: close asks the upstream server to end after this one reply.
        upstream.write(forwarded + "Connection: close\r\n\r\n" + body);
        QByteArray answerHead, answerBody;
        if (!readMessage(upstream, answerHead, answerBody))
            return;
        client.write(answerHead + answerBody);
        client.waitForBytesWritten(2000);
    }

    QByteArray m_expected;
    QByteArray m_challenge;
    bool m_drop = false;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QList<QByteArray> m_seen;
};
