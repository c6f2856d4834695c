/*
 * The last step of an export: asks the operator for a folder, saves the working files there and
 * deletes them. Kind 2 copies one file whole. Other kinds write a ZIP named from the kind, the
 * site code and the stamp. A successful save is reported to the operator with the optional note
 * appended.
 */
#include "TDokArchivio.h"

#include "TDokUtil.h"
#include "TQxInteraction.h"
#include "TZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// The report shown after saving, with CR LF line breaks; the path and folder come in already
// formatted for display.
QString salvato(const QString &file, const QString &cartella)
{
    return QStringLiteral("Esportazione conclusa correttamente. \r\nIl file: ") + file + QStringLiteral("\r\n")
           + QStringLiteral("è stato salvato nella cartella: ") + cartella + QStringLiteral("\r\r\n")
           + QStringLiteral("ATTENZIONE!!!") + QStringLiteral("\r\n")
           + QStringLiteral("Si ricorda che al termine dell' invio del flusso su SIDI è necessario andare a "
                            "visualizzare il LOG per verificare la correttezza  dell'invio stesso.");
}

// The note follows the message after the same break only when it is not empty, so an empty note
// leaves the message unchanged.
QString conNota(const QString &Messaggio, const QString &Nota)
{
    return Nota.isEmpty() ? Messaggio : Messaggio + QStringLiteral("\r\r\n") + Nota;
}

} // namespace

QString TDokArchivio::TitoloCartella(const QString &Nome)
{
    return QStringLiteral("Scegliere la cartella in cui salvare ") + Nome;
}

// For example, kind 3 with CodMecc "X" and Timbro "T" gives "ESITI_FINALI_X_T.zip". Kind 2 and any
// unknown kind give an empty name.
QString TDokArchivio::NomeArchivio(int Tipo, const QString &CodMecc, const QString &Timbro)
{
    QString radice;
    switch (Tipo) {
    case 0:
        radice = QStringLiteral("NUOVOAVVIOSCUOLA_");
        break;
    case 1:
        radice = QStringLiteral("AVVIOSCUOLAINFANZIA_");
        break;
    case 3:
        radice = QStringLiteral("ESITI_FINALI_");
        break;
    default:
        return QString();
    }
    return radice + CodMecc + QLatin1Char('_') + Timbro + QStringLiteral(".zip");
}

QString TDokArchivio::CreaArchivio(TQxInteraction &Interazione, int Tipo, const QStringList &ElencoFile,
                                const QString &CodMecc, const QString &Timbro, const QString &Nota)
{
    // Only the first listed file is copied. Every listed file is still deleted below.
    if (Tipo == 2) {
        if (ElencoFile.isEmpty())
            throw std::runtime_error("Nessun file da salvare.");
        const QString origine = ElencoFile.first();
        const QString nome = QFileInfo(origine).fileName();
        const QString cartella = Interazione.BrowseFolder(TitoloCartella(nome), QString());
        QString destinazione;
        // A cancelled folder question leaves destinazione empty. The working files are deleted all
        // the same and the empty path is returned.
        if (!cartella.isEmpty()) {
            destinazione = QDir(cartella).filePath(nome);
            // Written anew in the chosen folder, never moved there: a file moved
            // from another filesystem would keep the mode it was copied with, and
            // one of the same name stays as it was until the new one is whole.
            QFile f(origine);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error(
                    QStringLiteral("Impossibile leggere il file %1: %2").arg(origine, f.errorString()).toStdString());
            TDokUtil::ScriviFile(destinazione, f.readAll());
            Interazione.ShowInformation(
                conNota(salvato(QDir::toNativeSeparators(destinazione), QDir::toNativeSeparators(cartella)), Nota));
        }
        // Reached only when nothing above threw, so a failed read or write keeps the working
        // files.
        CancellaFileTemporanei(ElencoFile);
        return destinazione;
    }

    const QString nome = NomeArchivio(Tipo, CodMecc, Timbro);
    const QString cartella = Interazione.BrowseFolder(TitoloCartella(nome), QString());
    QString archivio;
    if (!cartella.isEmpty()) {
        TZip zip;
        zip.FileName = QDir(cartella).filePath(nome);
        zip.Files = ElencoFile;
        zip.Add();
        // The message shows the bare archive name with the folder taken from the full path
        // zip.FileName.
        Interazione.ShowInformation(
            conNota(salvato(nome, QDir::toNativeSeparators(QFileInfo(zip.FileName).path())), Nota));
        archivio = zip.FileName;
    }
    CancellaFileTemporanei(ElencoFile);
    return archivio;
}

void TDokArchivio::CancellaFileTemporanei(const QStringList &ElencoFile)
{
    // QFile::remove returns false for a missing file; the result is ignored.
    for (const QString &f : ElencoFile)
        QFile::remove(f); // one already gone is fine
}
