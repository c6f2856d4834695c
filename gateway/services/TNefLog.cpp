/*
 * Buffers timestamped UTF-8 lines in m_righe and appends them through sidi::FileDiLog every
 * FLogBuffLen lines and on Close(). ScriviStart() must come first: until it opens the file in the
 * private temporary folder, every ScriviLog() is dropped. Close() flushes the buffer and
 * deactivates the log; it is also run by the destructor and by the next ScriviStart(). The dataset
 * writers turn each record of a dataset::Table into indented name="value" lines.
 */
#include "TNefLog.h"

#include "TNefConfig.h"

#include <CartellaPrivata.h>
#include <Record.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <exception>

TNefLog::TNefLog() = default;

TNefLog::~TNefLog()
{
    Close();
}

QString TNefLog::GetTempPath()
{
    // Logs and dumps hold pupils' data: a folder no other user can read or
    // plant files in.
    return sidi::CartellaTemporaneaPrivata();
}

void TNefLog::ScriviStart(const QString &UnNomeFile)
{
    Close();
    // A log that has nowhere private to go stays silent for this call.
    try {
        FDir = GetTempPath();
    } catch (const std::exception &) {
        return;
    }
    FNomeFile = FDir + UnNomeFile;
    LogWrites = 0;
    const QFileInfo info(FNomeFile);
    // A log that cannot be opened (a link, another user's file) stays silent
    // for this call.
    if (!FLogFile.Apri(FNomeFile, !info.exists() || info.size() >= kMaxDimensione))
        return;
    m_active = true;
    // Read after the file is open, so the start lines already follow the configured buffer length.
    FLogBuffLen = TNefConfig::Config().LogBufferLen();
    ScriviLog(QString());
    ScriviLog(QStringLiteral("------------------ START APPLICATION ------------------"));
    ScriviLog(QString());
}

void TNefLog::ScriviEnd()
{
    ScriviLog(QStringLiteral("------------------ END APPLICATION ------------------"));
    ScriviLog(QString());
}

void TNefLog::ScriviLog(const QString &Msg)
{
    if (!m_active)
        return;
    if (LogWrites < FLogBuffLen) {
        ++LogWrites;
    } else {
        Scarica();
        LogWrites = 0;
    }
    const qint64 secondo = QDateTime::currentSecsSinceEpoch();
    // m_secondo starts at -1, so the first line always builds the prefix.
    if (secondo != m_secondo) {
        m_secondo = secondo;
        m_prefisso = QDateTime::fromSecsSinceEpoch(secondo).toString(QStringLiteral("dd-MM-yyyy hh.mm.ss"))
                     + QStringLiteral(": ");
    }
    m_righe += (m_prefisso + Msg + QLatin1Char('\n')).toUtf8();
}

void TNefLog::ScriviRiga(const dataset::Table &cds, int recNo)
{
    // Records are numbered from 1, as the loop in ScriviRighe and the recNo() > 0 checks show.
    const dataset::Record r = cds.recordAt(recNo);
    ScriviLogFmt(QStringLiteral("---- Riga %1"), recNo);
    for (int i = 0; i < cds.fieldCount(); ++i)
        ScriviLogFmt(QStringLiteral("------ %1 =\"%2\""), cds.field(i).name, r.asString(i));
    ScriviLog(QString());
}

void TNefLog::ScriviRighe(const dataset::Table &cds)
{
    for (int n = 1; n <= cds.recordCount(); ++n)
        ScriviRiga(cds, n);
}

void TNefLog::ScriviInput(const QString &Utente, int Op, const dataset::Table &cds)
{
    try {
        ScriviLog(QStringLiteral("Utente = %1; Codice Operazione= %2").arg(Utente, QString::number(Op)));
        // Only the current record is written; a recNo of 0 or less leaves just the user line.
        if (cds.recNo() > 0)
            ScriviRiga(cds, cds.recNo());
    } catch (...) {
    }
}

void TNefLog::ScriviOutput(int Res, const dataset::Table &cds)
{
    try {
        ScriviLogFmt(QStringLiteral("--  Risultato = %1"), Res);
        ScriviRighe(cds);
    } catch (...) {
    }
}

void TNefLog::ScriviOutputVar(int Res, const QByteArrayList &Output)
{
    try {
        // One entry per packet, each decoded into a table. A packet that fails to decode ends the
        // loop, and the packets after it are not logged.
        for (int i = 0; i < Output.size(); ++i) {
            ScriviLogFmt(QStringLiteral("Output: %1"), i);
            ScriviOutput(Res, dataset::Table::fromPacket(Output[i]));
        }
    } catch (...) {
    }
}

void TNefLog::ScriviMessaggi(const dataset::Table &cds)
{
    try {
        if (cds.recNo() <= 0)
            return;
        ScriviLog(QStringLiteral("-- Messaggi"));
        ScriviRighe(cds);
    } catch (...) {
    }
}

void TNefLog::Scarica()
{
    // A log that cannot be written never fails a call.
    FLogFile.Aggiungi(m_righe);
    m_righe.clear();
}

void TNefLog::Close()
{
    // The buffer is flushed only while a file is open. Afterwards m_active is false, so ScriviLog
    // drops lines until the next ScriviStart.
    if (FLogFile.Aperto())
        Scarica();
    FLogFile.Chiudi();
    m_righe.clear();
    m_active = false;
}
