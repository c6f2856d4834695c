#include "TQxParam.h"

#include "TQxMainDir.h"
#include <CartellaPrivata.h>

#include <QDir>
#include <QStandardPaths>

namespace {
QString &configuredMainDir()
{
    static QString folder;
    return folder;
}

QString withSeparator(QString folder)
{
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
} // namespace

QString TQxParam::GetMainDir()
{
    QString folder = configuredMainDir();
    if (folder.isEmpty())
        folder = qEnvironmentVariable("SIDILINK_MAIN_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/SidiLink");
    folder = withSeparator(folder);
    TQxMainDir::Prepara(folder);
    return folder;
}

void TQxParam::SetMainDir(const QString &folder)
{
    configuredMainDir() = folder;
}

QString TQxParam::TempDir()
{
    return sidi::CartellaTemporaneaPrivata();
}
