#include "TDokDriver.h"

#include "TDokArchivio.h"
#include "TDokControlli.h"
#include "TDokCursoreOccupato.h"
#include "TDokDomande.h"
#include "TDokFlussiAvvio.h"
#include "TDokFlussiInfanzia.h"
#include "TDokFrequenze.h"
#include "CartellaPrivata.h"
#include "TDokLogScarti.h"
#include "TDokMappaReligione.h"
#include "TDokStorico.h"
#include "TDokSql.h"
#include "TDokUtil.h"
#include "TQxArresto.h"
#include "TQxInteraction.h"
#include "TQxParam.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QVersionNumber>

#include <optional>
#include <stdexcept>

namespace {

const QString kSqlAnni = QStringLiteral(
    "SELECT DISTINCT VAns.iAnsId, VAns.sAnsAnnoDesc  FROM VAns_AnniScolast VAns ORDER BY VAns.iAnsValore");

// The sites of the list: those with a situation of the year in a day-time class.
// Asked from the sites, each answered by the first such situation found, and not
// by reading every situation of the year in the institute. Most sites have their
// situations in classes of the same year: that look-up comes first and reads the
// site's classes, one plan each and one situation each. The second one, which
// alone gives the same answer, is only needed for a site the first left out; it
// starts from the year's situations, so an empty year costs nothing either. The
// "+ 0" keep Firebird from combining the situations' index on the year, which
// covers nearly every row of the year, with the index it must follow.
const QString kSqlSedi = QStringLiteral(
    "SELECT DISTINCT vsed.SSEDMECCOD AS SSEDINFCODMECC, vsed.SSEDNOMLDESC AS SSEDINFLDESC, vsed.ISEDID "
    "FROM VSED_SEDI vsed WHERE 1 = 1%1 AND (EXISTS (SELECT 1 FROM TCLS_CLASSI cls "
    "INNER JOIN TCLSPST cp ON cp.ICLSID = cls.ICLSID "
    "INNER JOIN TSIT_SITUAZIONI sit ON sit.ICLSPSTID = cp.ICLSPSTID "
    "WHERE cls.IDWGSEDID = vsed.IDWGSEDID AND cls.DSTART + 0 = :DSTART AND sit.DSTART + 0 = :DSTART "
    "AND COALESCE(cls.LCLSSERALE,0) = 0) "
    "OR EXISTS (SELECT 1 FROM TSIT_SITUAZIONI sit INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "WHERE sit.DSTART = :DSTART AND cls.IDWGSEDID + 0 = vsed.IDWGSEDID AND COALESCE(cls.LCLSSERALE,0) = 0))");

// The same list as read from every situation of the year, joined up to its site.
const QString kSqlSediDalleSituazioni = QStringLiteral(
    "SELECT DISTINCT vsed.SSEDMECCOD AS SSEDINFCODMECC, vsed.SSEDNOMLDESC AS SSEDINFLDESC, vsed.ISEDID "
    "FROM TSIT_SITUAZIONI sit INNER JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID "
    "INNER JOIN TCLS_CLASSI cls ON cls.ICLSID = cp.ICLSID "
    "INNER JOIN VSED_SEDI vsed ON vsed.IDWGSEDID = cls.IDWGSEDID "
    "WHERE sit.DSTART = :DSTART AND COALESCE(cls.LCLSSERALE,0) = 0");

// The kind's filter on the site's school order: appended to the query that reads
// the situations, and asked first in the other, before any situation is looked up.
QString filtroTipo(int Tipo)
{
    if (Tipo == 0)
        return QStringLiteral(" AND UPPER(substring(VSED.ssedmeccod from 3 for 2)) NOT IN ('AA', '1A')");
    if (Tipo == 1)
        return QStringLiteral(" AND UPPER(substring(VSED.ssedmeccod from 3 for 2)) IN ('AA', '1A')");
    return QString();
}

const QString kSqlParamInd = QStringLiteral(
    "SELECT IPRMVAL FROM TPRM_PARAM WHERE IPRMID = 4100 AND SPRMPROG = 'kbd' and SPRMCOD = 'bUseIdSidiInd' ");
