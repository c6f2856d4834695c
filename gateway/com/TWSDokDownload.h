#pragma once

#include <QByteArrayList>
#include <QList>
#include <QString>

#include <functional>

class TNefLog;

// The download of one Download call (school archives, pupil registry).
class TWSDokDownload
{
public:
    struct Contesto
    {
        QString Utente;
        QString Password;
        QString CodMecc;
        QString AnnoScol;
        TNefLog *LogPrincipale = nullptr;
        TNefLog *LogDownload = nullptr;
    };
    // One download: fills Output with its packets, or Errori with the message
    // list's packet (element 0) when the outcome is not 1; returns the outcome.
    using Routine = std::function<int(const Contesto &, QByteArrayList &Output, QByteArrayList &Errori)>;
    struct Operazione
    {
        int Codice;
        const char *Costante;
        Routine Esegui;
    };

    // Throws TNefErrore "Operazione sconusciuta" for a code outside the table.
    TWSDokDownload(int Oper, TNefLog *logPrincipale, TNefLog *logDownload);

    void setUtente(const QString &v) { m_ctx.Utente = v; }
    void setPassword(const QString &v) { m_ctx.Password = v; }
    void setCodMecc(const QString &v) { m_ctx.CodMecc = v; }
    void setAnnoScol(const QString &v) { m_ctx.AnnoScol = v; }

    int Download(QByteArrayList &Output, QByteArrayList &Errori);

    static const QList<Operazione> &Operazioni();

private:
    const Operazione *m_op;
    Contesto m_ctx;
};
