/*
 * Holds the data of the reconciliation: it downloads the certified pupils of a site into
 * cdsDatiSOGEI (or loads them from a debug file), stages them into TCSOG_SOGEITEVO inside one
 * transaction, then joins the staged rows to the local registry into cdsquSelDati. Each review
 * page is a filtered view of cdsquSelDati, grouped by the certified state code and copied into
 * that page's own grid table by CaricaGriglia. LasciaPagina fixes the order: leaving a page
 * applies its update, if it has one, and loads the next page's grid. Updates go row by row, check
 * for a stop before each row, count written rows in RigheAggiornate and turn a failure into an
 * exception naming the pupil and that count.
 */
#include "TdmZupDati.h"


#include "TZupQuery.h"

#include <DataPacket.h>
#include <IDokEstraiAlunni.h>
#include <CartellaPrivata.h>
#include <TDokSql.h>
#include <TQxArresto.h>
#include <TQxWin1252.h>
#include <TQxInteraction.h>
#include <TQxParam.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>

#include <exception>
#include <stdexcept>

using dataset::FieldType;
using dataset::Record;
using dataset::Table;

namespace {

[[noreturn]] void fail(const QString &text)
{
    // Errors raised here leave as std::runtime_error holding UTF-8 text, which callers read back
    // with QString::fromUtf8(e.what()).
    throw std::runtime_error(text.toUtf8().toStdString());
}

QString S(const Record &r, const char *name)
{
    // Column names in this file are plain ASCII, so the Latin-1 conversion keeps them exactly as
    // written.
    return r.asString(QString::fromLatin1(name));
}

// The pupil a row is about, as the messages name it.
QString alunno(const Record &r, const char *cognome, const char *nome, const char *codFis)
{
    return QStringLiteral("%1 %2 (codice fiscale %3)").arg(S(r, cognome), S(r, nome), S(r, codFis));
}

QString alunnoLocale(const Record &r)
{
    // Uses the local registry's columns, so the messages of the updates name the pupil as the
    // school records them.
    return alunno(r, "SANACOGNOME", "SANANOME", "SANACODFISCALE");
}

// Why a pupil's row could not be written after the bounded wait for its lock.
const QString kAlunnoBloccato = QStringLiteral(
    "i dati dell'alunno sono in modifica da parte di un altro utente e non sono stati aggiornati; riprovare più tardi.");

// The texts of an update that stopped halfway: which pupil, why, how far it got.
[[noreturn]] void interrotto(const QString &pupil, const QString &why, int written)
{
    // The count is RigheAggiornate, raised only after a successful write: a failure on the fourth
    // row after three writes ends with "Alunni già aggiornati: 3.".
    fail(QStringLiteral("Aggiornamento interrotto all'alunno %1: %2\r\nAlunni già aggiornati: %3.")
             .arg(pupil, why)
             .arg(written));
}

// A stop honoured between two pupils of an update: the program's stop, with the
// count of what is already written.
class TZupInterruzione : public TQxInterruzione
{
public:
    // The program's stop text is reused and only the count of written rows is appended.
    explicit TZupInterruzione(int scritti)
        : m_testo((QString::fromUtf8(TQxInterruzione().what()) + QStringLiteral("\r\nAlunni già aggiornati: %1.").arg(scritti))
                      .toUtf8()
                      .toStdString())
    {
    }
    // The text lives in the member string, so the pointer stays valid as long as the exception
    // object does.
    const char *what() const noexcept override { return m_testo.c_str(); }

private:
    std::string m_testo;
};

// The name an update writes: the certified one, or the local one when the
// registry certified none (SIDI leaves it out for some states).
QString nomeScritto(const Record &r, const char *certificato, const char *locale)
{
    // An empty certified value falls back to the local one: certified surname empty and local
    // ROSSI writes ROSSI, certified BIANCHI writes BIANCHI.
    const QString c = S(r, certificato);
    return c.isEmpty() ? S(r, locale) : c;
}

QString sogei(const Record &r)
{
    return S(r, "SCSOGCODSTASOG");
}

// Given to the extraction object as its receive timeout, seven minutes.
const int kRicezione = 7 * 60000; // ms: the registry of a large school takes a while

QVariant nullo(QMetaType::Type t)
{
    // Used wherever a parameter is bound as NULL, built with the column's type rather than as an
    // untyped QVariant.
    return QVariant(QMetaType(t));
}

} // namespace

