#include "FirebirdDatabase.h"
#include "CredenzialiDatabase.h"

#include "Fail.h"
#include "TQxErroreSql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <chrono>

#include <ibase.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace schooldb {

namespace {

QString statusText(const ISC_STATUS *status)
{
    QString text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::fromLocal8Bit(buffer);
    }
    return text;
}

QString quoted(const QString &text)
{
    QString copy = text;
    copy.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + copy + QLatin1Char('\'');
}

} // namespace

QString credentialProblem(const QString &user, const QString &password)
{
    if (user.toUtf8().size() > kMaxCredentialBytes)
        return QStringLiteral("Il nome utente del database è troppo lungo (%1 byte, al massimo %2): "
                              "indicare un utente valido.")
            .arg(user.toUtf8().size())
            .arg(kMaxCredentialBytes);
    if (password.toUtf8().size() > kMaxCredentialBytes)
        return QStringLiteral("La password del database è troppo lunga (più di %1 byte): indicare la password "
                              "corretta.")
            .arg(kMaxCredentialBytes);
    return QString();
}

bool isServerDatabase(const QString &database)
{
    const int colon = database.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // "C:\dati\scuola.fdb" is a Windows path, not a host named C.
    return !(colon == 1 && database.at(0).isLetter());
}

void createDatabaseFile(const QString &database, const QString &user, const QString &password)
{
    if (!isServerDatabase(database) && QFileInfo::exists(database))
        fail(QStringLiteral("Il database %1 esiste già.").arg(database));

    QString sql = QStringLiteral("CREATE DATABASE %1 USER %2").arg(quoted(database), quoted(user));
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD %1").arg(quoted(password));
    sql += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252");

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr))
        fail(QStringLiteral("Impossibile creare il database %1: %2").arg(database, statusText(status)));
    if (db && isc_detach_database(status, &db))
        fail(QStringLiteral("Impossibile chiudere il database %1: %2").arg(database, statusText(status)));
    // The engine makes the file readable by its group; it will hold pupils'
    // data: the user's alone before anything goes in.
    if (!isServerDatabase(database) && ::chmod(QFile::encodeName(database).constData(), S_IRUSR | S_IWUSR) != 0) {
        const int e = errno;
        QFile::remove(database);
        fail(QStringLiteral("Impossibile rendere il database %1 leggibile solo dall'utente: %2")
                 .arg(database, QString::fromLocal8Bit(std::strerror(e))));
    }
}

namespace {

// Attaches with the user, the password and extra items of a database parameter
// block; false with the engine's status when refused.
bool tryAttach(const QString &database, const QString &user, const QString &password, const QByteArray &extra,
               isc_db_handle &db, ISC_STATUS *status)
{
    const QString problem = credentialProblem(user, password);
    if (!problem.isEmpty())
        fail(problem);
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each item's length is one byte: a longer value would run into the next
    // items, so it is refused above rather than cut here.
    const auto add = [&dpb](char item, const QByteArray &value) {
        if (value.size() > kMaxCredentialBytes)
            fail(QStringLiteral("Valore troppo lungo per il blocco di connessione al database."));
        dpb.append(item);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(char(isc_dpb_user_name), (user.isEmpty() ? QString::fromLatin1(kDefaultUser) : user).toUtf8());
    if (!password.isEmpty())
        add(char(isc_dpb_password), password.toUtf8());
    dpb.append(extra);
    const QByteArray name = database.toUtf8();
    return !isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.constData());
}

isc_db_handle attach(const QString &database, const QString &user, const QString &password,
                     const QByteArray &extra = QByteArray())
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (!tryAttach(database, user, password, extra, db, status))
        fail(QStringLiteral("Impossibile aprire il database %1: %2").arg(database, statusText(status)));
    return db;
}

} // namespace

