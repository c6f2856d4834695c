/*
 * Creates the year-end fixture database at path by making a school database for the default user
 * and running on it the fixture script read from the source tree that SIDILINK_SOURCE_DIR names.
 */
#pragma once

// The year-end fixture database of the export tests.

#include "FileDiProva.h"
#include "SchoolDatabase.h"
#include "SqlScript.h"

#include <QString>

inline void creaDatabaseScrutini(const QString &path)
{
    const QString script = QString::fromUtf8(
        leggi(qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/export/scrutini/fixture.sql")));
    schooldb::createSchoolDatabase(path, schooldb::kDefaultUser, QString(),
                                   [&](QSqlDatabase &db) { schooldb::runSqlScript(db, script); });
}