TdmZupDati::TdmZupDati(const QSqlDatabase &db, TQxInteraction &interaction) : m_db(db), m_io(interaction)
{
    // The key filter behind ChiaveNome, and so behind the SANACOGNOMENOMEIDX column: apostrophes
    // removed, upper case, accents and spaces dropped.
    KIEFilterString.DeleteChars = QStringLiteral("'");
    KIEFilterString.UpperCase = true;
    KIEFilterString.KeepAccents = false;
    KIEFilterString.KeepSpaces = false;

    // The columns every grid shares: local surname, name, birth date and tax code, plus the
    // certified tax code.
    const auto base = [](Table &t) {
        t.addField(QStringLiteral("SANACOGNOME"), FieldType::String, 60);
        t.addField(QStringLiteral("SANANOME"), FieldType::String, 60);
        t.addField(QStringLiteral("DANANASCITA"), FieldType::Date);
        t.addField(QStringLiteral("SANACODFISCALE"), FieldType::String, 16);
        t.addField(QStringLiteral("SCSOGCODFIS"), FieldType::String, 16);
    };
    // Grids with a selection also need IANAID, which addresses the update, and BANASELECT, the
    // tick that AggiornaSelezionati filters on.
    const auto selezione = [&base](Table &t) {
        t.addField(QStringLiteral("IANAID"), FieldType::Integer);
        t.addField(QStringLiteral("BANASELECT"), FieldType::Boolean);
        base(t);
    };
    // The certified names are kept whole: they have up to 60 characters, and
    // what these datasets hold is what the updates write.
    selezione(cdsGriglia_03);
    cdsGriglia_03.addField(QStringLiteral("SCSOGDESCOG"), FieldType::String, 60);
    cdsGriglia_03.addField(QStringLiteral("SCSOGDESNOM"), FieldType::String, 60);
    selezione(cdsGriglia_16_22);
    selezione(cdsGriglia_23_ANA);
    // The 23 grid also carries birth date, place and sex from both sides, under the association
    // query's aliases, so CaricaGriglia fills them by name.
    for (const auto &[nome, tipo, dim] : std::initializer_list<std::tuple<const char *, FieldType, int>>{
             {"SCSOGDESCOG", FieldType::String, 60},      {"SCSOGDESNOM", FieldType::String, 60},
             {"DCSOGDATNAS", FieldType::Date, 0},         {"sscomcodcata_local", FieldType::String, 5},
             {"scomdesc_local", FieldType::String, 128},  {"scomprov_local", FieldType::String, 2},
             {"scomdesc_Sogei", FieldType::String, 128},  {"scomprov_Sogei", FieldType::String, 2},
             {"stadesc_local", FieldType::String, 128},   {"stadesc_sogei", FieldType::String, 128},
             {"srpcid_com_local", FieldType::Integer, 0}, {"srpcid_com_sogei", FieldType::Integer, 0},
             {"srpcid_sta_local", FieldType::Integer, 0}, {"srpcid_sta_sogei", FieldType::Integer, 0},
             {"sesso_id_local", FieldType::Integer, 0},   {"sesso_id_sogei", FieldType::Integer, 0},
             {"sesso_desc_local", FieldType::String, 1},  {"sesso_desc_sogei", FieldType::String, 1}})
        cdsGriglia_23_ANA.addField(QString::fromLatin1(nome), tipo, dim);
    // Page 99 and the two other-state pages only show rows: no selection column and no update.
    base(cdsGriglia_99);
    base(cdsGriglia_OtherState);
    // These two also show the certified state code that put the row on the page.
    cdsGriglia_OtherState.addField(QStringLiteral("SCSOGCODSTASOG"), FieldType::String, 2);
    base(cdsGriglia_OtherState_NotValidate);
    cdsGriglia_OtherState_NotValidate.addField(QStringLiteral("SCSOGCODSTASOG"), FieldType::String, 2);
}

QString TdmZupDati::FileCache()
{
    // The copy of the last staged download is kept under VAR/zup of the main folder.
    return TQxParam::GetMainDir() + QStringLiteral("VAR/zup/EstraiAlunni.cds");
}

bool TdmZupDati::ScaricaSede(const QString &voceSede, const QString &testoAnno, const QString &fileDebug)
{
    // The site entry is "CODE - name" as Sedi builds it, with a 10-character code, so left(10)
    // takes the code; the year label "2016/2017" gives "2016".
    const QString sede = voceSede.left(10);
    const QString anno = testoAnno.left(4);
    // Reset first, so a failed or cancelled download never keeps the flag from an earlier success.
    StagingRiuscito = false;
    // The wait for SIDI has no known length: a busy bar until the answer is in.
    m_io.WaitShow(QStringLiteral("Download dati SOGEI da SIDI in corso"), 0, 0);
    // This guard's destructor hides the busy window on every way out, exceptions included.
    struct Nascondi
    {
        TQxInteraction &io;
        ~Nascondi() { io.WaitHide(); }
    } nascondi{m_io};
    // When a debug file is given, a saved packet replaces the SIDI download; both paths end in
    // CiSonoAlunni.
    if (!(fileDebug.isEmpty() ? ScaricaDatiSogei(sede, anno) : CaricaDatiSogei(fileDebug, sede)))
        return false;
    // From here the bar counts to 100 in steps of 25, 35 and 40: before staging, before the
    // association and after it.
    m_io.WaitShow(QStringLiteral("Inserimento dati SOGEI nel database"), 0, 100);
    m_io.WaitStep(25, QString());
    // The staging result is kept in StagingRiuscito for the caller, and a false result stops here
    // before any association.
    StagingRiuscito = InserisciDatiSogei(sede, anno);
    // Nothing goes on from a download that is not staged whole.
    if (!StagingRiuscito)
        return false;
    m_io.WaitStep(35, QStringLiteral("Creazione associazione Alunni archivio locale <-> Alunni certificati SOGEI"));
    // A stop passes through unchanged; any other failure is rethrown with an Italian lead-in in
    // front of the driver's text.
    try {
        CreaAssociazione(sede, anno);
    } catch (const TQxInterruzione &) {
        throw;
    } catch (const std::exception &e) {
        // The driver's text is the engine's English: say first what failed.
        fail(QStringLiteral("Impossibile associare gli alunni dell'archivio locale agli alunni certificati SOGEI.\r\n"
                            "ERRORE: ")
             + QString::fromUtf8(e.what()));
    }
    m_io.WaitStep(40, QString());
    return true;
}

bool TdmZupDati::ScaricaDatiSogei(const QString &sede, const QString &anno)
{
    // Cleared so the flag speaks only of this download.
    NessunDato = false;
    CoDokEstraiAlunni::Instance estrai = CoDokEstraiAlunni::Create(RegistryFile);
    // Without a Site object the extraction runs with its own settings; the calls below run either
    // way.
    if (estrai.Site) {
        TObjSite site;
        site.Interaction = &m_io;
        site.MainDir = TQxParam::GetMainDir();
        site.SidiConfigFile = SidiConfigFile;
        site.ReceiveTimeout = kRicezione;
        estrai.Site->SetSite(site);
    }
    OleCheck(estrai.Intf->SetCodMiur(sede));
    OleCheck(estrai.Intf->SetAnnoScolastico(anno));

    QByteArray packet;
    QString errore;
    const TObjResult r = estrai.Intf->EstraiAlunni(packet);
    // A failed call discards any packet it gave, and a packet that cannot be parsed counts as
    // failed too, its parse error becoming the message.
    if (r.Failed) {
        packet.clear();
        errore = r.Description;
    }
    if (!packet.isEmpty()) {
        try {
            cdsDatiSOGEI = Table::fromPacket(packet);
        } catch (const std::exception &e) {
            packet.clear();
            errore = QString::fromUtf8(e.what());
        }
    }
    // The operator's stop during the wait is no failure of SIDI.
    if (packet.isEmpty())
        TQxArresto::Controlla();
    // Nothing and no error: "Annulla" on the SIDI login, the operator's own
    // choice, not a download that failed.
    if (packet.isEmpty() && !r.Failed)
        return false;
    // Only a real failure gets here: no packet, with an error recorded.
    if (packet.isEmpty()) {
        m_io.ShowError(QStringLiteral("ERRORE: DATI NON SCARICATI DA SIDI! Impossibile procedere.\r\r\nEseguire "
                                      "nuovamente lo scarico dati verificando utente,password e di aver "
                                      "selezionato\r\nanno scolastico e sede corretti.\r\r\nDETTAGLIO ERRORE: ")
                       + errore + QLatin1Char('.'));
        return false;
    }
    // A packet that parsed but holds no row is still reported through CiSonoAlunni.
    return CiSonoAlunni(sede);
}

