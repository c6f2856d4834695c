#include "TWSDokDownload.h"

#include "DokRighe.h"
#include "TDokRIOAccessoSidi.h"
#include "TDokRIODownloadArchiviScuola.h"
#include "TNefDati.h"
#include "TNefErrore.h"
#include "TNefLog.h"
#include "TWSDokEsegui.h"

namespace {

void scrivi(const TWSDokDownload::Contesto &ctx, const QString &riga)
{
    if (ctx.LogDownload)
        ctx.LogDownload->ScriviLog(riga);
}

int archivioScuola(const TWSDokDownload::Contesto &ctx, QByteArrayList &Output, QByteArrayList &Errori)
{
    scrivi(ctx, QStringLiteral("Oper : OP_ESTRAI_ARCHIVIO_SCUOLA "));
    TDokRIODownloadArchiviScuola client(ctx.LogPrincipale, ctx.LogDownload);
    client.setUtente(ctx.Utente);
    client.setPassword(ctx.Password);
    const sidi::Value risposta = client.estraiSidiArchiviScuola(ctx.CodMecc, ctx.AnnoScol, Output);
    scrivi(ctx, QStringLiteral("  -- estraiSidiArchiviScuola -- OK"));
    scrivi(ctx, QStringLiteral("  --  DownloadArchivioScuola -- OK"));
    const int esito = DokRighe::Campo(risposta, u"esito").toInt();
    if (esito == 0) {
        dataset::Table messaggi = TNefDati::CreateMessaggi();
        TWSDokEsegui::AggiungiMessaggi(risposta, messaggi);
        Errori = {messaggi.toPacket()};
    }
    return esito;
}

int anagrafeAlunni(const TWSDokDownload::Contesto &ctx, QByteArrayList &Output, QByteArrayList &Errori)
{
    scrivi(ctx, QStringLiteral("Oper : OP_ESTRAI_ANAGRAFE_ALUNNI "));
    TDokRIOAccessoSidi client(ctx.LogPrincipale, ctx.LogDownload);
    client.setUtente(ctx.Utente);
    client.setPassword(ctx.Password);
    const sidi::Value result = client.estraiSidiAnagrafeAlunni(ctx.CodMecc, ctx.AnnoScol, Output);
    scrivi(ctx, QStringLiteral("  --  DownloadAnagrafeAlunni --OK"));
    const sidi::Value &errori = DokRighe::Campo(result, u"errors");
    if (errori.size() == 0)
        return 1;
    // Only the text: SIDI gives no area or code here.
    dataset::Table messaggi = TNefDati::CreateMessaggi();
    const int descr = messaggi.fieldIndex(QStringLiteral("descr"));
    for (const sidi::Value &testo : errori.items()) {
        messaggi.appendRecord();
        messaggi.setValue(descr, testo.toString());
        messaggi.post();
    }
    Errori = {messaggi.toPacket()};
    return 0;
}

} // namespace

const QList<TWSDokDownload::Operazione> &TWSDokDownload::Operazioni()
{
    // Codes without a routine are known but not run by this version.
    static const QList<Operazione> tabella = {
        {100, "OP_ESTRAI_ARCHIVIO_SCUOLA", archivioScuola},
        {101, "OP_ESTRAI_ANAGRAFE_ALUNNI", anagrafeAlunni},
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
