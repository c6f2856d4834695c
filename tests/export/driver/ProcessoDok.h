#pragma once

// Dok run as a script runs it, for the batch tests.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Esito
{
    int codice = -1;
    QString out;
    QString err;
};

// Runs Dok with the options; Tmp is its temporary folder, MainDir the suite's
// main directory, Cartella (may be empty) its working folder.
inline Esito eseguiDok(const QStringList &opzioni, const QString &Tmp, const QString &MainDir,
                       const QString &Cartella = QString())
{
    QProcess p;
    if (!Cartella.isEmpty())
        p.setWorkingDirectory(Cartella);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), Tmp);
    env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), MainDir);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/Dok"), opzioni);
    if (!p.waitForFinished(240000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}
