#pragma once

// What the export benchmarks share: running Dok as a child process with its
// peak memory, the floor of fetching a flow's query rows, and the output line.

#include "TDokSql.h"
#include "TDokUtil.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QVariantMap>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

struct Misura
{
    double secondi = 0;
    long piccoKb = 0;
    int uscita = -1;
};

// Runs the program and waits for it, with its peak resident memory; Ambiente
// holds more NAME=VALUE settings for it.
inline Misura esegui(const QString &programma, const QStringList &argomenti, const QString &tmp,
                     const QStringList &Ambiente = {})
{
    std::vector<QByteArray> a{QFile::encodeName(programma)};
    for (const QString &s : argomenti)
        a.push_back(QFile::encodeName(s));
    std::vector<char *> argv;
    for (QByteArray &s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray tmpdir = QFile::encodeName(tmp);
    std::vector<QByteArray> ambiente;
    for (const QString &s : Ambiente)
        ambiente.push_back(s.toLocal8Bit());

    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmpdir.constData(), 1);
        for (QByteArray &s : ambiente)
            putenv(s.data());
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

// Prepares Sql as the flows do (the class filter of kind 2), binds the named
// values the text uses, and reads every column of every row.
inline void Preleva(const QSqlDatabase &db, const QString &sql, const QVariantMap &valori, const QString &classi = {},
                    int tipo = 0)
{
    QSqlQuery q;
    TDokUtil::PreparaQuery(q, db, sql, classi, tipo);
    const QString testo = q.lastQuery();
    for (auto v = valori.cbegin(); v != valori.cend(); ++v)
        if (testo.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(v.key()))))
            q.bindValue(QLatin1Char(':') + v.key(), v.value());
    if (!q.exec())
        TDokSql::Errore(q, db);
    const int colonne = q.record().count();
    while (q.next())
        for (int i = 0; i < colonne; ++i)
            (void)q.value(i);
}

// Fetches every row and every column of the given flow queries, with the site,
// the code and the year bound where a query names them; the seconds it took.
inline double LeggiTutto(const QSqlDatabase &db, const QStringList &sqls, int idSede, const QString &codMecc,
                         const QString &anno)
{
    QElapsedTimer t;
    t.start();
    for (const QString &sql : sqls)
        Preleva(db, sql,
                {{QStringLiteral("ID_SCUOLA"), idSede},
                 {QStringLiteral("COD_MECC"), codMecc},
                 {QStringLiteral("MECC_COD"), codMecc},
                 {QStringLiteral("sAnsAnnoDesc"), anno}});
    return double(t.nsecsElapsed()) / 1e9;
}

inline void riga(const char *nome, int alunni, double valore, const char *unita)
{
    std::printf("%-28s pupils=%-6d %.3f %s\n", nome, alunni, valore, unita);
    std::fflush(stdout);
}

// A line that other scripts read: name, pupils=N and "value unit", separated by tabs.
inline void rigaTab(const char *nome, int alunni, double valore, const char *unita)
{
    std::printf("%s\tpupils=%d\t%.3f %s\n", nome, alunni, valore, unita);
    std::fflush(stdout);
}

// The best of Volte timed runs of F, after one that warms the caches.
template <typename F> double migliore(int Volte, F &&f)
{
    f();
    double meglio = 0;
    for (int i = 0; i < Volte; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (i == 0 || s < meglio)
            meglio = s;
    }
    return meglio;
}
