#include "TDokWS.h"

#include "TNefDati.h"
#include "TNefErrore.h"
#include "TNefLog.h"
#include "TWSDokDownload.h"
#include "TWSDokEsegui.h"

namespace {

// Both logs of a call: started at its beginning, their END banners written
// however the call ends.
struct LogChiamata
{
    TNefLog principale;
    TNefLog download;
    LogChiamata()
    {
        principale.ScriviStart(QStringLiteral("YbAppDokSrv.log"));
        download.ScriviStart(QStringLiteral("YbAppDownload.log"));
    }
    ~LogChiamata()
    {
        principale.ScriviEnd();
        download.ScriviEnd();
    }
    // Runs the call; the reason of a failure goes into the main log (and the
    // download log, for a download) before it reaches the caller. The texts
    // are the operator's messages, which never carry a credential.
    template <typename Corpo>
    int Registrata(bool scarico, Corpo corpo)
    {
        try {
            return corpo();
        } catch (const std::exception &e) {
            const QString riga = QStringLiteral("Errore: ") + QString::fromUtf8(e.what());
            principale.ScriviLog(riga);
            if (scarico)
                download.ScriviLog(riga);
            throw;
        }
    }
};

} // namespace

QByteArray TDokWS::ListaMessaggi() const
{
    return FcdsMessaggi ? FcdsMessaggi->toPacket() : QByteArray();
}

int TDokWS::Esegui(int Oper, const QByteArray &InputPar, QByteArray &OutputPar)
{
    LogChiamata log;
    return log.Registrata(false, [&] {
        OutputPar.clear();
        dataset::Table cdsInput = dataset::Table::fromPacket(InputPar);
        log.principale.ScriviInput(FUtente, Oper, cdsInput);
        // Every operation reads its school, year and data from the first row.
        if (cdsInput.recordCount() == 0)
            throw TNefErrore(QStringLiteral("Il pacchetto di input non contiene righe: indicare una riga con i dati "
                                            "dell'operazione."));
        if (cdsInput.hasField(QStringLiteral("AnnoScolastico"))
            && cdsInput.asString(QStringLiteral("AnnoScolastico")) != QLatin1String(kAnnoGestito)) {
            throw TNefErrore(QStringLiteral("Anno scolastico non gestito"));
        }
        TWSDokEsegui dispatcher(Oper, &log.principale, &log.download);
        dataset::Table cdsOutput = TNefDati::CreateOutput(Oper);
        dispatcher.setUtente(FUtente);
        dispatcher.setPassword(FPassword);
        FcdsMessaggi = TNefDati::CreateMessaggi();
        int esito = 0;
        try {
            esito = dispatcher.Esegui(cdsInput, cdsOutput, *FcdsMessaggi);
        } catch (...) {
            // The messages of a failed call stay for ListaMessaggi, and in the log.
            FcdsMessaggi->first();
            log.principale.ScriviMessaggi(*FcdsMessaggi);
            throw;
        }
        OutputPar = cdsOutput.toPacket();
        cdsOutput.first();
        log.principale.ScriviOutput(esito, cdsOutput);
        FcdsMessaggi->first();
        log.principale.ScriviMessaggi(*FcdsMessaggi);
        return esito;
    });
}

int TDokWS::Download(int Oper, const QString &CodMecc, const QString &AnnoScol, QByteArrayList &Output)
{
    LogChiamata log;
    return log.Registrata(true, [&] {
        log.download.ScriviLog(QStringLiteral("Utente = %1; Codice Operazione= %2; CodMecc = %3; AnnoScol = %4")
                                   .arg(FUtente, QString::number(Oper), CodMecc, AnnoScol));
        TWSDokDownload download(Oper, &log.principale, &log.download);
        download.setUtente(FUtente);
        download.setPassword(FPassword);
        download.setCodMecc(CodMecc);
        download.setAnnoScol(AnnoScol);
        QByteArrayList errori;
        Output.clear();
        const int esito = download.Download(Output, errori);
        if (esito != 1) {
            log.download.ScriviOutputVar(esito, errori);
            // An outcome SIDI sends without messages leaves nothing to tell the
            // caller: the download failed, and the old messages are gone.
            if (errori.isEmpty()) {
                FcdsMessaggi = TNefDati::CreateMessaggi();
                throw TNefErrore(QStringLiteral("Scarico non riuscito: SIDI ha risposto con esito %1 senza messaggi")
                                     .arg(esito));
            }
            FcdsMessaggi = dataset::Table::fromPacket(errori.first());
        } else {
            log.download.ScriviOutputVar(esito, Output);
        }
        return esito;
    });
}
