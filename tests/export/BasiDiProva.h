#pragma once

// The fixture databases of the export tests: tests/fixtures/export/<case>/fixture.sql
// on the schema, made in a test's own folder.

#include "FileDiProva.h"
#include "SchoolDatabase.h"
#include "SqlScript.h"

#include <QDir>
#include <QSqlDatabase>
#include <QStringList>

inline QString cartellaCasi()
{
    return qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/export/");
}

// A new database file Path with the case's fixture and then Altro (SQL statements).
inline void creaDatabaseDiProva(const QString &Path, const QString &Caso, const QString &Altro = QString())
{
    const QString script = QString::fromUtf8(leggi(cartellaCasi() + Caso + QStringLiteral("/fixture.sql")));
    schooldb::createSchoolDatabase(Path, schooldb::kDefaultUser, QString(), [&](QSqlDatabase &db) {
        schooldb::runSqlScript(db, script);
        if (!Altro.isEmpty())
            schooldb::runSqlScript(db, Altro);
    });
}

// The open fixture databases of one test, closed when it ends.
class BasiDiProva
{
public:
    explicit BasiDiProva(const QString &Cartella) : m_cartella(Cartella) {}
    ~BasiDiProva()
    {
        for (const QString &nome : std::as_const(m_connessioni)) {
            QSqlDatabase::database(nome).close();
            QSqlDatabase::removeDatabase(nome);
        }
    }
    BasiDiProva(const BasiDiProva &) = delete;
    BasiDiProva &operator=(const BasiDiProva &) = delete;

    // A new database of the case, with Altro run after the fixture.
    QSqlDatabase Nuova(const QString &Caso, const QString &Altro = QString())
    {
        const QString nome = Caso + QString::number(m_connessioni.size());
        const QString path = QDir(m_cartella).filePath(nome + QStringLiteral(".fdb"));
        creaDatabaseDiProva(path, Caso, Altro);
        m_connessioni.append(nome);
        if (Altro.isEmpty() && !m_condivise.contains(Caso)) {
            m_condivise.append(Caso);
            m_nomiCondivisi.append(nome);
        }
        return schooldb::openSchoolDatabase(nome, path);
    }
    // The case's fixture alone, made once and shared by the test's functions
    // that only read it.
    QSqlDatabase Condivisa(const QString &Caso)
    {
        const qsizetype i = m_condivise.indexOf(Caso);
        return i < 0 ? Nuova(Caso) : QSqlDatabase::database(m_nomiCondivisi.at(i));
    }

private:
    QString m_cartella;
    QStringList m_connessioni;
    QStringList m_condivise, m_nomiCondivisi;
};
