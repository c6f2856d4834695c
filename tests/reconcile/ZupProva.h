#pragma once

// What the reconciliation tests share: the fixture registry of
// tests/fixtures/reconcile, the simulator serving its certified pupils over
// HTTPS, and the class registry holding the built plugin.
#include "SchoolDatabase.h"
#include "SidiSimulator.h"
#include "SqlScript.h"
#include "TObjRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zupprova {

inline QString fixture(const QString &name)
{
    return qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/reconcile/") + name;
}

inline QByteArray leggi(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return f.readAll();
}

// A school database holding the schema and the fixture registry.
inline void creaDatabase(const QString &path)
{
    schooldb::createSchoolDatabase(path, QString::fromLatin1(schooldb::kDefaultUser), QString(), [](QSqlDatabase &db) {
        schooldb::runSqlScript(db, QString::fromUtf8(leggi(fixture(QStringLiteral("fixture.sql")))));
    });
}

struct Ambiente
{
    QTemporaryDir dir;
    QString registry;
    QString config;
    std::unique_ptr<sidisim::SidiSimulator> sim;

    void avvia(const QString &simFixture = fixture(QStringLiteral("sidisim.json")))
    {
        registry = dir.filePath(QStringLiteral("classes.ini"));
        TObjRegistry(registry).Register(QStringLiteral(DOKESTRAIALU_PLUGIN));
        sim = std::make_unique<sidisim::SidiSimulator>(sidisim::SimFixture::fromFile(simFixture));
        sidisim::SidiSimulator::Options options;
        options.https = true;
        options.certDir = dir.filePath(QStringLiteral("cert"));
        sim->start(options);
        config = dir.filePath(QStringLiteral("sidi.ini"));
        sim->writeConfig(config);
        // The response dump goes to ../usr/Tevo/SogeiCert/ from the working folder.
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir::setCurrent(dir.filePath(QStringLiteral("bin")));
    }
};

inline QVariantMap credenziali(const QString &password = QStringLiteral("Pw.2016"))
{
    return {{QStringLiteral("Utente"), QStringLiteral("segreteria")}, {QStringLiteral("Password"), password}};
}

inline QVariant valore(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace zupprova
