#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// One statement of a program on the school database: prepared, its values
// bound by name, executed. Database errors throw std::runtime_error with the
// driver's text (or "Connessione al database interrotta." when the engine shut
// the connection down), so that no caller can forget to look at the result.
namespace TDokSql {

using Valori = QList<QPair<QString, QVariant>>;

QSqlQuery Esegui(const QSqlDatabase &Db, const QString &Sql, const Valori &Parametri = {});

// A statement prepared once and run once per row with that row's values: the
// database parses the text once for a whole loop.
QSqlQuery Prepara(const QSqlDatabase &Db, const QString &Sql);
void Esegui(QSqlQuery &Query, const QSqlDatabase &Db, const Valori &Parametri);

// A write of a row or item that another user may be changing at the same
// moment: the wait for its lock is bounded (AttesaBlocco of database.ini), then
// the write fails with SeBloccato, the Italian text that says what could not be
// written. A stop of the program or of the work ends the wait as that stop.
QSqlQuery Scrivi(const QSqlDatabase &Db, const QString &Sql, const Valori &Parametri, const QString &SeBloccato);
void Scrivi(QSqlQuery &Query, const QSqlDatabase &Db, const Valori &Parametri, const QString &SeBloccato);

// Throws the error of a statement that failed (to prepare, execute or read), with
// the driver's text or, when the driver gives none, a text that still says why.
[[noreturn]] void Errore(const QSqlQuery &Query, const QSqlDatabase &Db);

// A text value that the database stores as an empty text rather than as null.
QVariant TestoNonNullo(const QString &Testo);

// A transaction of the connection that rolls back unless confirmed: an error or
// a stop anywhere leaves the tables as they were. When it cannot begin or be
// confirmed it throws std::runtime_error: the Italian text given, then the
// driver's as detail.
class Transazione
{
public:
    Transazione(QSqlDatabase Db, const QString &SeNonInizia);
    ~Transazione();
    void Conferma(const QString &SeNonConferma);

    Transazione(const Transazione &) = delete;
    Transazione &operator=(const Transazione &) = delete;

private:
    QSqlDatabase m_db;
    bool m_aperta = false;
};

} // namespace TDokSql
