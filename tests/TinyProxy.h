#pragma once

// Debian's tinyproxy as the school's proxy in the tests: Basic authentication,
// on a free loopback port, with its configuration, log and pid file in a
// folder of the test's own, in the foreground. tinyproxy 1.11 takes only
// letters, digits and "-._" in a BasicAuth password.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class TinyProxy
{
public:
    static constexpr const char *kUtente = "segreteria";
    static constexpr const char *kPassword = "Pr0xy-2016.ok";

    ~TinyProxy() { ferma(); }

    // Starts it in cartella, ready for connections; false with the reason.
    bool avvia(const QString &cartella, QString *perche = nullptr)
    {
        const QString programma = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
        if (programma.isEmpty())
            return errore(perche, QStringLiteral("tinyproxy non installato: scripts/setup lo installa"));
        {
            QTcpServer libero;
            if (!libero.listen(QHostAddress::LocalHost, 0))
                return errore(perche, libero.errorString());
            m_porta = libero.serverPort();
        }
        const QDir d(cartella);
        m_log = d.filePath(QStringLiteral("tinyproxy.log"));
        const QString conf = d.filePath(QStringLiteral("tinyproxy.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return errore(perche, f.errorString());
        f.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                               "BasicAuth %2 %3\nLogLevel Connect\nLogFile \"%4\"\nPidFile \"%5\"\n")
                    .arg(m_porta)
                    .arg(QString::fromLatin1(kUtente), QString::fromLatin1(kPassword), m_log,
                         d.filePath(QStringLiteral("tinyproxy.pid")))
                    .toUtf8());
        f.close();
        m_p.setProcessChannelMode(QProcess::MergedChannels);
        m_p.start(programma, {QStringLiteral("-d"), QStringLiteral("-c"), conf});
        if (!m_p.waitForStarted(5000))
            return errore(perche, m_p.errorString());
        for (int i = 0; i < 100; ++i) {
            QTcpSocket prova;
            prova.connectToHost(QHostAddress::LocalHost, m_porta);
            if (prova.waitForConnected(100))
                return true;
            if (m_p.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        return errore(perche, QStringLiteral("tinyproxy non risponde: ") + QString::fromUtf8(m_p.readAll()));
    }

    void ferma()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(3000);
        }
    }

    quint16 porta() const { return m_porta; }
    qint64 pid() const { return m_p.processId(); }
    // The address for https_proxy, with the credentials or without.
    QString indirizzo(bool conCredenziali = false) const
    {
        return conCredenziali ? QStringLiteral("http://%1:%2@127.0.0.1:%3")
                                    .arg(QString::fromLatin1(kUtente), QString::fromLatin1(kPassword))
                                    .arg(m_porta)
                              : QStringLiteral("http://127.0.0.1:%1").arg(m_porta);
    }
    QString log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Whether a CONNECT to hostPorta ("127.0.0.1:port") reached it.
    bool connect(const QString &hostPorta) const
    {
        return log().contains(QStringLiteral("CONNECT ") + hostPorta + QStringLiteral(" HTTP/1.1"));
    }

private:
    static bool errore(QString *perche, const QString &testo)
    {
        if (perche)
            *perche = testo;
        return false;
    }

    QProcess m_p;
    quint16 m_porta = 0;
    QString m_log;
};