QString openProblem(const QString &database, const QString &user, const QString &password)
{
    const QString problem = credentialProblem(user, password);
    if (!problem.isEmpty())
        return problem;
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (tryAttach(database, user, password, QByteArray(), db, status)) {
        isc_detach_database(status, &db);
        return QString();
    }
    // The first code of the status vector says what went wrong.
    switch (status[0] == isc_arg_gds ? status[1] : 0) {
    case isc_login:
        return QStringLiteral("Utente o password non validi per il database %1.").arg(database);
    case isc_network_error:
    case isc_unavailable:
        return QStringLiteral("Il server del database non risponde all'indirizzo %1: controllare il nome del "
                              "server, la porta e la rete.")
            .arg(database);
    case isc_io_error:
        return isServerDatabase(database)
                   ? QStringLiteral("Il database %1 non esiste sul server o non si può aprire.").arg(database)
                   : QStringLiteral("Il database %1 non esiste o non si può aprire.").arg(database);
    case isc_bad_db_format:
        return QStringLiteral("%1 non è un database Firebird.").arg(database);
    default:
        break;
    }
    // The engine's own text is English: an Italian sentence first, what to do,
    // then the engine's words as detail.
    const QString engine = statusText(status);
    if (engine.contains(QLatin1String("no permission for read-write access"), Qt::CaseInsensitive)
        || engine.contains(QLatin1String("no permission for"), Qt::CaseInsensitive))
        return QStringLiteral("Il database %1 non si può aprire in lettura e scrittura: controllare i permessi del "
                              "file e della sua cartella.\r\nDettaglio: %2")
            .arg(database, engine);
    if (engine.contains(QLatin1String("crypt plugin"), Qt::CaseInsensitive))
        return QStringLiteral("Il database %1 è cifrato e su questo computer manca il modulo per decifrarlo: "
                              "rivolgersi all'amministratore del database.\r\nDettaglio: %2")
            .arg(database, engine);
    return QStringLiteral("Accesso al database %1 non riuscito: controllare il percorso, l'utente e la password."
                          "\r\nDettaglio: %2")
        .arg(database, engine);
}

void setForcedWrites(const QString &database, bool on, const QString &user, const QString &password)
{
    const char flag[] = {char(isc_dpb_force_write), char(1), char(on ? 1 : 0)};
    isc_db_handle db = attach(database, user, password, QByteArray(flag, sizeof flag));
    ISC_STATUS_ARRAY status{};
    if (isc_detach_database(status, &db))
        fail(QStringLiteral("Impossibile chiudere il database %1: %2").arg(database, statusText(status)));
}

void dropDatabase(const QString &database, const QString &user, const QString &password)
{
    isc_db_handle db = attach(database, user, password);
    ISC_STATUS_ARRAY status{};
    if (isc_drop_database(status, &db))
        fail(QStringLiteral("Impossibile eliminare il database %1: %2").arg(database, statusText(status)));
}

QSqlDatabase addConnection(const QString &connectionName, const QString &database,
                           const QString &user, const QString &password)
{
    // The driver writes each item's length into one byte of the connection block.
    const QString problem = credentialProblem(user, password);
    if (!problem.isEmpty())
        fail(problem);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    if (!db.isValid())
        fail(QStringLiteral("Il driver del database Firebird (QIBASE) non è installato."));
    // Firebird understands "host/port:path" itself, so the text goes through whole.
    db.setDatabaseName(database);
    db.setUserName(user.isEmpty() ? QString::fromLatin1(kDefaultUser) : user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
    return db;
}

void openOrThrow(QSqlDatabase &db)
{
    if (!db.open())
        fail(TQxErroreSql::Testo(QStringLiteral("Impossibile aprire il database %1").arg(db.databaseName()),
                                 db.lastError()));
}

namespace {
std::atomic<int> lockWait{kDefaultLockWaitSeconds};
}

int lockWaitSeconds()
{
    return lockWait.load();
}

void setLockWaitSeconds(int seconds)
{
    lockWait.store(seconds > 0 ? seconds : kDefaultLockWaitSeconds);
}

BoundedLockWait::BoundedLockWait(const QSqlDatabase &db, std::function<bool()> stop)
{
    // The driver hands out the engine's handle of the attachment; without one
    // (a closed connection) there is nothing to bound.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt 6 types it as the engine's own typedef, which on 64-bit systems is an
    // unsigned int; registered names of older drivers say "isc_db_handle".
    if (!handle.isValid()
        || (handle.metaType() != QMetaType::fromType<isc_db_handle>()
            && qstrcmp(handle.typeName(), "isc_db_handle") != 0)
        || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return;
    const isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());
    if (attachment)
        m_watchdog = std::thread(&BoundedLockWait::watch, this, (std::uintptr_t)attachment, std::move(stop));
}

BoundedLockWait::~BoundedLockWait()
{
    if (!m_watchdog.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_watchdog.join();
}

void BoundedLockWait::watch(std::uintptr_t handle, std::function<bool()> stop)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(lockWaitSeconds());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A stop is looked at every tenth of a second: the operator's signal
        // must not wait for the lock either.
        if (m_done.wait_until(lock, std::min(deadline, steady_clock::now() + milliseconds(100)),
                              [this] { return m_finished; }))
            return;
        const bool late = steady_clock::now() >= deadline;
        if (late || (stop && stop())) {
            m_timedOut = late;
            // Under the lock, so that the owner cannot move on to another
            // statement meanwhile. A cancel sent just as the statement ended
            // stays pending for the connection's next call: timedOut() tells
            // the owner to spend it on a harmless one.
            isc_db_handle attachment = (isc_db_handle)handle;
            ISC_STATUS_ARRAY status;
            fb_cancel_operation(status, &attachment, fb_cancel_raise);
            return;
        }
    }
}

} // namespace schooldb
