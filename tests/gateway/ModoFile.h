#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// A file's permission bits as the system keeps them; -1 when it is missing.
inline int modoFile(const QString &percorso)
{
    struct stat st{};
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