bool TdmZupDati::CiSonoAlunni(const QString &sede)
{
    // Shared by both download paths: NessunDato lets callers tell an empty site from a failed or
    // cancelled download.
    NessunDato = cdsDatiSOGEI.recordCount() == 0;
    if (NessunDato)
        m_io.ShowError(QStringLiteral("ERRORE: DATI NON SCARICATI DA SIDI! Impossibile procedere.\r\r\nNessun dato "
                                      "trovato per il codice meccanografico selezionato: ")
                       + sede);
    return !NessunDato;
}

bool TdmZupDati::CaricaDatiSogei(const QString &file, const QString &sede)
{
    QFile f(file);
    // An unreadable debug file is an error, not a cancel: it throws instead of returning false.
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Impossibile leggere %1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
    cdsDatiSOGEI = Table::fromPacket(f.readAll());
    return CiSonoAlunni(sede);
}

namespace {

// What a staging column holds: names and the address are texts, adapted to the
// database's letters; a code with a letter the database cannot hold would be
// stored as another code, so it is refused.
enum class Contenuto { Codice, Cognome, Nome, Indirizzo };

// The staging columns that take a text, their source, their width, what they hold.
struct ColonnaStaging
{
    // The name of the staging INSERT parameter.
    const char *parametro;
    // The column of the downloaded packet that feeds it.
    const char *sorgente;
    // The most characters allowed after adaptation; a longer value stops the staging and names the
    // pupil.
    int larghezza;
    // Decides what a changed character causes: refusal for codes, a warning line for the address,
    // a whole-name comparison for surname and name.
    Contenuto contenuto = Contenuto::Codice;
};

// Each entry binds one text parameter of the staging INSERT; the two integer and two date
// parameters are bound separately inside InserisciDatiSogei.
const ColonnaStaging kTesti[] = {
    {":SCSOGCODCAP", "COD_CAP", 5},
    {":SCSOGCODFIS", "COD_FIS", 16},
    {":SCSOGCODSCUUTE", "COD_SCU_UTE", 16},
    {":SCSOGCODFISSOG", "COD_FIS_SOG", 16},
    {":SCSOGDESCOG", "DES_COG", 60, Contenuto::Cognome},
    {":SCSOGCODCOMNAS", "COD_COM_NAS", 5},
    {":SCSOGCODCOMRES", "COD_COM_RES", 5},
    {":SCSOGCODSTAESTNAS", "COD_STA_EST_NAS", 4},
    {":SCSOGCODESI", "COD_ESI", 2},
    {":SCSOGDESINDRES", "DES_IND_RES", 100, Contenuto::Indirizzo},
    {":SCSOGDESNOM", "DES_NOM", 60, Contenuto::Nome},
    {":SCSOGCODPRICIT", "COD_PRI_CIT", 4},
    {":SCSOGFLGS2F", "FLG_S2F", 1},
    {":SCSOGCODSECCIT", "COD_SEC_CIT", 4},
    {":SCSOGFLGSES", "FLG_SES", 1},
    {":SCSOGCODSTAALU", "COD_STA_ALU", 2},
    {":SCSOGCODSTASOG", "COD_STA_SOG", 2},
};

QString certificato(const Record &r)
{
    // Names the pupil by the certified columns, for the messages raised while staging, before any
    // local match exists.
    return alunno(r, "DES_COG", "DES_NOM", "COD_FIS_SOG");
}

} // namespace

