#pragma once

// Dok --batch as a script runs it: a real process, its exit code, stdout and stderr.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct EsitoDok
{
    int codice = -1; // -1: killed, crashed or still running after four minutes
    QString out;
    QString err;
};

// Runs Dok with Opzioni; Tmp is its temporary folder (so that its working
// files can be checked), MainDir the suite's main folder, CartellaLavoro its
// working folder when given.
// Ambiente adds its variables to the process's.
inline EsitoDok dokInBatch(const QStringList &Opzioni, const QString &Tmp, const QString &MainDir,
                           const QString &CartellaLavoro = QString(),
                           const QProcessEnvironment &Ambiente = QProcessEnvironment())
{
    QProcess p;
    if (!CartellaLavoro.isEmpty())
        p.setWorkingDirectory(CartellaLavoro);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), Tmp);
    env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), MainDir);
    env.insert(Ambiente);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/Dok"), Opzioni);
    if (!p.waitForFinished(240000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}
