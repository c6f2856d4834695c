#pragma once

// What the benchmarks share: running a program as a script would and measuring
// its wall time and peak resident memory.
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct Misura
{
    double secondi = 0;
    long piccoKb = 0;
    int uscita = -1;
};

// Runs the program and waits for it, with its peak resident memory.
inline Misura esegui(const QString &programma, const QStringList &argomenti, const QString &tmp)
{
    std::vector<QByteArray> a{QFile::encodeName(programma)};
    for (const QString &s : argomenti)
        a.push_back(QFile::encodeName(s));
    std::vector<char *> argv;
    for (QByteArray &s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray tmpdir = QFile::encodeName(tmp);

    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmpdir.constData(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int stato = 0;
    rusage uso{};
    wait4(pid, &stato, 0, &uso);
    Misura m;
    m.secondi = double(t.nsecsElapsed()) / 1e9;
    m.piccoKb = uso.ru_maxrss;
    m.uscita = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
    return m;
}