bool TdmZupDati::InserisciDatiSogei(const QString &sede, const QString &anno)
{
    // The cache goes with the staging: written only once the staging holds the
    // same download, its folder checked before anything is staged.
    QString errore;
    // The cache folder is checked before the database is touched, so an unusable folder stops the
    // run before any delete.
    if (!sidi::CartellaPropria(QFileInfo(FileCache()).absolutePath(), &errore))
        fail(errore);
    // An empty download leaves the staging table untouched and only rewrites the cache.
    if (cdsDatiSOGEI.recordCount() == 0) {
        SalvaCache();
        return true;
    }
    QStringList adattati;
    try {
        // Every row is checked and bound before anything is deleted: a value the
        // staging cannot take stops here, naming its pupil.
        QList<TDokSql::Valori> righe;
        righe.reserve(cdsDatiSOGEI.recordCount());
        // Empty text binds a NULL integer; other text must parse as an int, and be at least 1 when
        // positivo, or the staging stops naming the pupil: " 42 " gives 42, "4a" or "0" for the
        // pupil code stops.
        const auto intero = [](const Record &r, const char *col, const char *cosa, bool positivo) -> QVariant {
            const QString t = S(r, col).trimmed();
            if (t.isEmpty())
                return nullo(QMetaType::Int);
            bool ok = false;
            const int v = t.toInt(&ok);
            if (!ok || (positivo && v <= 0))
                fail(QStringLiteral("%1 non valido per l'alunno %2: \"%3\" (atteso un numero intero %4fino a 2147483647)")
                         .arg(QString::fromUtf8(cosa), certificato(r), t,
                              positivo ? QStringLiteral("da 1 ") : QString()));
            return v;
        };
        // Packet records are numbered from 1 in recordAt.
        for (int n = 1; n <= cdsDatiSOGEI.recordCount(); ++n) {
            TQxArresto::Controlla();
            const Record r = cdsDatiSOGEI.recordAt(n);
            TDokSql::Valori v;
            v.append({QStringLiteral(":ICSOGPERANNSCO"), intero(r, "PER_ANN_SCO", "Anno scolastico", false)});
            // SIDI numbers its pupils from 1: zero or a negative number is no code.
            v.append({QStringLiteral(":ICSOGCODALU"), intero(r, "COD_ALU", "Codice alunno SIDI", true)});
            const QDate agg = r.value(QStringLiteral("DAT_AGG_SOG")).toDate();
            // A missing, invalid or year-9999 update date is staged as NULL.
            v.append({QStringLiteral(":DCSOGDATAGGSOG"),
                      !agg.isValid() || agg.year() == 9999 ? nullo(QMetaType::QDate) : QVariant(agg)});
            v.append({QStringLiteral(":DCSOGDATNAS"), r.isNull(QStringLiteral("DAT_NAS"))
                                                          ? nullo(QMetaType::QDate)
                                                          : r.value(QStringLiteral("DAT_NAS"))});
            // Both the certified and the adapted forms of surname and name are kept, to report a
            // name that changed in adaptation.
            QString cognome, nome, cognomeCertificato, nomeCertificato;
            for (const ColonnaStaging &c : kTesti) {
                const QString certificatoTesto = S(r, c.sorgente);
                const QString testo = TQxWin1252::Adatta(certificatoTesto);
                // Adatta fits the text to the database's character set, so any difference means a
                // character was replaced.
                if (testo != certificatoTesto && c.contenuto == Contenuto::Codice)
                    fail(QStringLiteral("Dato certificato con caratteri non ammessi dal database per l'alunno %1: %2 = "
                                        "\"%3\".")
                             .arg(certificato(r), QString::fromLatin1(c.sorgente), certificatoTesto));
                if (testo != certificatoTesto && c.contenuto == Contenuto::Indirizzo)
                    adattati << QStringLiteral("Indirizzo adattato al set di caratteri del database per l'alunno %1: "
                                               "%2 → %3")
                                    .arg(certificato(r), certificatoTesto, testo);
                // The width is checked on the adapted text, while the message quotes the certified
                // one.
                if (testo.size() > c.larghezza)
                    fail(QStringLiteral("Dato certificato troppo lungo per l'alunno %1: %2 = \"%3\", al massimo %4 "
                                        "caratteri.")
                             .arg(certificato(r), QString::fromLatin1(c.sorgente), certificatoTesto)
                             .arg(c.larghezza));
                if (c.contenuto == Contenuto::Cognome) {
                    cognome = testo;
                    cognomeCertificato = certificatoTesto;
                } else if (c.contenuto == Contenuto::Nome) {
                    nome = testo;
                    nomeCertificato = certificatoTesto;
                }
                v.append({QString::fromLatin1(c.parametro), TDokSql::TestoNonNullo(testo)});
            }
            // Surname and name are compared as one pair, so a change in either gives a single
            // warning line with both forms.
            const QString prima = cognomeCertificato + QLatin1Char(' ') + nomeCertificato;
            const QString dopo = cognome + QLatin1Char(' ') + nome;
            if (prima != dopo)
                adattati << QStringLiteral("Nome adattato al set di caratteri del database: %1 → %2").arg(prima, dopo);
            righe.append(v);
        }

        // The site's previous download is replaced whole or not at all.
        TDokSql::Transazione t(m_db, QStringLiteral("Impossibile iniziare la transazione sul database"));
        {
            // The delete and every insert share transaction t; anything thrown before Conferma
            // leaves t unconfirmed, and the message below tells the operator the earlier staged
            // rows are unchanged.
            TDokSql::Esegui(m_db,
                            QStringLiteral("DELETE FROM TCSOG_SOGEITEVO CSOG WHERE CSOG.ICSOGPERANNSCO = "
                                           ":ICSOGPERANNSCO and CSOG.SCSOGCODSCUUTE = :SCSOGCODSCUUTE"),
                            {{QStringLiteral(":ICSOGPERANNSCO"), anno.toInt()}, {QStringLiteral(":SCSOGCODSCUUTE"), sede}});
            // Prepared once and run once per row; ICSOGID comes from the database's id procedure
            // inside the same statement.
            QSqlQuery ins = TDokSql::Prepara(
                m_db,
                QStringLiteral(
                    "INSERT INTO TCSOG_SOGEITEVO (ICSOGID, ICSOGPERANNSCO, SCSOGCODCAP, ICSOGCODALU, SCSOGCODFIS, "
                    "SCSOGCODSCUUTE, SCSOGCODFISSOG, SCSOGDESCOG, SCSOGCODCOMNAS, SCSOGCODCOMRES, DCSOGDATAGGSOG, "
                    "DCSOGDATNAS, SCSOGCODSTAESTNAS, SCSOGCODESI, SCSOGDESINDRES, SCSOGDESNOM, SCSOGCODPRICIT, "
                    "SCSOGFLGS2F, SCSOGCODSECCIT, SCSOGFLGSES, SCSOGCODSTAALU, SCSOGCODSTASOG) VALUES ((SELECT "
                    "L_ICNTID FROM PYSETGETID('TCSOG_SOGEITEVO',0)), :ICSOGPERANNSCO, :SCSOGCODCAP, :ICSOGCODALU, "
                    ":SCSOGCODFIS, :SCSOGCODSCUUTE, :SCSOGCODFISSOG, :SCSOGDESCOG, :SCSOGCODCOMNAS, :SCSOGCODCOMRES, "
                    ":DCSOGDATAGGSOG, :DCSOGDATNAS, :SCSOGCODSTAESTNAS, :SCSOGCODESI, :SCSOGDESINDRES, :SCSOGDESNOM, "
                    ":SCSOGCODPRICIT, :SCSOGFLGS2F, :SCSOGCODSECCIT, :SCSOGFLGSES, :SCSOGCODSTAALU, "
                    ":SCSOGCODSTASOG)"));
            // Row n of righe comes from packet record n + 1, which is how a failed insert names
            // its pupil.
            for (int n = 0; n < righe.size(); ++n) {
                TQxArresto::Controlla();
                try {
                    TDokSql::Esegui(ins, m_db, righe.at(n));
                } catch (const TQxInterruzione &) {
                    throw;
                } catch (const std::exception &e) {
                    fail(QStringLiteral("alunno %1: %2")
                             .arg(certificato(cdsDatiSOGEI.recordAt(n + 1)), QString::fromUtf8(e.what())));
                }
            }
        }
        // The last stop check comes before the commit, so a stop here still commits nothing.
        TQxArresto::Controlla();
        t.Conferma(QStringLiteral("Impossibile confermare la transazione sul database"));
    } catch (const TQxInterruzione &) {
        throw;
    } catch (const std::exception &e) {
        // A statement that failed because the program is being stopped is the stop.
        TQxArresto::Controlla();
        // The failed checks of the first loop land here too: shown to the operator rather than
        // thrown, with false returned so ScaricaSede goes no further.
        m_io.ShowError(QStringLiteral("Impossibile popolare tabella dati certificati SOGEI\r\r\nERRORE: ")
                       + QString::fromUtf8(e.what())
                       + QStringLiteral("\r\nI dati certificati scaricati in precedenza sono rimasti invariati."));
        return false;
    }
    // The cache is written only after the commit, so it holds the same download as the staging.
    SalvaCache();
    // Adaptation notes are shown once, after success, one per line.
    if (!adattati.isEmpty())
        m_io.ShowWarning(adattati.join(QStringLiteral("\r\n")));
    return true;
}