const QString kSqlParamIndRiga = QStringLiteral(
    "SELECT * FROM TPRM_PARAM WHERE IPRMID = 4100 AND SPRMPROG = 'kbd' and SPRMCOD = 'bUseIdSidiInd' ");
const QString kSqlParamIndNuovo = QStringLiteral(
    " INSERT INTO TPRM_PARAM(IPRMID, SPRMPROG, SPRMCOD, IPRMVAL)  VALUES (4100, 'kbd','bUseIdSidiInd',0 )");
const QString kSqlParamIndModifica = QStringLiteral(
    "UPDATE TPRM_PARAM SET IPRMVAL = :IPRMVAL WHERE IPRMID = 4100 AND SPRMPROG = 'kbd' and SPRMCOD = 'bUseIdSidiInd' ");

const QString kFaseA = QStringLiteral(
    "Per effettuare l' invio del Flusso \"Avvio anno scolastico\" deve essere stata eseguita su SIDI la "
    "\"Fase A\"  e successivamente un \"Confronta dati SIDI\" da programma alunni SENZA ERRORI. Conclusa con "
    "esito positivo questa operazione, andranno associati i Quadri Orario ai piani di studio.\r\r\n"
    "Impossibile creare il flusso");

} // namespace

TDokDriver::TDokDriver(const QSqlDatabase &Db, TQxInteraction &Interazione)
    : Contesto(Db, Interazione, Anagrafe, Rilevazioni)
    , Prenota(Db, Interazione)
    , CartellaFlussi(CartellaFlussiPredefinita())
    , Intestazione(TestoVersione())
    , m_flussiPredefinita(CartellaFlussi)
{
    // Made by each run that writes into it, and removed when the run ends.
}

QString TDokDriver::CartellaFlussiPredefinita()
{
    try {
        return TQxParam::TempDir() + QStringLiteral("Flussi");
    } catch (const std::exception &) {
        // The run that needs it says why it cannot be made.
        return QString();
    }
}

QList<TQxEnumItem> TDokDriver::CaricaAnni() const
{
    return LoadEnumValues(Contesto.Db, kSqlAnni);
}

QString TDokDriver::SqlSedi(int Tipo)
{
    return kSqlSedi.arg(filtroTipo(Tipo));
}

QString TDokDriver::SqlSediDalleSituazioni(int Tipo)
{
    return kSqlSediDalleSituazioni + filtroTipo(Tipo);
}

QList<TDokVoceSede> TDokDriver::CaricaSedi(const QString &AnnoInizio, int Tipo) const
{
    bool ok = false;
    const int anno = AnnoInizio.toInt(&ok);
    QList<TDokVoceSede> sedi;
    if (!ok)
        return sedi; // no year chosen: no site
    QSqlQuery q = TDokSql::Esegui(Contesto.Db, SqlSedi(Tipo), {{QStringLiteral(":DSTART"), QDate(anno, 9, 1)}});
    while (q.next())
        sedi.append({q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString(), q.value(2).toInt()});
    return sedi;
}

QString TDokDriver::AnnoPredefinito(const QDate &Oggi)
{
    const int anno = Oggi.year();
    if (Oggi.month() >= 9)
        return QStringLiteral("%1/%2").arg(anno).arg(anno + 1);
    return QStringLiteral("%1/%2").arg(anno - 1).arg(anno);
}

bool TDokDriver::CaricaParamInd() const
{
    QSqlQuery q = TDokSql::Esegui(Contesto.Db, kSqlParamInd);
    return q.next() && q.value(0).toInt() == 1;
}

void TDokDriver::SalvaParamInd(bool Attivo)
{
    if (!TDokSql::Esegui(Contesto.Db, kSqlParamIndRiga).next())
        TDokSql::Esegui(Contesto.Db, kSqlParamIndNuovo);
    TDokSql::Esegui(Contesto.Db, kSqlParamIndModifica, {{QStringLiteral(":IPRMVAL"), Attivo ? 1 : 0}});
}

