/*
 * Builds and opens the school database. createSchoolDatabase reads the schema script bundled as a
 * resource, creates the file, and loads it with forced writes off on a uniquely named Qt
 * connection, running the optional fill callback after the script. Forced writes go back on only
 * once the connection is closed. On any failure it removes the connection, deletes the local file
 * or drops the server database, and rethrows. syncKeyCounters raises the TCNT_CONTATORI counters
 * so that none is below the highest key already stored.
 */
#include "SchoolDatabase.h"

#include "Fail.h"
#include "TQxErroreSql.h"
#include "SqlScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <exception>

namespace schooldb {

namespace {

QString uniqueConnectionName()
{
    // A fresh UUID keeps this connection from colliding with any other name in Qt's process-wide
    // connection registry, including another creation running at the same time.
    return QStringLiteral("schooldb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void execOrThrow(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        fail(TQxErroreSql::Testo(QStringLiteral("Errore del database"), query.lastError()));
}

} // namespace

QString schemaScript()
{
    QFile file(QStringLiteral(":/schooldb/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Lo schema del database non è disponibile."));
    return QString::fromUtf8(file.readAll());
}

void createSchoolDatabase(const QString &path, const QString &user, const QString &password,
                          const std::function<void(QSqlDatabase &)> &fill)
{
    // The script is read before the file exists, so a missing resource fails without leaving an
    // empty database behind.
    const QString script = schemaScript();
    createDatabaseFile(path, user, password);
    const QString name = uniqueConnectionName();
    try {
        setForcedWrites(path, false, user, password);
        {
            QSqlDatabase db = addConnection(name, path, user, password);
            openOrThrow(db);
            runSqlScript(db, script);
            if (fill)
                fill(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        setForcedWrites(path, true, user, password);
    } catch (...) {
        // By this point stack unwinding has already destroyed the scoped copy, so the connection
        // can be removed here as well.
        QSqlDatabase::removeDatabase(name);
        if (!isServerDatabase(path)) {
            QFile::remove(path);
        } else {
            // A half-loaded database must not stay on the server; the first error is the one to show.
            try {
                dropDatabase(path, user, password);
            } catch (const std::exception &) {
            }
        }
        throw;
    }
}

QSqlDatabase openSchoolDatabase(const QString &connectionName, const QString &database,
                                const QString &user, const QString &password)
{
    QSqlDatabase db = addConnection(connectionName, database, user, password);
    openOrThrow(db);
    return db;
}

void syncKeyCounters(QSqlDatabase &db)
{
    // Tables whose primary key is a single INTEGER column.
    QSqlQuery keys(db);
    // The COUNT(*) = 1 condition keeps only primary keys made of exactly one column.
    execOrThrow(keys, QStringLiteral(
        "SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(seg.RDB$FIELD_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDEX_SEGMENTS seg ON seg.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = rc.RDB$RELATION_NAME "
        " AND rf.RDB$FIELD_NAME = seg.RDB$FIELD_NAME "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND f.RDB$FIELD_TYPE IN (7, 8, 16) "
        "AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS s2 WHERE s2.RDB$INDEX_NAME = rc.RDB$INDEX_NAME) = 1"));
    QList<QPair<QString, QString>> tables;
    while (keys.next())
        tables.append({keys.value(0).toString(), keys.value(1).toString()});

    QSqlQuery query(db);
    for (const auto &[table, column] : tables) {
        // Names come from the system tables, never from outside.
        execOrThrow(query, QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table));
        // An empty table gives a NULL maximum, and its counter is left untouched.
        if (!query.next() || query.value(0).isNull())
            continue;
        bool ok = false;
        const qlonglong highest = query.value(0).toLongLong(&ok);
        if (!ok)
            continue;
        // MAXVALUE only ever raises a counter. For example, a counter of 120 with a highest key of
        // 100 stays at 120, while a highest key of 150 sets it to 150. A table with no counter row
        // starts from 0.
        if (!query.prepare(QStringLiteral(
                "UPDATE OR INSERT INTO TCNT_CONTATORI (SCNTTABELLA, ICNTVALORE) "
                "VALUES (:TABELLA, MAXVALUE(:VALORE, COALESCE((SELECT ICNTVALORE FROM TCNT_CONTATORI "
                "WHERE SCNTTABELLA = :TABELLA2), 0))) MATCHING (SCNTTABELLA)")))
            fail(TQxErroreSql::Testo(QStringLiteral("Errore del database"), query.lastError()));
        query.bindValue(QStringLiteral(":TABELLA"), table);
        query.bindValue(QStringLiteral(":TABELLA2"), table);
        query.bindValue(QStringLiteral(":VALORE"), highest);
        if (!query.exec())
            fail(TQxErroreSql::Testo(QStringLiteral("Errore del database"), query.lastError()));
    }
}

} // namespace schooldb