void TdmZupDati::SalvaCache()
{
    // Names and tax codes of minors: a folder of the user's own, the file 0600.
    const QString cache = FileCache();
    QString errore;
    // Either the folder check or the private write can fail, and both throw with the cache path.
    if (!sidi::CartellaPropria(QFileInfo(cache).absolutePath(), &errore)
        || !sidi::ScriviFilePrivato(cache, cdsDatiSOGEI.toPacket(), &errore))
        fail(QStringLiteral("Impossibile salvare %1: %2").arg(QDir::toNativeSeparators(cache), errore));
}

void TdmZupDati::CreaAssociazione(const QString &sede, const QString &anno)
{
    // An inner join on the certified tax code: staged pupils with no local match, and local pupils
    // missing from the download, are left out. Sex is mapped both ways (local 1 M, 2 F, else U;
    // certified M 1, F 2, else 3), and places are resolved to TSRPC ids that ListaSet23 compares.
    QSqlQuery q = TDokSql::Esegui(
        m_db,
        QStringLiteral(
            "SELECT csog.*, ana.IANAID, ana.SANACOGNOME, ana.SANANOME, ana.DANANASCITA, ana.SANACODFISCALE, "
            "ana.ISEXID, CASE WHEN ana.ISEXID = 1 THEN 'M' WHEN ana.ISEXID = 2 THEN 'F' ELSE 'U' END AS "
            "sesso_desc_local, CASE WHEN csog.SCSOGFLGSES = 'M' THEN 1 WHEN csog.SCSOGFLGSES = 'F' THEN 2 ELSE 3 END "
            "AS sesso_id_sogei, COALESCE(scom_local.SSCOMCOD, srpc.SSRPCCODCATA) AS sscomcodcata_local, "
            "COALESCE(scom_local.SSCOMDESC, com.SCOMDESC) AS scomdesc_local, scom_local.SSCOMPROVCOD AS "
            "scomprov_local, scom_Sogei.SSCOMDESC AS scomdesc_Sogei, scom_sogei.SSCOMPROVCOD AS scomprov_Sogei, "
            "sta_local.SSTALDESC AS stadesc_local, COALESCE(sta_sogei.SSTALDESC, 'ITALIA') AS stadesc_sogei, CASE "
            "WHEN srpc.ICOMID IS NOT NULL THEN srpc.ISRPCID ELSE NULL END AS srpcid_com_local, srpc_sogei.ISRPCID "
            "AS srpcid_com_sogei, srpc_sta_local.ISRPCID AS srpcid_sta_local, srpc_sta_sogei.ISRPCID AS "
            "srpcid_sta_sogei FROM TCSOG_SOGEITEVO csog INNER JOIN TANA_ANAGRAFICHE ana ON ana.SANACODFISCALE = "
            "csog.SCSOGCODFISSOG LEFT JOIN TSRPC srpc ON srpc.ISRPCID = ana.ISRPCID LEFT JOIN TCOM_COMUNI com ON "
            "com.ICOMID = srpc.ICOMID LEFT JOIN TSCOM_COMUNI_SIDI scom_local ON scom_local.ISCOMID = com.ISCOMID "
            "LEFT JOIN TSTA_STATI sta_local ON sta_local.ISTAID = srpc.ISTAID LEFT JOIN TSRPC srpc_sta_local ON "
            "srpc_sta_local.ISTAID = sta_local.ISTAID AND srpc_sta_local.ICOMID IS NULL AND srpc_sta_local.IREGID "
            "IS NULL AND srpc_sta_local.ISTAID <> 1 LEFT JOIN TSCOM_COMUNI_SIDI scom_Sogei ON scom_Sogei.SSCOMCOD "
            "= csog.SCSOGCODCOMNAS LEFT JOIN TCOM_COMUNI com_sogei ON com_sogei.ISCOMID = scom_sogei.ISCOMID LEFT "
            "JOIN TSRPC srpc_sogei ON srpc_sogei.ICOMID = com_sogei.ICOMID AND srpc_sogei.DEND IS NULL LEFT JOIN "
            "TSTA_STATI sta_sogei ON sta_sogei.SSTACODSISSI = csog.SCSOGCODSTAESTNAS LEFT JOIN TSRPC srpc_sta_sogei "
            "ON srpc_sta_sogei.ISTAID = sta_sogei.ISTAID AND srpc_sta_sogei.ICOMID IS NULL AND "
            "srpc_sta_sogei.IREGID IS NULL AND srpc_sta_sogei.ISTAID <> 1 WHERE CSOG.ICSOGPERANNSCO = "
            ":ICSOGPERANNSCO AND CSOG.SCSOGCODSCUUTE = :SCSOGCODSCUUTE"),
        {{QStringLiteral(":ICSOGPERANNSCO"), anno.toInt()}, {QStringLiteral(":SCSOGCODSCUUTE"), sede}});
    // Replaces any earlier association; the grids are filled from it later by CaricaGriglia.
    cdsquSelDati = TZupQuery::Apri(q);
}

