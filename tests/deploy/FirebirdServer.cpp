/*
 * Runs a private Firebird 3 server as a child process, under one folder. Start() calls Prepare(),
 * which does its work only while security3.fdb is missing: it creates the subfolders, links the
 * messages, copies the charset module, picks a port, writes the configuration and password files,
 * and builds the security database with isql-fb. Start() then launches the server with
 * Environment(), appends its output to server.log and polls the port until it connects. The
 * destructor calls Stop(). Failures leave their reason in m_error, which Start() clears.
 */
#include "FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// Prepare() checks that this file exists before anything is started.
const char kServerProgram[] = "/usr/sbin/firebird";

// The folder of the installed engine (messages, character sets): it depends on
// the architecture.
QString engineFolder()
{
    // The first subfolder, in QDir's listing order, that has firebird/3.0/firebird.msg wins; an
    // empty result means no engine was found.
    for (const QFileInfo &lib : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString f = lib.filePath() + QStringLiteral("/firebird/3.0");
        if (QFileInfo::exists(f + QStringLiteral("/firebird.msg")))
            return f;
    }
    return QString();
}

int freeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes when it returns, leaving the port free for
    // the server; 0 is returned when listening fails.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// An absolute path keeps the paths written into the configuration and environment independent of
// the working directory.
FirebirdServer::FirebirdServer(const QString &folder, const QString &password)
    : m_folder(QDir(folder).absolutePath()), m_password(password)
{
}

FirebirdServer::~FirebirdServer()
{
    Stop();
}

QString FirebirdServer::PasswordFile() const
{
    return m_folder + QStringLiteral("/sysdba.pw");
}

QString FirebirdServer::DataFolder() const
{
    return m_folder + QStringLiteral("/data");
}

QString FirebirdServer::Database(const QString &fileName) const
{
    return QStringLiteral("127.0.0.1/%1:%2/%3").arg(m_port).arg(DataFolder(), fileName);
}

