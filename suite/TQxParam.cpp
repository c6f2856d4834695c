#include "TQxParam.h"

#include "TQxMainDir.h"

#include <CartellaPrivata.h>
#include <CartelleXdg.h>
#include <FileFidati.h>

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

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

// The main directory gives the SIDI server, its certificate and the database:
// one another user could write would let that user choose them. A folder not
// made yet counts by the nearest one above it that exists.
void controlla(const QString &folder)
{
    QString motivo = sidi::MotivoNonFidatoFinoA(folder);
    const QString etc = QDir(folder).filePath(QStringLiteral("etc"));
    if (motivo.isEmpty() && QFileInfo::exists(etc))
        motivo = sidi::MotivoNonFidato(etc);
    if (!motivo.isEmpty())
        throw std::runtime_error(
            QStringLiteral("La cartella principale %1 non si usa perché altri utenti potrebbero averla scritta: %2. "
                           "Correggere proprietario e permessi o indicarne un'altra (--main-dir).")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), motivo)
                .toStdString());
}
} // namespace

QString TQxParam::GetMainDir()
{
    QString folder = configuredMainDir();
    if (folder.isEmpty())
        folder = qEnvironmentVariable("SIDILINK_MAIN_DIR");
    if (folder.isEmpty())
        folder = sidi::CartelleXdg::DatiUtente() + QStringLiteral("/SidiLink");
    folder = withSeparator(folder);
    TQxMainDir::Prepara(folder);
    controlla(folder);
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
