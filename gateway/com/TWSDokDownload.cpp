/*
 * Runs the downloads of the Download call. A static table maps codes 100 and 101 to routines, and
 * the constructor picks the routine for the code. The setters fill the shared Contesto with
 * credentials, school code and year, and Download hands that context to the routine. Each routine
 * creates its own SIDI client, logs its steps to the download log, and returns SIDI's outcome; on
 * failure it also puts one message-list packet in Errori.
 */
#include "TWSDokDownload.h"

#include "DokRighe.h"
#include "TDokRIOAccessoSidi.h"
#include "TDokRIODownloadArchiviScuola.h"
#include "TNefDati.h"
#include "TNefErrore.h"
#include "TNefLog.h"
#include "TWSDokEsegui.h"

#include <memory>

namespace {

// Without a download log the line is dropped.
void scrivi(const TWSDokDownload::Contesto &ctx, const QString &riga)
{
    if (ctx.LogDownload)
        ctx.LogDownload->ScriviLog(riga);
}

// A client of type Client for this download only, with the caller's credentials.
template <typename Client>
std::unique_ptr<Client> cliente(const TWSDokDownload::Contesto &ctx)
{
    return TDokWSRIO::Nuovo<Client>(ctx.Utente, ctx.Password, ctx.LogPrincipale, ctx.LogDownload);
}

// Only outcome 0 fills Errori, with SIDI's error and message lists in one packet. Outcome 1, or
// any other value, returns with Errori untouched.
int archivioScuola(const TWSDokDownload::Contesto &ctx, QByteArrayList &Output, QByteArrayList &Errori)
{
    scrivi(ctx, QStringLiteral("Oper : OP_ESTRAI_ARCHIVIO_SCUOLA "));
    const sidi::Value risposta = cliente<TDokRIODownloadArchiviScuola>(ctx)->estraiSidiArchiviScuola(
        ctx.CodMecc, ctx.AnnoScol, Output);
    scrivi(ctx, QStringLiteral("  -- estraiSidiArchiviScuola -- OK"));
    scrivi(ctx, QStringLiteral("  --  DownloadArchivioScuola -- OK"));
    bool ok = false;
    const int esito = DokRighe::Campo(risposta, u"esito").toInt(&ok);
    if (!ok)
        throw TNefErrore(QStringLiteral("Risposta di SIDI senza esito valido"));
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
    const sidi::Value result =
        cliente<TDokRIOAccessoSidi>(ctx)->estraiSidiAnagrafeAlunni(ctx.CodMecc, ctx.AnnoScol, Output);
    scrivi(ctx, QStringLiteral("  --  DownloadAnagrafeAlunni --OK"));
    const sidi::Value &errori = DokRighe::Campo(result, u"errors");
    // No errors means success, and 1 is returned with Output as SIDI filled it. Otherwise 0 is
    // returned, with one message row per error text and the other message fields left unset.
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
    static const QList<Operazione> tabella = {
        {100, "OP_ESTRAI_ARCHIVIO_SCUOLA", archivioScuola},
        {101, "OP_ESTRAI_ANAGRAFE_ALUNNI", anagrafeAlunni},
    };
    return tabella;
}

// m_op points into the static table, so it stays valid for the whole run. The context starts
// empty, so credentials, school code and year must be set before Download.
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
    return m_op->Esegui(m_ctx, Output, Errori);
}
