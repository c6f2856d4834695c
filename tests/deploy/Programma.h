#pragma once

// Runs the programs of the build as a script would: a real process, its exit
// code, stdout and stderr.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

struct Esito
{
    int codice = -1; // -1: did not end by itself
    QString out;
    QString err;
};

inline QString programma(const QString &nome)
{
    return qEnvironmentVariable("SIDILINK_BIN_DIR") + QLatin1Char('/') + nome;
}

inline Esito attendi(QProcess &p, int ms = 120000)
{
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Starts a program of the build with TMPDIR (its working files) and the suite's
// main directory under `cartella`.
inline void avvia(QProcess &p, const QString &nome, const QStringList &argomenti, const QString &cartella,
                  const std::function<void()> &nelFiglio = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), cartella + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("SIDILINK_MAIN_DIR"), cartella + QStringLiteral("/main"));
    p.setProcessEnvironment(env);
    if (nelFiglio)
        p.setChildProcessModifier(nelFiglio);
    p.start(programma(nome), argomenti);
}

inline Esito esegui(const QString &nome, const QStringList &argomenti, const QString &cartella,
                    const std::function<void()> &nelFiglio = {})
{
    QProcess p;
    avvia(p, nome, argomenti, cartella, nelFiglio);
    return attendi(p);
}

// Writes a small file the test hands to a program (a password, a fixture).
inline bool scriviFile(const QString &path, const QByteArray &testo)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(testo) == testo.size();
}