QString TDokDriver::TestoVersione()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(SIDILINK_VERSION));
    if (v.isNull())
        return QString();
    return QStringLiteral("Versione: %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString TDokDriver::Esporta(const Richiesta &R)
{
    // A new run: the operator's stop of the last one is spent, and the status of
    // the last one ("ESPORTAZIONE CONCLUSA") is no longer true.
    TQxArresto::RiprendiLavoro();
    Contesto.StatoEsportazione.clear();
    Contesto.RigheReligioneEscluse = 0;
    if (Contesto.MostraStato)
        Contesto.MostraStato(QString(), TDokContesto::kTestoTransitorio);
    try {
        return EsportaRichiesta(R);
    } catch (const TQxInterruzione &) {
        // A signal ends the program; the operator's stop ends only the run, as any cancel.
        if (TQxArresto::Richiesto())
            throw;
        TQxArresto::RiprendiLavoro();
        return Annulla();
    }
}

QString TDokDriver::EsportaRichiesta(const Richiesta &R)
{
    Contesto.SoloVerifica = R.SoloVerifica;
    Contesto.TipoScuolaVerifica = R.SoloVerifica ? R.TipoScuolaVerifica : QString();
    Verifica = TDokVerifica();
    Verifica.Tipo = R.Tipo;
    Verifica.Sede = R.VoceSede.left(10);
    m_voceSede = R.VoceSede;
    m_sessione = R.Tipo == 2 && R.IdSessione >= 0 ? QString::number(R.IdSessione) : QString();
    m_codPrenotazione.clear();
    // The one transaction of a check-only run: every read sees the same data,
    // and it is rolled back however the run ends, so that nothing it might have
    // written stays.
    std::optional<TDokSql::Transazione> transazione;
    if (R.SoloVerifica)
        transazione.emplace(Contesto.Db, QStringLiteral("Impossibile avviare la transazione della verifica"));
    TQxInteraction &io = Contesto.Interazione;
    QString tipi;
    if (R.Frequentanti)
        tipi = QStringLiteral("1");
    if (R.Ritirati)
        tipi += tipi.isEmpty() ? QStringLiteral("2") : QStringLiteral(",2");
    if (R.Trasferiti)
        tipi += tipi.isEmpty() ? QStringLiteral("3") : QStringLiteral(",3");
    Contesto.TipiAlunni = tipi;

    if (R.Tipo < 0) {
        io.ShowInformation(QStringLiteral("Non è stato selezionato il tipo di esportazione da\r\neseguire: "
                                          "nessuna operazione da eseguire."));
        return QString();
    }
    if (R.VoceSede.isEmpty()) {
        io.ShowInformation(QStringLiteral("Non è stata selezionata una sede: nessuna operazione da eseguire."));
        return QString();
    }
    if (tipi.isEmpty()) {
        io.ShowInformation(QStringLiteral(
            "Non è stato selezionato alcun tipo di alunni da esportare: nessuna operazione da eseguire."));
        return QString();
    }
    Contesto.TipoExport = R.Tipo;
    Contesto.AnnoScolastico = R.AnnoScolastico;
    Contesto.IdAnno = R.IdAnno;
    Contesto.UsaIdSidiInd = CaricaParamInd();

    if (R.Tipo == 2 || R.Tipo == 3)
        return EsportaFineAnno(R);
    if (R.Tipo > 1)
        throw std::runtime_error(
            "Questo tipo di esportazione non è ancora disponibile in questa versione del programma.");
    if (R.Tipo == 0 && !TDokControlli::ControllaFaseA(Contesto, R.VoceSede.left(10))) {
        io.ShowWarning(kFaseA);
        return QString();
    }
    return EsportaSede(R.VoceSede, R.ForzaCodice);
}

QString TDokDriver::EsportaSede(const QString &VoceSede, bool ForzaCodice)
{
    TQxInteraction &io = Contesto.Interazione;
    const QString CodMecc = VoceSede.left(10);
    const int IdSede = TDokUtil::GetIdSede(Contesto.Db, io, CodMecc);
    if (IdSede == 0) {
        io.ShowError(QStringLiteral("IMPOSSIBILE ESEGUIRE L'ESPORTAZIONE DATI PER LA SEDE AVENTE\r\n"
                                    "CODICE MECCANOGRAFICO ")
                     + CodMecc + QStringLiteral(". CONTATTARE NORVATEK."));
        return QString();
    }
    if (IdSede < 0)
        return QString();

    {
        CursoreOccupato cursore(Occupato);
        TDokControlli::ControllaSezioni(Contesto, CodMecc);
    }
    QString CodPrenotazione;
    if (!CodicePrenotazione(CodMecc, ForzaCodice, CodPrenotazione))
        return QString();
    if (!TDokControlli::ConfermaTipoScuola(Contesto, VoceSede))
        return Annulla();
    return EseguiEsportazione(IdSede, CodMecc, CodPrenotazione);
}

QString TDokDriver::EseguiEsportazione(int IdSede, const QString &CodMecc, const QString &CodPrenotazione)
{
    TQxInteraction &io = Contesto.Interazione;
    const QString AnnoScolastico = Contesto.AnnoScolastico;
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
    std::optional<TDokSql::Transazione> istantanea;
    AvviaIstantanea(istantanea);
    try {
        {
            CursoreOccupato cursore(Occupato);
            if (Contesto.TipoExport == 1)
                TDokFlussiInfanzia::EseguiInfanzia(Contesto, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
            else
                TDokFlussiAvvio::EseguiAvvio(Contesto, IdSede, CodMecc, AnnoScolastico, CodPrenotazione);
        }
        if (Contesto.SoloVerifica)
            return ConcludiVerifica(CodMecc, CodPrenotazione);
        if (!TDokUtil::SenzaErrori(Anagrafe) && !ConvalidaScarti())
            return Annulla();
        const QString cartella = CartellaDiLavoro();
        QString Timbro;
        try {
            if (Contesto.TipoExport == 1)
                Anagrafe.SalvaFlussiInfanzia(Timbro, cartella, CodMecc, CodPrenotazione,
                                             TDokUtil::FormattaIdScuola(IdSede), AnnoInizio, QStringLiteral("00FI"),
                                             QStringLiteral("NORV"), QStringLiteral("20160401"), 1, Adesso());
            else
                Anagrafe.SalvaFlussiAvvio(Timbro, cartella, CodMecc, CodPrenotazione,
                                          TDokUtil::FormattaIdScuola(IdSede), AnnoInizio, QStringLiteral("00NF"),
                                          QStringLiteral("NORV"), QStringLiteral("20160930"), 0, Adesso());
        } catch (const TDokNessunAlunnoValido &e) {
            // No pupil to send ends the run as a rule, not as a fault.
            io.ShowError(QString::fromUtf8(e.what()));
            return QString();
        }
        if (Contesto.TipoExport == 0) {
            CursoreOccupato cursore(Occupato);
            MostraRiepilogo(CodMecc);
        }
        return ConcludiArchivio(Contesto.TipoExport, CodMecc, Timbro);
    } catch (...) {
        TDokArchivio::CancellaFileTemporanei(Anagrafe.ElencoFile);
        throw;
    }
}

void TDokDriver::AvviaIstantanea(std::optional<TDokSql::Transazione> &Istantanea)
{
    // Other users go on enrolling, moving and withdrawing pupils while the run
    // reads: the record files, the checks between them and the summary must all
    // see the database as it was at one moment, or a pupil enrolled between two
    // queries shows up in one file and not in the other. Firebird's default
    // transaction is that snapshot. It writes nothing (what the run stores is
    // stored before it begins) and is rolled back however the run ends.
    if (!Contesto.SoloVerifica)
        Istantanea.emplace(Contesto.Db, QStringLiteral("Impossibile avviare la lettura dei dati dell'esportazione"));
}

QString TDokDriver::ConcludiArchivio(int Tipo, const QString &CodMecc, const QString &Timbro)
{
    const QString archivio =
        TDokArchivio::CreaArchivio(Contesto.Interazione, Tipo, Anagrafe.ElencoFile, CodMecc, Timbro,
                                   TDokMappaReligione::NotaRigheEscluse(Contesto.RigheReligioneEscluse));
    if (archivio.isEmpty())
        return Annulla(); // no folder chosen: the operator's cancel
    try {
        Contesto.ImpostaStato(QStringLiteral("ESPORTAZIONE CONCLUSA"));
    } catch (...) {
        QFile::remove(archivio);
        throw;
    }
    RegistraNelloStorico(Tipo, CodMecc, archivio);
    return archivio;
}

void TDokDriver::RegistraNelloStorico(int Tipo, const QString &CodMecc, const QString &Archivio)
{
    TDokStorico::Voce v;
    v.Quando = Adesso();
    v.Tipo = Tipo;
    v.CodMecc = CodMecc;
    // The entry reads "code - description".
    const qsizetype trattino = m_voceSede.indexOf(QStringLiteral(" - "));
    v.Sede = trattino >= 0 ? m_voceSede.mid(trattino + 3).trimmed() : m_voceSede.mid(10).trimmed();
    v.AnnoScolastico = Contesto.AnnoScolastico;
    v.Sessione = m_sessione;
    v.CodPrenotazione = m_codPrenotazione;
    QStringList conteggi;
    for (const TDokRiepilogoFile &f : RiepilogoFile(CodMecc))
        conteggi << QStringLiteral("%1=%2/%3/%4").arg(f.File).arg(f.Costruiti).arg(f.Accettati).arg(f.Scartati);
    v.Conteggi = conteggi.join(QLatin1Char(';'));
    try {
        TDokStorico::Registra(Archivio, v, TDokStorico::Conserva());
    } catch (const std::exception &e) {
        Contesto.Interazione.ShowWarning(
            QStringLiteral("Il file è stato salvato, ma non è stato registrato nello storico degli invii: ")
            + QString::fromUtf8(e.what()));
    }
}

bool TDokDriver::CodicePrenotazione(const QString &CodMecc, bool Forza, QString &Codice)
{
    if (Contesto.SoloVerifica) {
        Codice = CodiceVerifica(CodMecc);
        return true;
    }
    {
        CursoreOccupato cursore(Occupato);
        Contesto.ImpostaStato(QStringLiteral("RICHIESTA CODICE PRENOTAZIONE"));
        try {
            Prenota.RichiediCodicePrenotazione(CodMecc, QStringLiteral("3"), Forza, Contesto.AnnoScolastico, Codice);
        } catch (const std::exception &) {
            // "&Interrompi" while SIDI was answering ends the call with a transport
            // error: it is the operator's stop, and ends the run as one.
            TQxArresto::Controlla();
            throw;
        }
    }
    if (!Codice.isEmpty()) {
        m_codPrenotazione = Codice;
        return true;
    }
    if (Prenota.LoginAnnullato) {
        Annulla(); // "Annulla" on the SIDI login: a cancel, not a failure of SIDI
        return false;
    }
    Contesto.Interazione.ShowError(
        QStringLiteral("IMPOSSIBILE ACQUISIRE IL CODICE PRENOTAZIONE DA SIDI. PER LA SEDE AVENTE\r\n"
                       "CODICE MECCANOGRAFICO ")
        + CodMecc + QStringLiteral("."));
    return false;
}

QString TDokDriver::Annulla()
{
    // Every cancel of the operator ends the same way: a notice, not an error.
    // A check-only run says that the check was cancelled: nothing was to be exported.
    Contesto.ImpostaStato(Contesto.SoloVerifica ? QStringLiteral("VERIFICA ANNULLATA")
                                                : QStringLiteral("ESPORTAZIONE ANNULLATA"));
    if (Concluso)
        Concluso();
    Contesto.Interazione.ShowInformation(Contesto.SoloVerifica ? QStringLiteral("Verifica annullata.")
                                                               : QStringLiteral("Esportazione annullata."));
    return QString();
}

QString TDokDriver::CartellaDiLavoro()
{
    Contesto.ImpostaStato(QStringLiteral("CREAZIONE FILE IN CORSO"));
    // The record files hold every pupil's name, tax code and address: a folder
    // that only the user can open, whatever was left under its name.
    // The private parent is checked again for every run: it may have gone (a
    // cleaned temporary folder) and its name been taken since.
    if (CartellaFlussi.isEmpty() || CartellaFlussi == m_flussiPredefinita)
        CartellaFlussi = m_flussiPredefinita = TQxParam::TempDir() + QStringLiteral("Flussi");
    QString errore;
    if (!sidi::PreparaCartellaPrivata(CartellaFlussi, &errore))
        throw std::runtime_error(errore.toStdString());
    return QDir(CartellaFlussi).absolutePath() + QLatin1Char('/');
}

void TDokDriver::TogliCartellaDiLavoro() const
{
    // Only when empty: a file that could not be deleted stays in sight.
    if (!CartellaFlussi.isEmpty())
        QDir().rmdir(CartellaFlussi);
}

bool TDokDriver::ConvalidaScarti()
{
    // The window says why it opened; an error dialog before it would announce a
    // failure that the operator may still turn into a complete run.
    return Contesto.Interazione
        .Ask(QString::fromLatin1(TDokDomande::kDatiNonImportati),
             {{QStringLiteral("Righe"), LogScarti()}, {QStringLiteral("Messaggio"), MessaggioScarti()}})
        .toBool();
}

QStringList TDokDriver::LogScarti()
{
    TDokLogScarti log;
    const auto avanzamento = [this](const QString &testo) {
        if (Contesto.MostraStato)
            Contesto.MostraStato(testo, TDokContesto::kTestoTransitorio);
    };
    if (Contesto.TipoExport >= 2)
        RiempiLogFineAnno(log, avanzamento);
    else
        RiempiLogAvvio(log, avanzamento);
    return log.ListaLog;
}

void TDokDriver::RiempiLogAvvio(TDokLogScarti &log, const std::function<void(const QString &)> &avanzamento)
{
    log.Intestazione = Intestazione;
    log.ImpostaCurriculum(&Anagrafe.cdsCurriculum, &Anagrafe.cdsAlunni);
    if (Contesto.TipoExport == 1) {
        TDokFlussiInfanzia::AggiungiErroriFlussi(Contesto, log, avanzamento);
        return;
    }
    log.AggiungiErroriFlusso(Anagrafe.cdsScuola, QStringLiteral("FLUSSO: 004TB_USR_USER"), {}, avanzamento);
    log.AggiungiErroriFlusso(Anagrafe.cdsAlunni, QStringLiteral("FLUSSO: 008TB_ALU_ALUNNI"),
                             {QStringLiteral("IDAlunno"), QStringLiteral("Cognome"), QStringLiteral("Nome"),
                              QStringLiteral("DataNascita"), QStringLiteral("CodFiscAlunno")},
                             avanzamento);
    log.AggiungiErroriFlusso(Anagrafe.cdsCurriculum, QStringLiteral("FLUSSO: 009TB_ALU_SIT"),
                             {QStringLiteral("IDAlunno")}, avanzamento);
}

QString TDokDriver::MessaggioScarti()
{
    return QStringLiteral("Esportazione non conclusa correttamente: \r\r\n Alcuni campi obbligatori non "
                          "sono completi\r\n o è presente qualche relazione di dipendenza non valida. ");
}

void TDokDriver::MostraRiepilogo(const QString &CodMecc)
{
    const TDokFrequenze frequenze =
        TDokFrequenze::Conta(Contesto.Db, Contesto.AnnoScolastico, CodMecc, Anagrafe.cdsCurriculum);
    QVariantMap dettagli = frequenze.Dettagli(Contesto.AnnoScolastico, CodMecc);
    // The summary is the last window before the archive is saved: it offers the
    // comparison of the files about to be packed with the last send.
    const QVariantMap confronto =
        ConfrontoConUltimoInvio(CodMecc, [this] { return FileScritti(); }, QStringLiteral("questo invio"));
    if (!confronto.isEmpty())
        dettagli.insert(QStringLiteral("Confronto"), confronto);
    Contesto.Interazione.Ask(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze), dettagli);
}