QProcessEnvironment FirebirdServer::Environment() const
{
    // The engine reads its configuration and messages from FIREBIRD and keeps its
    // lock and sort files where FIREBIRD_LOCK and FIREBIRD_TMP say.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_folder + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_folder + QStringLiteral("/tmp"));
    // The user and password must come from explicit arguments, not from the caller's environment.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

bool FirebirdServer::Isql(const QString &database, const QStringList &arguments, const QByteArray &input)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        m_error = QStringLiteral("isql-fb not found (package firebird3.0-utils)");
        return false;
    }
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -bail makes isql-fb stop at the first failing statement with a nonzero exit, which becomes
    // false below.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-bail")};
    args += arguments;
    // Without a database argument, the input must create or open one itself, as Prepare's first
    // call does.
    if (!database.isEmpty())
        args << database;
    p.start(isql, args);
    // Closing the channel gives isql-fb end of input, so it exits after the script.
    p.write(input);
    p.closeWriteChannel();
    // A timeout after 60 s, a crash or a nonzero exit code all fail, and the merged output becomes
    // the message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("isql-fb failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool FirebirdServer::Prepare()
{
    const QString security = m_folder + QStringLiteral("/security3.fdb");
    // An existing security database marks the folder as prepared. Everything is skipped, including
    // the port, which Start then reads back from the configuration.
    if (QFileInfo::exists(security))
        return true;
    const QString engine = engineFolder();
    if (engine.isEmpty() || !QFileInfo::exists(QString::fromLatin1(kServerProgram))) {
        m_error = QStringLiteral("the Firebird 3 server is not installed (package firebird3.0-server)");
        return false;
    }
    for (const char *sub : {"data", "lock", "tmp", "intl"})
        QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub));
    // Messages and the character-set module are looked for beside the configuration.
    // The module must be a file of its own there: the engine keys it by its real
    // path, and through a link WIN1252 would count as not installed.
    QFile::link(engine + QStringLiteral("/firebird.msg"), m_folder + QStringLiteral("/firebird.msg"));
    QDir().mkpath(m_folder + QStringLiteral("/intl"));
    QFile::copy(engine + QStringLiteral("/intl/libfbintl.so"), m_folder + QStringLiteral("/intl/libfbintl.so"));
    // The port is written into firebird.conf, so later starts on this folder reuse it.
    m_port = freeLoopbackPort();
    const QByteArray conf = QStringLiteral("RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "ServerMode = Super\n"
                                           "SecurityDatabase = %2\n")
                                .arg(m_port)
                                .arg(security)
                                .toUtf8();
    if (!writeFile(m_folder + QStringLiteral("/firebird.conf"), conf)
        || !writeFile(m_folder + QStringLiteral("/databases.conf"), "security.db = " + security.toUtf8() + '\n')
        || !writeFile(m_folder + QStringLiteral("/plugins.conf"), QByteArray())
        || !writeFile(PasswordFile(), m_password.toUtf8() + '\n')) {
        m_error = QStringLiteral("cannot write the configuration under ") + m_folder;
        return false;
    }

    // The security database, made as the package makes the machine's own, with
    // this server's SYSDBA password; the embedded engine needs no password for it.
    QFile sql(QStringLiteral("/usr/share/firebird/3.0/security.sql"));
    if (!sql.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read ") + sql.fileName();
        return false;
    }
    QString pw = m_password;
    // Doubled quotes keep the password a single SQL literal: a'b is written as 'a''b'.
    pw.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The steps run in order, each only if the one before succeeded: create an empty database,
    // load the package's security schema as SYSDBA, then set SYSDBA's password with the Srp
    // plugin.
    const bool ok = Isql(QString(), {}, "create database '" + security.toUtf8() + "';\n")
                    && Isql(security, {QStringLiteral("-user"), QStringLiteral("SYSDBA")}, sql.readAll())
                    && Isql(security, {QStringLiteral("-user"), QStringLiteral("SYSDBA")},
                            "create or alter user SYSDBA password '" + pw.toUtf8() + "' using plugin Srp;\n");
    if (!ok)
        QFile::remove(security);
    return ok;
}

bool FirebirdServer::Start()
{
    m_error.clear();
    // A running server is kept as it is, without preparing again.
    if (Running())
        return true;
    if (!Prepare())
        return false;
    if (m_port == 0) {
        // A folder prepared before: its port is in the configuration.
        QFile conf(m_folder + QStringLiteral("/firebird.conf"));
        if (conf.open(QIODevice::ReadOnly))
            m_port = conf.readLine().split('=').value(1).trimmed().toInt();
    }
    m_server.setProcessEnvironment(Environment());
    // Both channels are appended to the same server.log, across starts.
    m_server.setStandardOutputFile(m_folder + QStringLiteral("/server.log"), QIODevice::Append);
    m_server.setStandardErrorFile(m_folder + QStringLiteral("/server.log"), QIODevice::Append);
    m_server.start(QString::fromLatin1(kServerProgram), {});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("the server did not start: ") + m_server.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // A server that exits early fails at once, without waiting for the deadline.
        if (m_server.state() != QProcess::Running) {
            m_error = QStringLiteral("the server ended at start; see ") + m_folder + QStringLiteral("/server.log");
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        // A successful connection means the server is listening.
        if (probe.waitForConnected(500))
            return true;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the server does not listen on port %1").arg(m_port);
    // A server that never listened is stopped rather than left running.
    Stop();
    return false;
}

void FirebirdServer::Stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // A server still running 15 s after the terminate request is killed.
    if (!m_server.waitForFinished(15000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

void FirebirdServer::Kill()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // No terminate request is sent first.
    m_server.kill();
    m_server.waitForFinished(5000);
}

bool FirebirdServer::Running() const
{
    // A process still in the Starting state counts as not running.
    return m_server.state() == QProcess::Running;
}
