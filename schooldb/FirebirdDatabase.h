#pragma once

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Access to the school database file or server at the lowest level: creating an
// empty database and adding a Qt SQL connection to one. Every error is a
// std::runtime_error whose what() is the Italian text in UTF-8.
namespace schooldb {

// The user the embedded engine runs as when none is given; it checks no password.
inline constexpr const char *kDefaultUser = "SYSDBA";

// True for "host:path" or "host/port:path"; false for a local file path
// (a single drive letter such as "C:\..." counts as a path).
bool isServerDatabase(const QString &database);

// Creates an empty dialect-3 database with default character set WIN1252.
// Refuses to overwrite an existing file.
void createDatabaseFile(const QString &database, const QString &user = kDefaultUser,
                        const QString &password = QString());

// Switches the database's forced (synchronous) writes on or off. A new
// database is loaded with them off, since every DDL statement commits and
// would wait for the disk, and switched back on when it is complete.
void setForcedWrites(const QString &database, bool on, const QString &user = kDefaultUser,
                     const QString &password = QString());

// Removes a database, on a server too (where no file can be deleted by us).
void dropDatabase(const QString &database, const QString &user = kDefaultUser,
                  const QString &password = QString());

// Why the database cannot be opened, said for the operator in Italian (wrong
// user or password, no server at the address, no such database, not a database);
// an empty text when it opens.
QString openProblem(const QString &database, const QString &user = kDefaultUser,
                    const QString &password = QString());

// Adds (does not open) a QIBASE connection named connectionName that talks
// WIN1252 to the database, which is a file path (embedded engine) or
// host[/port]:path (server).
QSqlDatabase addConnection(const QString &connectionName, const QString &database,
                           const QString &user = kDefaultUser, const QString &password = QString());

// Opens a connection added by addConnection; throws with the driver's text.
void openOrThrow(QSqlDatabase &db);

// How long a write waits for a row that another user's transaction holds
// (seconds, at least 1): AttesaBlocco of [Database] in the main directory's
// etc/database.ini; 10 when not set.
inline constexpr int kDefaultLockWaitSeconds = 10;
int lockWaitSeconds();
void setLockWaitSeconds(int seconds);

// Bounds the wait of the statement that runs on the connection while this
// object lives. The engine waits for a locked row until the other transaction
// ends, which may be never: a watchdog cancels the connection's running
// statement after lockWaitSeconds(), or as soon as `stop` says so, and the
// statement then fails. Create it just before the statement and let it go just
// after, so that nothing else runs while it may cancel.
class BoundedLockWait
{
public:
    BoundedLockWait(const QSqlDatabase &db, std::function<bool()> stop);
    ~BoundedLockWait();
    BoundedLockWait(const BoundedLockWait &) = delete;
    BoundedLockWait &operator=(const BoundedLockWait &) = delete;

    // True when the statement was cancelled because its time ran out (or, if it
    // ended just then, when a cancel is pending for the connection's next call).
    bool timedOut() const { return m_timedOut; }

private:
    void watch(std::uintptr_t attachment, std::function<bool()> stop);

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_timedOut{false};
    std::thread m_watchdog;
};

} // namespace schooldb
