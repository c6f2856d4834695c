#pragma once

#include <Table.h>

#include <CartellaPrivata.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// One call's log file in the temporary folder (YbAppDokSrv.log, YbAppDownload.log):
// timestamped lines "dd-mm-yyyy hh.mm.ss: text", flushed every FLogBuffLen
// lines; a file that reached 1 000 000 bytes starts anew. The file is readable
// by its owner only. Writing the dataset blocks never fails a call.
class TNefLog
{
public:
    static constexpr qint64 kMaxDimensione = 1000000;

    TNefLog();
    ~TNefLog();
    TNefLog(const TNefLog &) = delete;
    TNefLog &operator=(const TNefLog &) = delete;

    void ScriviStart(const QString &UnNomeFile);
    void ScriviEnd();
    void ScriviLog(const QString &Msg);
    template <typename... Args>
    void ScriviLogFmt(const QString &format, const Args &...args)
    {
        ScriviLog(format.arg(args...));
    }
    void ScriviInput(const QString &Utente, int Op, const dataset::Table &cds);
    void ScriviOutput(int Res, const dataset::Table &cds);
    void ScriviOutputVar(int Res, const QByteArrayList &Output);
    void ScriviMessaggi(const dataset::Table &cds);
    void Close();

    bool Active() const { return m_active; }
    QString NomeFile() const { return FNomeFile; }

    // The user's private folder inside the system temporary folder, ending
    // with a separator; throws std::runtime_error when none can be made.
    static QString GetTempPath();

private:
    void ScriviRiga(const dataset::Table &cds, int recNo);
    void ScriviRighe(const dataset::Table &cds);

    // The lines not yet written to the file.
    void Scarica();

    int FLogBuffLen = 10;
    sidi::FileDiLog FLogFile;
    QByteArray m_righe;
    QString FNomeFile;
    QString FDir;
    int LogWrites = 0;
    bool m_active = false;
    // The timestamp of the second being written: a download logs tens of
    // thousands of lines, and formatting the local time is most of a line's cost.
    qint64 m_secondo = -1;
    QString m_prefisso;
};