bool TdmZupDati::InGruppo(TZupPagina pagina, const Record &r)
{
    const QString s = sogei(r);
    // Both names must match exactly as stored, with no filtering or case folding.
    const bool nomiUguali = S(r, "SCSOGDESNOM") == S(r, "SANANOME") && S(r, "SCSOGDESCOG") == S(r, "SANACOGNOME");
    // States with a page of their own; any other state, and 50, 51, 52 and 98, goes to the
    // not-validated page.
    static const QStringList noti{QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("16"), QStringLiteral("22"),
                                  QStringLiteral("23"), QStringLiteral("97"), QStringLiteral("99")};
    switch (pagina) {
    case tsStart:
        return false;
    case tsOK:
        // tsOK takes every row: the bulk update covers all associated pupils.
        return true;
    case ts03:
        // Only state 03 rows whose names differ need review; an 03 row with equal names counts as
        // validated and goes to tsOtherState_Validate.
        return s == QLatin1String("03") && !nomiUguali;
    case ts16_22:
        return s == QLatin1String("16") || s == QLatin1String("22");
    case ts23:
        return s == QLatin1String("23");
    case ts99:
        return s == QLatin1String("99");
    case tsOtherState_Validate:
        return s == QLatin1String("00") || s == QLatin1String("97") || (s == QLatin1String("03") && nomiUguali);
    case tsOtherState_NotValidate:
        return s == QLatin1String("50") || s == QLatin1String("51") || s == QLatin1String("52")
               || s == QLatin1String("98") || !noti.contains(s);
    }
    return false;
}

Table &TdmZupDati::Griglia(TZupPagina pagina)
{
    switch (pagina) {
    case ts03: return cdsGriglia_03;
    case ts16_22: return cdsGriglia_16_22;
    case ts23: return cdsGriglia_23_ANA;
    case ts99: return cdsGriglia_99;
    case tsOtherState_Validate: return cdsGriglia_OtherState;
    case tsOtherState_NotValidate: return cdsGriglia_OtherState_NotValidate;
    case tsStart:
    case tsOK: break;
    }
    // Asking for the grid of tsStart or tsOK throws.
    fail(QStringLiteral("La pagina %1 non ha un elenco di alunni").arg(int(pagina)));
}

void TdmZupDati::CaricaGriglia(TZupPagina pagina)
{
    Table &griglia = Griglia(pagina);
    // The page filter replaces any earlier one rather than narrowing it.
    cdsquSelDati.clearFilter();
    cdsquSelDati.setFilter([pagina](const Record &r) { return InGruppo(pagina, r); });
    cdsquSelDati.first();
    // With no matching row nothing is copied into the grid.
    if (cdsquSelDati.recordCount() == 0)
        return;
    // Columns of the same name, then the two that take another one.
    QList<int> sorgenti;
    // Grid columns are matched to query columns by name once: sesso_id_local reads ISEXID and
    // sesso_desc_sogei reads SCSOGFLGSES, and a name the query lacks gives index -1 and an empty
    // value.
    for (int i = 0; i < griglia.fieldCount(); ++i) {
        QString nome = griglia.field(i).name;
        if (nome == QLatin1String("sesso_id_local"))
            nome = QStringLiteral("ISEXID");
        else if (nome == QLatin1String("sesso_desc_sogei"))
            nome = QStringLiteral("SCSOGFLGSES");
        sorgenti << cdsquSelDati.fieldIndex(nome);
    }
    QVariantList valori;
    for (int n = 1; n <= cdsquSelDati.recordCount(); ++n) {
        const Record r = cdsquSelDati.recordAt(n);
        valori.clear();
        for (int i = 0; i < griglia.fieldCount(); ++i) {
            // Every copied row starts unticked.
            if (griglia.field(i).name == QLatin1String("BANASELECT"))
                valori << false;
            else
                valori << (sorgenti[i] >= 0 ? r.value(sorgenti[i]) : QVariant());
        }
        griglia.append(valori);
    }
    griglia.first();
}

QString TdmZupDati::ChiaveNome(const QString &cognome, const QString &nome) const
{
    // Surname and name are filtered separately and joined by one space, so the key keeps that
    // space even though the filter drops spaces inside each part.
    return KIEFilterString.Filter(cognome) + QLatin1Char(' ') + KIEFilterString.Filter(nome);
}

void TdmZupDati::ControllaArresto()
{
    // A signal or the wait window's Interrompi: the same stop.
    if (!TQxArresto::Richiesto() && !TQxArresto::LavoroInterrotto())
        return;
    // The text is kept in Interruzione before throwing, so main can print it after the window has
    // closed.
    const TZupInterruzione e(RigheAggiornate);
    Interruzione = QString::fromUtf8(e.what());
    throw e;
}

