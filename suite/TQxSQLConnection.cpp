#include "TQxSQLConnection.h"

#include <CartellaPrivata.h>

#include "CredenzialiDatabase.h"
#include "DatabaseVersion.h"
#include "FirebirdDatabase.h"
#include "TQxArresto.h"
#include "TQxErroreSql.h"
#include "TQxInteraction.h"
#include "TQxParam.h"

#include <FileFidati.h>

#include <QAtomicInt>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {
QAtomicInt connectionCounter;
}

TQxSQLConnection::TQxSQLConnection()
    : m_connectionName(QStringLiteral("xqoMain_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

TQxSQLConnection::~TQxSQLConnection()
{
    Close();
}

QString TQxSQLConnection::DefaultIniFile()
{
    return TQxParam::GetMainDir() + QStringLiteral("etc/database.ini");
}

void TQxSQLConnection::LoadSettings(const QString &iniFile)
{
    // Another user's file could point the programs at a database of theirs.
    if (!QFileInfo::exists(iniFile) || !sidi::FileFidato(iniFile))
        return;
    QSettings ini(iniFile, QSettings::IniFormat);
    Database = ini.value(QStringLiteral("Database/Database"), Database).toString();
    UserName = ini.value(QStringLiteral("Database/User"), UserName).toString();
    // How long a write waits for a row another user holds; not a positive
    // number of seconds: the default wait.
    if (ini.contains(QStringLiteral("Database/AttesaBlocco")))
        schooldb::setLockWaitSeconds(ini.value(QStringLiteral("Database/AttesaBlocco")).toInt());
}

QSqlDatabase TQxSQLConnection::Connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool TQxSQLConnection::Connected() const
{
    return QSqlDatabase::contains(m_connectionName) && Connection().isOpen();
}

void TQxSQLConnection::Close()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = Connection();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool TQxSQLConnection::Fail(TQxInteraction &interaction, const QString &text)
{
    Close();
    m_lastError = text;
    interaction.ShowError(text);
    return false;
}

bool TQxSQLConnection::Open(TQxInteraction &interaction)
{
    Close();
    m_lastError.clear();

    TQxLoginData proposal;
    proposal.Database = Database;
    proposal.UserName = UserName.isEmpty() ? QString::fromLatin1(schooldb::kDefaultUser) : UserName;
    proposal.PasswordNeeded = schooldb::isServerDatabase(Database);
    const std::optional<TQxLoginData> login = interaction.Login(proposal);
    if (!login) {
        m_lastError = QStringLiteral("Accesso annullato dall'operatore.");
        return false;
    }
    Database = login->Database;
    UserName = login->UserName;

    if (Database.trimmed().isEmpty())
        return Fail(interaction, QStringLiteral("Nessun database indicato: impossibile collegarsi."));
    if (!schooldb::isServerDatabase(Database) && !QFileInfo::exists(Database))
        return Fail(interaction, QStringLiteral("Il database %1 non esiste.").arg(Database));
    // No file the program writes may replace the database it has open.
    if (!schooldb::isServerDatabase(Database))
        sidi::ProteggiFile(Database);

    // Checked before the engine sees them: it would read an over-long name or
    // password as further connection items, or crash on it.
    const QString credenziali = schooldb::credentialProblem(UserName, login->Password);
    if (!credenziali.isEmpty())
        return Fail(interaction, credenziali);

    QString why;
    const bool fermatoPrima = TQxArresto::Richiesto();
    {
        QSqlDatabase db = schooldb::addConnection(m_connectionName, Database, UserName, login->Password);
        bool aperto = false;
        {
            // The engine's first call installs its own signal handlers: ours go
            // back on top, and a signal meanwhile waits for them.
            TQxArresto::Attacco attacco;
            aperto = db.open();
        }
        if (!aperto && fermatoPrima == TQxArresto::Richiesto()) {
            // The driver's text is the engine's English; ask the engine what went wrong.
            TQxArresto::Attacco attacco;
            why = schooldb::openProblem(Database, UserName, login->Password);
            if (why.isEmpty())
                why = TQxErroreSql::Testo(QStringLiteral("Accesso al database %1 non riuscito").arg(Database),
                                          db.lastError());
        }
    }
    // A stop during the attach is the stop, not a database error: the caller
    // ends as on any stop (TQxArresto::Controlla). One that came before is
    // left to the caller's next check.
    if (!fermatoPrima && TQxArresto::Richiesto()) {
        Close();
        m_lastError = QString::fromUtf8(TQxInterruzione().what());
        return false;
    }
    // Every handle of the connection is gone before Fail removes it.
    if (!why.isEmpty())
        return Fail(interaction, why);
    if (CheckDatabaseVersion && !VersionAccepted(interaction))
        return false;
    return true;
}

QString TQxSQLConnection::TestoErrore(const QSqlError &Errore)
{
    return TQxErroreSql::Testo(Errore);
}

bool TQxSQLConnection::VersionAccepted(TQxInteraction &interaction)
{
    // Every query is gone before Fail closes the connection.
    QString failure;
    QString best;
    {
        QSqlQuery query(Connection());
        // A database without the version table is someone else's, or older than any
        // version that had it: the operator needs no more than that.
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TVER_VERSIONE'"))
            || !query.next())
            failure = QStringLiteral("Impossibile leggere la versione del database %1.\r\n%2")
                          .arg(Database, TestoErrore(query.lastError()));
        else if (query.value(0).toInt() == 0)
            failure = QStringLiteral("Il database %1 non è un database della scuola oppure è di una versione troppo "
                                     "vecchia.")
                          .arg(Database);
        else if (!query.prepare(QStringLiteral("SELECT SVERNUMERO FROM TVER_VERSIONE WHERE SVERCODDB = :SVERCODDB")))
            failure = QStringLiteral("Impossibile leggere la versione del database %1.\r\n%2")
                          .arg(Database, TestoErrore(query.lastError()));
        else {
            query.bindValue(QStringLiteral(":SVERCODDB"), DatabaseCode);
            if (!query.exec())
                failure = QStringLiteral("Impossibile leggere la versione del database %1.\r\n%2")
                              .arg(Database, TestoErrore(query.lastError()));
            // Several rows for the code: the highest counts.
            while (failure.isEmpty() && query.next()) {
                const QString version = query.value(0).toString().trimmed();
                if (best.isEmpty() || schooldb::compareVersions(version, best) > 0)
                    best = version;
            }
        }
    }
    if (!failure.isEmpty())
        return Fail(interaction, failure);
    if (best.isEmpty())
        return Fail(interaction, QStringLiteral("Il database %1 non riporta la propria versione (codice %2).")
                                     .arg(Database, DatabaseCode));
    if (schooldb::compareVersions(best, DatabaseVersion) < 0)
        return Fail(interaction,
                    QStringLiteral("La versione del database (%1) è inferiore a quella richiesta dal programma (%2).\r\n"
                                   "Aggiornare il database prima di proseguire.")
                        .arg(best, DatabaseVersion));
    return true;
}
