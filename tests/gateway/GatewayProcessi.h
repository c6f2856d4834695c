#pragma once

// The gateway as the tests run it: YbAppDokSrv installed in a folder of its
// own (bin/, a configuration folder with SidiLink/YbAppDokSrv.ini as the
// user's settings, an empty system one, a private temporary folder) and
// sidisim as a real process on loopback.
#include "../CartellaPrivataDiProva.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

inline QString binarioCostruito(const QString &nome)
{
    return QDir(qEnvironmentVariable("SIDILINK_BIN_DIR")).filePath(nome);
}

class GatewayInstallato
{
public:
    GatewayInstallato()
    {
        QDir d(m_dir.path());
        d.mkpath(QStringLiteral("bin"));
        d.mkpath(QStringLiteral("config/SidiLink"));
        d.mkpath(QStringLiteral("xdg"));
        d.mkpath(QStringLiteral("tmp"));
        // A hard link keeps the program's own folder, which its configuration
        // path is made from; a copy where links are not possible.
        for (const char *nome : {"YbAppDokSrv", "doksrv-call"}) {
            const QString da = binarioCostruito(QString::fromLatin1(nome));
            const QString a = d.filePath(QStringLiteral("bin/") + QString::fromLatin1(nome));
            if (::link(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) != 0)
                QFile::copy(da, a);
        }
        scriviIni(QString());
    }

    QString cartella() const { return m_dir.path(); }
    QString programma() const { return m_dir.filePath(QStringLiteral("bin/YbAppDokSrv")); }
    QString doksrvCall() const { return m_dir.filePath(QStringLiteral("bin/doksrv-call")); }
    QString ini() const { return m_dir.filePath(QStringLiteral("config/SidiLink/YbAppDokSrv.ini")); }
    QString cartellaConfigurazione() const { return m_dir.filePath(QStringLiteral("config")); }
    QString tmp() const { return m_dir.filePath(QStringLiteral("tmp")); }
    // The gateway's logs and dumps: its private folder inside tmp().
    QString cartellaLog() const { return cartellaPrivataDiProva(tmp()); }
    QString file(const QString &nome) const { return m_dir.filePath(nome); }

    void scriviIni(const QString &testo) const
    {
        QFile f(ini());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(testo.toUtf8());
    }

    QProcessEnvironment ambiente(const QString &sidiIni) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp());
        env.insert(QStringLiteral("DOK_SIDI_INI"), sidiIni);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), cartellaConfigurazione());
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir.filePath(QStringLiteral("xdg")));
        for (const char *v : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"}) {
            env.remove(QString::fromLatin1(v));
            env.remove(QString::fromLatin1(v).toUpper());
        }
        return env;
    }

    QByteArray leggiByte(const QString &percorso) const
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString leggi(const QString &percorso) const
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

// sidisim on loopback, its configuration file and its request log.
class Simulatore
{
public:
    ~Simulatore()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(3000);
        }
    }

    bool avvia(const QString &cartella, const QStringList &altri = {}, bool https = true)
    {
        m_ini = QDir(cartella).filePath(QStringLiteral("sidi.ini"));
        m_log = QDir(cartella).filePath(QStringLiteral("sidisim.log"));
        QStringList a{QStringLiteral("--write-config"), m_ini, QStringLiteral("--log"), m_log};
        if (https)
            a << QStringLiteral("--cert-dir") << QDir(cartella).filePath(QStringLiteral("cert"));
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(binarioCostruito(QStringLiteral("sidisim")), a + altri);
        if (!m_p.waitForStarted(10000))
            return false;
        while (!m_p.canReadLine()) {
            if (!m_p.waitForReadyRead(30000))
                return false;
        }
        m_url = QString::fromUtf8(m_p.readLine()).trimmed();
        return !m_url.isEmpty();
    }

    QString ini() const { return m_ini; }
    QString url() const { return m_url; }
    // How many requests reached the simulator so far.
    int richieste() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray testo = f.readAll();
        return int(testo.count("\n=== ")) + (testo.startsWith("=== ") ? 1 : 0);
    }

private:
    QProcess m_p;
    QString m_ini;
    QString m_log;
    QString m_url;
};