void TdmZupDati::AggiornaTutti()
{
    RigheAggiornate = 0;
    // All associated rows are visited, whatever page filter an earlier grid load left.
    cdsquSelDati.clearFilter();
    const int totale = cdsquSelDati.recordCount();
    m_io.WaitShow(QStringLiteral("Aggiornamento dati in corso"), 0, totale);
    struct Nascondi
    {
        TQxInteraction &io;
        ~Nascondi() { io.WaitHide(); }
    } nascondi{m_io};
    // One prepared statement serves every row; DANAAGGSIDIIS takes the database's current date.
    QSqlQuery upd = TDokSql::Prepara(
        m_db, QStringLiteral("update TANA_ANAGRAFICHE ana set ana.LANAS2F = :LANAS2F, ana.SANACODALUSIDI = "
                             ":SANACODALUSIDI, ana.SANASTATOSOGEI = :SANASTATOSOGEI, ana.DANAAGGSOGEI = :DANAAGGSOGEI, "
                             "ANA.DANAAGGSIDIIS = CURRENT_DATE where ana.IANAID = :IANAID"));
    for (int n = 1; n <= totale; ++n) {
        ControllaArresto();
        const Record r = cdsquSelDati.recordAt(n);
        // The S2F flag must parse as an integer: " 1 " gives 1, while empty text stops the run
        // naming the pupil and the count so far.
        const QString s2f = S(r, "SCSOGFLGS2F").trimmed();
        bool ok = false;
        const int flag = s2f.toInt(&ok);
        if (!ok)
            interrotto(alunnoLocale(r), QStringLiteral("il flag S2F \"%1\" non è un numero intero.").arg(s2f),
                       RigheAggiornate);
        try {
            // Scrivi receives kAlunnoBloccato as the text to use when a pupil's row stays locked.
            TDokSql::Scrivi(upd, m_db,
                            {{QStringLiteral(":LANAS2F"), flag},
                             {QStringLiteral(":SANACODALUSIDI"),
                              r.isNull(QStringLiteral("ICSOGCODALU")) ? nullo(QMetaType::QString) : QVariant(S(r, "ICSOGCODALU"))},
                             {QStringLiteral(":SANASTATOSOGEI"), TDokSql::TestoNonNullo(sogei(r))},
                             {QStringLiteral(":DANAAGGSOGEI"), r.isNull(QStringLiteral("DCSOGDATAGGSOG"))
                                                                   ? nullo(QMetaType::QDate)
                                                                   : r.value(QStringLiteral("DCSOGDATAGGSOG"))},
                             {QStringLiteral(":IANAID"), r.value(QStringLiteral("IANAID"))}},
                            kAlunnoBloccato);
        } catch (const std::exception &e) {
            // A failure caused by a stop is reported as the stop; any other ends the run naming
            // the pupil.
            ControllaArresto();
            interrotto(alunnoLocale(r), QString::fromUtf8(e.what()), RigheAggiornate);
        }
        // Counted only after a successful write.
        ++RigheAggiornate;
        m_io.WaitStep(1, QString());
    }
}

void TdmZupDati::AggiornaSelezionati(Table &griglia, const std::function<Istruzione(const Record &)> &istruzione)
{
    RigheAggiornate = 0;
    // Only ticked rows are visited; the guard below clears this filter and hides the wait window
    // on every way out.
    griglia.setFilter([](const Record &r) { return r.value(QStringLiteral("BANASELECT")).toBool(); });
    griglia.first();
    struct Ripristina
    {
        Table &griglia;
        TQxInteraction &io;
        ~Ripristina()
        {
            griglia.clearFilter();
            io.WaitHide();
        }
    } ripristina{griglia, m_io};
    const int selezionati = griglia.recordCount();
    m_io.WaitShow(QStringLiteral("Aggiornamento dati in corso"), 0, selezionati);
    // No ticked row, or a No from the operator, returns with nothing written.
    if (selezionati == 0
        || !m_io.Confirm(QStringLiteral("Vuoi applicare gli aggiornamenti per le anagrafiche selezionate?"),
                         TMsgDlgType::mtWarning))
        return;
    // Statements are prepared once per distinct SQL text: Aggiorna23 builds a different SET list
    // for each row, so the cache is keyed by the text.
    QHash<QString, QSqlQuery> preparate;
    for (int n = 1; n <= selezionati; ++n) {
        ControllaArresto();
        const Record r = griglia.recordAt(n);
        try {
            // istruzione gives the SQL text and its bound values for this row.
            const auto [sql, valori] = istruzione(r);
            auto it = preparate.find(sql);
            if (it == preparate.end())
                it = preparate.insert(sql, TDokSql::Prepara(m_db, sql));
            TDokSql::Scrivi(*it, m_db, valori, kAlunnoBloccato);
        } catch (const std::exception &e) {
            ControllaArresto();
            interrotto(alunnoLocale(r), QString::fromUtf8(e.what()), RigheAggiornate);
        }
        ++RigheAggiornate;
        m_io.WaitStep(1, QString());
    }
}

void TdmZupDati::Aggiorna16_22()
{
    // Writes the certified tax code over the local one and stamps DANAAGGSIDIISANA with the
    // current date.
    AggiornaSelezionati(cdsGriglia_16_22, [](const Record &r) {
        return Istruzione{QStringLiteral("update TANA_ANAGRAFICHE ana set ana.SANACODFISCALE = :COD_FIS, "
                                         "ana.DANAAGGSIDIISANA = CURRENT_DATE WHERE ana.IANAID = :IANAID"),
                          {{QStringLiteral(":COD_FIS"), r.value(QStringLiteral("SCSOGCODFIS"))},
                           {QStringLiteral(":IANAID"), r.value(QStringLiteral("IANAID"))}}};
    });
}

void TdmZupDati::Aggiorna03()
{
    // Writes the certified names, or the local ones where the certified value is empty, and
    // rebuilds the name key from the pair written; a name is bound NULL only when the local value
    // was NULL and the written one is empty.
    AggiornaSelezionati(cdsGriglia_03, [this](const Record &r) {
        const QString cognome = nomeScritto(r, "SCSOGDESCOG", "SANACOGNOME");
        const QString nome = nomeScritto(r, "SCSOGDESNOM", "SANANOME");
        return Istruzione{
            QStringLiteral("update TANA_ANAGRAFICHE ana set ana.SANANOME = :NOME, ana.SANACOGNOME = :COGNOME, "
                           "ana.SANACOGNOMENOMEIDX = :SANACOGNOMENOMEIDX, ana.DANAAGGSIDIISANA = CURRENT_DATE WHERE "
                           "ana.IANAID = :IANAID"),
            {{QStringLiteral(":NOME"), r.isNull(QStringLiteral("SANANOME")) && nome.isEmpty() ? nullo(QMetaType::QString) : QVariant(nome)},
             {QStringLiteral(":COGNOME"), r.isNull(QStringLiteral("SANACOGNOME")) && cognome.isEmpty() ? nullo(QMetaType::QString) : QVariant(cognome)},
             {QStringLiteral(":SANACOGNOMENOMEIDX"), ChiaveNome(cognome, nome)},
             {QStringLiteral(":IANAID"), r.value(QStringLiteral("IANAID"))}}};
    });
}

