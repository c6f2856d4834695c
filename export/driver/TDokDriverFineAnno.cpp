// The year-end kinds of the export driver: scrutini analitici (2) and esiti
// finali (3).
#include "TDokDriver.h"

#include "TDokArchivio.h"
#include "TDokControlli.h"
#include "TDokCursoreOccupato.h"
#include "TDokDomande.h"
#include "TDokFlussiScrutini.h"
#include "TDokLogScarti.h"
#include "TDokTipoScuola.h"
#include "TDokUtil.h"
#include "TQxArresto.h"
#include "TQxInteraction.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

QList<TDokSessione> TDokDriver::CaricaSessioni(const QString &AnnoScolastico, int IdSede) const
{
    return TDokFineAnno::Sessioni(Contesto.Db, AnnoScolastico, IdSede);
}

QString TDokDriver::EsportaFineAnno(const Richiesta &R)
{
    TQxInteraction &io = Contesto.Interazione;
    const QString CodMecc = R.VoceSede.left(10);
    if (R.Tipo == 2) {
        // The window offers "&Esporta" only with a session; a caller without one
        // gets the chooser's own message.
        if (R.IdSessione < 0) {
            io.ShowError(TDokFineAnno::MessaggioNessunaSessione());
            return QString();
        }
        if (!TDokControlli::ConfermaTipoScuola(Contesto, R.VoceSede)) {
            return Annulla();
        }
        // The stored type; a site without booking-code rows has none stored, and
        // then the type just confirmed is the operator's word.
        QString tipo = TDokUtil::CodiceTipoScuola(TDokTipoScuola::DescrizioneRegistrata(Contesto.Db, CodMecc));
        // A check stored nothing: the type it confirmed is the one to use.
        if (tipo.isEmpty() || Contesto.SoloVerifica)
            tipo = TDokUtil::CodiceTipoScuola(Contesto.TipoScuolaScelto);
        if (tipo != QLatin1String("MM") && tipo != QLatin1String("SS")) {
            io.ShowError(TDokFlussiScrutini::MessaggioTipoScuola(CodMecc, Contesto.TipoScuolaScelto));
            return QString();
        }
        const QVariant classi = io.Ask(QString::fromLatin1(TDokDomande::kSelezioneClassi),
                                       {{QStringLiteral("CodMecc"), CodMecc},
                                        {QStringLiteral("AnnoScolastico"), Contesto.AnnoScolastico},
                                        {QStringLiteral("TipoScuola"), tipo},
                                        {QStringLiteral("Tipo"), R.Tipo},
                                        {QStringLiteral("IdSessione"), R.IdSessione}});
        if (!classi.isValid()) {
            return Annulla();
        }
        Contesto.FiltroClassi = classi.toString();
        return EseguiFineAnno(0, CodMecc, QString(), R.IdSessione, tipo);
    }

    QString CodPrenotazione;
    if (!CodicePrenotazione(CodMecc, R.ForzaCodice, CodPrenotazione))
        return QString();
    if (!TDokControlli::ConfermaTipoScuola(Contesto, R.VoceSede)) {
        return Annulla();
    }
    return EseguiFineAnno(0, CodMecc, CodPrenotazione, -1, QString());
}

QString TDokDriver::EseguiFineAnno(int IdSede, const QString &CodMecc, const QString &CodPrenotazione,
                                   int IdSessione, const QString &TipoScuola)
{
    const int Tipo = Contesto.TipoExport;
    const QString Timbro = Tipo == 3 ? Adesso().toString(QStringLiteral("yyyyMMddHHmm")) : QString();
    const QString AnnoInizio = Contesto.AnnoInizio();
    Anagrafe.SvuotaStore(); // also empties ElencoFile
    Rilevazioni.SvuotaStore();
    Scrutini.SvuotaStore();

    // Whatever ends the run before the archive, no working file stays behind:
    // also an exit that skips the unwinding below.
    const TQxArresto::Pulizia pulizia([this] {
        TDokArchivio::CancellaFileTemporanei(Anagrafe.ElencoFile);
        TogliCartellaDiLavoro();
    });
    const CartellaDiLavoroTolta tolta(*this);
    // Stored, and seen by every other user, before the run's snapshot begins.
    if (Tipo == 2 && !Contesto.SoloVerifica)
        TDokFlussiScrutini::NormalizzaMaterie(Contesto);
    std::optional<TDokSql::Transazione> istantanea;
    AvviaIstantanea(istantanea);
    try {
        {
            CursoreOccupato cursore(Occupato);
            if (Tipo == 2)
                TDokFlussiScrutini::EseguiScrutiniAnalitici(Contesto, Scrutini, CodMecc, Contesto.AnnoScolastico,
                                                            IdSessione, TipoScuola);
            else
                TDokFlussiScrutini::EseguiEsitiFinali(Contesto, Scrutini, CodMecc, Contesto.AnnoScolastico);
        }
        if (Contesto.SoloVerifica)
            return ConcludiVerifica(CodMecc, CodPrenotazione);
        if (!TDokUtil::SenzaErrori(Scrutini) && !ConvalidaScarti())
            return Annulla();
        const QString cartella = CartellaDiLavoro();
        if (Tipo == 2)
            Scrutini.SalvaFlussiScrutini(Anagrafe.ElencoFile, cartella, CodMecc, QString(), QString(),
                                         TdmDokDataSetsScrutini::AnnoFileScrutini(AnnoInizio), QStringLiteral("VA"),
                                         QStringLiteral("NORV"), QStringLiteral("20170604"), QString(), 2);
        else
            Scrutini.SalvaFlussiScrutini(Anagrafe.ElencoFile, cartella, CodMecc, CodPrenotazione,
                                         TDokUtil::FormattaIdScuola(IdSede), AnnoInizio, QStringLiteral("00EF"),
                                         QStringLiteral("NORV"), QStringLiteral("20120626"), Timbro, 3);
        return ConcludiArchivio(Tipo, CodMecc, Timbro);
    } catch (...) {
        TDokArchivio::CancellaFileTemporanei(Anagrafe.ElencoFile);
        throw;
    }
}

// The year-end blocks carry no version heading; their messages come grouped by pupil.
void TDokDriver::RiempiLogFineAnno(TDokLogScarti &log, const std::function<void(const QString &)> &avanzamento)
{
    log.ImpostaErrori(&Scrutini.cdsErr);
    if (Contesto.TipoExport == 2)
        log.AggiungiErroriFlusso(Scrutini.cdsScrutiniAnalitici, QStringLiteral("FLUSSO: SCRUTINI ANALITICI"), {},
                                 avanzamento);
    else
        log.AggiungiErroriFlusso(Scrutini.cdsScrutini_3_4, QStringLiteral("FLUSSO: ESITI FINALI 1, 2, 3 e 4"), {},
                                 avanzamento);
}
