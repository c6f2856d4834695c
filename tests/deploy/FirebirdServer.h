#pragma once

#include <QProcess>
#include <QString>

// A Firebird 3 server of the test's own: the server program of the machine's
// Firebird installation, run as a child process with its configuration, security
// database, lock files and data folder under one folder of the test, listening on
// a free loopback port. The machine's own server and its files are never touched.
class FirebirdServer
{
public:
    // folder: where everything of this server lives (created when missing).
    explicit FirebirdServer(const QString &folder, const QString &password = QStringLiteral("Srv.Prova-1"));
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Prepares the folder the first time (security database with the SYSDBA
    // password) and starts the server; waits until it accepts connections.
    // On failure returns false with the reason in Error().
    bool Start();
    // Stops the server (a polite request, then a kill) and waits for it.
    void Stop();
    // Kills the server at once, as a power cut or a crash would.
    void Kill();
    bool Running() const;

    int Port() const { return m_port; }
    QString Password() const { return m_password; }
    // A file whose first line is the SYSDBA password, for --password-file.
    QString PasswordFile() const;
    QString DataFolder() const;
    // "127.0.0.1/port:<data folder>/fileName", the way programs name a database on it.
    QString Database(const QString &fileName) const;
    QString Error() const { return m_error; }

private:
    bool Prepare();
    bool Isql(const QString &database, const QStringList &arguments, const QByteArray &input);
    QProcessEnvironment Environment() const;

    QString m_folder;
    QString m_password;
    int m_port = 0;
    QProcess m_server;
    QString m_error;
};
