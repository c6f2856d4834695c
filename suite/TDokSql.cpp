#include "TDokSql.h"

#include "FirebirdDatabase.h"
#include "TQxArresto.h"
#include "TQxErroreSql.h"
#include "TQxSQLConnection.h"

#include <QSqlError>

#include <stdexcept>

namespace TDokSql {

// The driver leaves the error empty for some failures (a closed connection):
// the operator still has to learn that the statement did not run.
void Errore(const QSqlQuery &query, const QSqlDatabase &Db)
{
    QString testo = TQxSQLConnection::TestoErrore(query.lastError());
    if (testo.isEmpty())
        testo = Db.isOpen() ? QStringLiteral("Errore del database nell'esecuzione dell'istruzione SQL.")
                            : QStringLiteral("Connessione al database non aperta.");
    throw std::runtime_error(testo.toUtf8().toStdString());
}

QSqlQuery Prepara(const QSqlDatabase &Db, const QString &Sql)
{
    QSqlQuery query(Db);
    query.setForwardOnly(true);
    if (!query.prepare(Sql))
        Errore(query, Db);
    return query;
}

void Esegui(QSqlQuery &Query, const QSqlDatabase &Db, const Valori &Parametri)
{
    for (const auto &[nome, valore] : Parametri)
        Query.bindValue(nome, valore);
    if (!Query.exec())
        Errore(Query, Db);
}

QSqlQuery Esegui(const QSqlDatabase &Db, const QString &Sql, const Valori &Parametri)
{
    QSqlQuery query = Prepara(Db, Sql);
    Esegui(query, Db, Parametri);
    return query;
}

void Scrivi(QSqlQuery &Query, const QSqlDatabase &Db, const Valori &Parametri, const QString &SeBloccato)
{
    for (const auto &[nome, valore] : Parametri)
        Query.bindValue(nome, valore);
    bool scritto = false;
    bool scaduta = false;
    {
        const schooldb::BoundedLockWait attesa(
            Db, [] { return TQxArresto::Richiesto() || TQxArresto::LavoroInterrotto(); });
        scritto = Query.exec();
        scaduta = attesa.timedOut();
    }
    if (scritto) {
        // The time ran out just as the row came free: the engine keeps the
        // cancel for the next call of the connection, which must not be the
        // caller's next write.
        if (scaduta)
            QSqlQuery(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), Db);
        return;
    }
    if (scaduta)
        throw std::runtime_error(SeBloccato.toStdString());
    // The statement cancelled because the program or the work is being stopped.
    TQxArresto::Controlla();
    Errore(Query, Db);
}

QSqlQuery Scrivi(const QSqlDatabase &Db, const QString &Sql, const Valori &Parametri, const QString &SeBloccato)
{
    QSqlQuery query = Prepara(Db, Sql);
    Scrivi(query, Db, Parametri, SeBloccato);
    return query;
}

QVariant TestoNonNullo(const QString &Testo)
{
    // A null QString is bound as SQL null; an empty one built from a literal is not.
    return Testo.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(Testo);
}

Transazione::Transazione(QSqlDatabase Db, const QString &SeNonInizia) : m_db(std::move(Db))
{
    if (!m_db.transaction())
        throw std::runtime_error(TQxErroreSql::Testo(SeNonInizia, m_db.lastError()).toUtf8().toStdString());
    m_aperta = true;
}

Transazione::~Transazione()
{
    if (m_aperta)
        m_db.rollback();
}

void Transazione::Conferma(const QString &SeNonConferma)
{
    m_aperta = false;
    if (!m_db.commit()) {
        const QString errore = TQxErroreSql::Testo(SeNonConferma, m_db.lastError());
        m_db.rollback();
        throw std::runtime_error(errore.toUtf8().toStdString());
    }
}

} // namespace TDokSql
