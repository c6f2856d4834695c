#pragma once

// Where the programs keep their working files, dumps and logs: the user's
// private folder inside the temporary folder a test gives them (TMPDIR).
#include <QString>

#include <unistd.h>

inline QString cartellaPrivataDiProva(const QString &Tmp)
{
    return Tmp + QStringLiteral("/sidilink-%1").arg(::getuid());
}