// Builds SET fragments only for the fields that differ, each ending in a comma so that the fixed
// tail of Aggiorna23's statement can follow.
TdmZupDati::Set23 TdmZupDati::ListaSet23(const Record &r) const
{
    Set23 s;
    bool nomi = false;
    // A certified name left empty keeps the local one.
    const QString cognome = nomeScritto(r, "SCSOGDESCOG", "SANACOGNOME");
    const QString nome = nomeScritto(r, "SCSOGDESNOM", "SANANOME");
    // An empty certified surname never overwrites; a differing one does.
    if (!S(r, "SCSOGDESCOG").isEmpty() && S(r, "SCSOGDESCOG") != S(r, "SANACOGNOME")) {
        s.Lista += QStringLiteral(" ana.SANACOGNOME = :COGNOME, ");
        s.Valori.append({QStringLiteral(":COGNOME"), r.value(QStringLiteral("SCSOGDESCOG"))});
        nomi = true;
    }
    if (!S(r, "SCSOGDESNOM").isEmpty() && S(r, "SCSOGDESNOM") != S(r, "SANANOME")) {
        s.Lista += QStringLiteral(" ana.SANANOME = :NOME, ");
        s.Valori.append({QStringLiteral(":NOME"), r.value(QStringLiteral("SCSOGDESNOM"))});
        nomi = true;
    }
    // The key is rebuilt from the pair as written, which mixes certified and local parts when only
    // one of them changed.
    if (nomi) {
        s.Lista += QStringLiteral(" ana.SANACOGNOMENOMEIDX = :SANACOGNOMENOMEIDX, ");
        s.Valori.append({QStringLiteral(":SANACOGNOMENOMEIDX"), ChiaveNome(cognome, nome)});
    }
    // Birth dates are compared as dates, and a certified NULL date is written as NULL.
    if (r.value(QStringLiteral("DCSOGDATNAS")).toDate() != r.value(QStringLiteral("DANANASCITA")).toDate()) {
        s.Lista += QStringLiteral(" ana.DANANASCITA = :DATANASCITA, ");
        s.Valori.append({QStringLiteral(":DATANASCITA"), r.isNull(QStringLiteral("DCSOGDATNAS"))
                                                             ? nullo(QMetaType::QDate)
                                                             : r.value(QStringLiteral("DCSOGDATNAS"))});
    }
    const int comLocale = r.asInteger(QStringLiteral("srpcid_com_local"));
    const int comSogei = r.asInteger(QStringLiteral("srpcid_com_sogei"));
    const int staLocale = r.asInteger(QStringLiteral("srpcid_sta_local"));
    const int staSogei = r.asInteger(QStringLiteral("srpcid_sta_sogei"));
    // The certified place wins only when it is known: local comune 0 and certified 57 gives 57,
    // two different nonzero comuni give the certified one, and an equal comune falls to the state
    // check, where local 5 and certified 0 leave the place unchanged.
    int luogo = 0;
    if (comLocale != 0 && comSogei != 0 && comLocale != comSogei)
        luogo = comSogei;
    else if (comLocale == 0 && comSogei != 0)
        luogo = comSogei;
    else if (staLocale != staSogei && staSogei != 0)
        luogo = staSogei;
    if (luogo != 0) {
        s.Lista += QStringLiteral(" ana.ISRPCID = :ISRPCID, ");
        s.Valori.append({QStringLiteral(":ISRPCID"), luogo});
    }
    // Sex is compared as ids, the local ISEXID against the certified 1, 2 or 3 from the query.
    if (r.asInteger(QStringLiteral("sesso_id_local")) != r.asInteger(QStringLiteral("sesso_id_sogei"))) {
        s.Lista += QStringLiteral(" ana.ISEXID = :ISEXID, ");
        s.Valori.append({QStringLiteral(":ISEXID"), r.asInteger(QStringLiteral("sesso_id_sogei"))});
    }
    return s;
}

void TdmZupDati::Aggiorna23()
{
    AggiornaSelezionati(cdsGriglia_23_ANA, [this](const Record &r) {
        // The tax code and the date are always set, so the statement stays valid even when
        // ListaSet23 adds nothing.
        Set23 s = ListaSet23(r);
        s.Valori.append({QStringLiteral(":COD_FIS"), r.value(QStringLiteral("SCSOGCODFIS"))});
        s.Valori.append({QStringLiteral(":IANAID"), r.value(QStringLiteral("IANAID"))});
        return Istruzione{QStringLiteral(" Update TANA_ANAGRAFICHE ana SET %1 ana.SANACODFISCALE = :COD_FIS, "
                                         "ana.DANAAGGSIDIISANA = CURRENT_DATE where ana.IANAID = :IANAID ")
                              .arg(s.Lista),
                          s.Valori};
    });
}

// Takes the page being left: applies that page's update, if it has one, then loads the next page's
// grid; 99 and the validated other-state page only load the next grid, and any other page does
// nothing.
void TdmZupDati::LasciaPagina(int pagina)
{
    // Reset so a page with no update reports zero rows written.
    RigheAggiornate = 0;
    switch (pagina) {
    case tsOK:
        AggiornaTutti();
        CaricaGriglia(ts03);
        break;
    case ts03:
        Aggiorna03();
        CaricaGriglia(ts16_22);
        break;
    case ts16_22:
        Aggiorna16_22();
        CaricaGriglia(ts23);
        break;
    case ts23:
        Aggiorna23();
        CaricaGriglia(ts99);
        break;
    case ts99:
        CaricaGriglia(tsOtherState_Validate);
        break;
    case tsOtherState_Validate:
        CaricaGriglia(tsOtherState_NotValidate);
        break;
    default:
        break;
    }
}
