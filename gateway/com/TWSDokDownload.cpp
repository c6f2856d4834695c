#include "TWSDokDownload.h"

#include "TNefErrore.h"

const QList<TWSDokDownload::Operazione> &TWSDokDownload::Operazioni()
{
    // Codes without a routine are known but not run by this version.
    static const QList<Operazione> tabella = {
        {100, "OP_ESTRAI_ARCHIVIO_SCUOLA", {}},
        {101, "OP_ESTRAI_ANAGRAFE_ALUNNI", {}},
    };
    return tabella;
}

TWSDokDownload::TWSDokDownload(int Oper, TNefLog *logPrincipale, TNefLog *logDownload) : m_op(nullptr)
{
    for (const Operazione &op : Operazioni()) {
        if (op.Codice == Oper)
            m_op = &op;
    }
    if (!m_op)
        throw TNefErrore(QStringLiteral("Operazione sconusciuta"));
    m_ctx.LogPrincipale = logPrincipale;
    m_ctx.LogDownload = logDownload;
}

int TWSDokDownload::Download(QByteArrayList &Output, QByteArrayList &Errori)
{
    if (!m_op->Esegui) {
        throw TNefErrore(QStringLiteral("Operazione %1 (%2) non disponibile in questa versione di YbAppDokSrv")
                             .arg(m_op->Codice)
                             .arg(QString::fromLatin1(m_op->Costante)));
    }
    return m_op->Esegui(m_ctx, Output, Errori);
}
