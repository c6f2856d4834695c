#pragma once

#include <QString>

// Folders that only the user can open, for working files that hold pupils'
// data, SOAP dumps and logs. The system temporary folder is shared by every
// local user: whoever creates a name there first owns it, so nothing of ours
// goes there directly.
namespace sidi {

// The user's private folder inside QDir::tempPath(), with a trailing
// separator: "sidilink-<uid>", made 0700. When that name is taken (a link, a
// file, another user's folder) a fresh "sidilink-<uid>-XXXXXX" is made for
// this process instead, and removed when the process ends if it is then
// empty. Throws std::runtime_error (Italian text) when no
// private folder can be made.
QString CartellaTemporaneaPrivata();

// Makes Cartella a folder of the user's own with mode 0700: a link, a file or
// another user's folder under that name is removed first and the folder made
// anew; its parent folders are made when missing. False, with the reason in
// Errore, when that cannot be done.
bool PreparaCartellaPrivata(const QString &Cartella, QString *Errore = nullptr);

// Makes Cartella and every missing folder above it, each new one 0700 whatever
// the umask; folders that exist are used as they are. False, with the reason
// in Errore, when that cannot be done.
bool CreaCartella(const QString &Cartella, QString *Errore = nullptr);

// Renames the folder Nuova, made whole beside it, to Destinazione; false when
// Destinazione exists meanwhile (it is never replaced) or the rename fails.
bool SpostaCartellaNuova(const QString &Nuova, const QString &Destinazione);

// A folder the program keeps as its own (its dumps, its caches): made as
// CreaCartella does when missing, else used only when it is a folder (not a
// link) of the user that no one else can write in. False, with the Italian
// message in Errore, otherwise; nothing is written there then.
bool CartellaPropria(const QString &Cartella, QString *Errore = nullptr);

// The file the program has open (its database) is never a target of
// ScriviFilePrivato: its device and inode are kept, so any name of it counts.
void ProteggiFile(const QString &File);

// Why File may not be a target: it exists and is not a regular file (a
// folder, a device, a FIFO, a socket), it is a symbolic link, or it is a file
// kept by ProteggiFile. The Italian message names the path; empty when the
// file may be written.
QString DestinazioneRifiutata(const QString &File);

// The one way the programs write a file. Dati go to a new file in File's own
// folder (made exclusively, 0600 whatever the umask, a name no one can guess);
// every write and the close are checked, the data synced, then the new file is
// renamed over File. On any failure the new file goes and File stays as it
// was. False, with the Italian message in Errore ("Impossibile scrivere il
// file <path>: <reason>", or the refusal of DestinazioneRifiutata).
bool ScriviFilePrivato(const QString &File, const QByteArray &Dati, QString *Errore = nullptr);

// ScriviFilePrivato that throws std::runtime_error with the message.
void ScriviFile(const QString &File, const QByteArray &Dati);

// A log the program adds lines to while it works (the gateway's call logs),
// so that what was flushed is there even if the program stops. The file is
// made by ScriviFilePrivato when missing or started anew, then opened for
// appending without following a link, and used only when it is a regular file
// of the user; it is 0600 whatever it was.
class FileDiLog
{
public:
    FileDiLog() = default;
    ~FileDiLog();
    FileDiLog(const FileDiLog &) = delete;
    FileDiLog &operator=(const FileDiLog &) = delete;

    // Opens File, emptied first when Ricomincia. False, with the Italian
    // message in Errore, when it cannot be used.
    bool Apri(const QString &File, bool Ricomincia, QString *Errore = nullptr);
    // Appends Dati whole; false, with the message in Errore, on a failed write.
    bool Aggiungi(const QByteArray &Dati, QString *Errore = nullptr);
    void Chiudi();
    bool Aperto() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QString m_file;
};

} // namespace sidi
