#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;
class TQxInteraction;

// The connection to the school database. Database and user come from the ini file
// "etc/database.ini" under the suite's main directory (section [Database], keys
// Database and User) and may be overridden by the program's options; the password is
// asked at each opening through the login and never stored. Database is a file path
// (embedded engine, no password) or host[/port]:path (a Firebird server). The key
// AttesaBlocco of the same section holds the seconds a write waits for a row that
// another user is changing (10 when missing).
//
// Opening checks the database version: table TVER_VERSIONE must hold, for
// DatabaseCode, a version at least DatabaseVersion (compared part by part as
// numbers). A cancelled login, a failed login, a missing file and a version
// mismatch leave Connected() false; all but the cancel tell the operator why.
class TQxSQLConnection
{
public:
    TQxSQLConnection();
    ~TQxSQLConnection();
    TQxSQLConnection(const TQxSQLConnection &) = delete;
    TQxSQLConnection &operator=(const TQxSQLConnection &) = delete;

    // Settings of the program.
    QString LoginFormName = QStringLiteral("TfmQxLogin");
    int UserProfile = 0;
    QString DatabaseCode = QStringLiteral("KA");
    QString DatabaseVersion;
    bool CheckDatabaseVersion = true;
    bool CheckApplicationVersion = true;

    // Where the connection goes; LoadSettings fills them from the ini file.
    QString Database;
    QString UserName;

    static QString DefaultIniFile();
    void LoadSettings(const QString &iniFile = DefaultIniFile());

    // Asks the login and connects; true when connected. False with the reason
    // shown, or without showing anything when a stop came during the attach
    // (TQxArresto::Richiesto() then says so).
    bool Open(TQxInteraction &interaction);
    void Close();
    bool Connected() const;
    QString LastError() const { return m_lastError; }

    QSqlDatabase Connection() const;

    // The operator's text of a database error (see TQxErroreSql): an Italian
    // sentence first, the driver's text as detail.
    static QString TestoErrore(const QSqlError &Errore);

private:
    bool Fail(TQxInteraction &interaction, const QString &text);
    bool VersionAccepted(TQxInteraction &interaction);

    QString m_connectionName;
    QString m_lastError;
};
