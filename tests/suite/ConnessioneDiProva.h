#pragma once

// The suite's connection to a test database with its login answered in advance:
// the embedded engine, user SYSDBA, no password, the version Dok asks for.

#include "TQxScriptedInteraction.h"
#include "TQxSQLConnection.h"

#include <memory>

inline std::unique_ptr<TQxSQLConnection> ConnessioneDiProva(TQxScriptedInteraction &io, const QString &db)
{
    auto c = std::make_unique<TQxSQLConnection>();
    c->DatabaseVersion = QStringLiteral("6.95.13");
    c->Database = db;
    c->UserName = QStringLiteral("SYSDBA");
    io.Answer(QStringLiteral("login"), QVariantMap{{QStringLiteral("Database"), db},
                                                   {QStringLiteral("UserName"), QStringLiteral("SYSDBA")},
                                                   {QStringLiteral("Password"), QString()}});
    return c;
}
