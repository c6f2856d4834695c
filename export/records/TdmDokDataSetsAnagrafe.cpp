/*
 * Holds the tables of the start-of-year and infanzia exports and writes them out as record files
 * whose names share one prefix and one time stamp. The two public writers only build that prefix
 * with partiNome and choose their flow list and the pupil table to check. SalvaFlussi does the
 * work: it refuses when no pupil record is acceptable, stamps the names with the given time,
 * writes the optional empty descriptor and then each flow in list order through TDokUtil. Each
 * file written is appended to ElencoFile, which SvuotaStore empties together with the tables, so
 * the list reads empty after SvuotaStore.
 */
#include "TdmDokDataSetsAnagrafe.h"

#include "TDokUtil.h"

#include <stdexcept>

// Column widths are those of SIDI's record layouts; a longer value is cut when
// stored, so the files never carry more than SIDI accepts.
TdmDokDataSetsAnagrafe::TdmDokDataSetsAnagrafe()
    : cdsAnnoScolastico(AggiungiTabella(QStringLiteral("cdsAnnoScolastico"), {
        {"Fine", 10},
        {"Inizio", 10},
        {"AnnoScolastico", 4},
        {"OrdineScuola", 7},
    }))
    , cdsScuola(AggiungiTabella(QStringLiteral("cdsScuola"), {
        {"CodCap", 5},
        {"CodFiscaleScuola", 16},
        {"CodMeccForte", 16},
        {"CodMeccDebole", 16},
        {"CodComune", 21},
        {"Email1", 50},
        {"Email2", 50},
        {"RiservatoGestore1", 4},
        {"RiservatoGestore2", 4},
        {"RiservatoGestore3", 4},
        {"RiservatoGestore4", 4},
        {"RiservatoGestore5", 20},
        {"RiservatoGestore6", 20},
        {"IDScuola", 21},
        {"IndirizzoScuola", 50},
        {"NomeScuola", 80},
        {"CodScuolaUtente", 2},
        {"FlagPersonaGiuridica", 1},
        {"SiglaScuola", 16},
        {"IndirizzoInternet", 50},
        {"Telefono1", 20},
        {"Telefono2", 20},
        {"TipoScuola", 80},
        {"DecretoMinisteriale", 50},
        {"Tipo", 4},
        {"FlagIstitutoDichiarante", 1},
    }))
    , cdsMaterie(AggiungiTabella(QStringLiteral("cdsMaterie"), {
        {"IDMateria", 13},
    }))
    , cdsAlunni(AggiungiTabella(QStringLiteral("cdsAlunni"), {
        {"DataAggSogei", 10},
        {"DataNascita", 10},
        {"CodAlunnoMinisteriale", kRecordInteger},
        {"FlagCodFiscFittizio", kRecordInteger},
        {"RiservatoGestore1", kRecordInteger},
        {"Flags2f", kRecordInteger},
        {"AnniFrequenzaScuolaMaterna", kRecordInteger},
        {"RiservatoGestore2", 512},
        {"RiservatoGestore3", 512},
        {"RiservatoGestore4", 10},
        {"CodCap", 5},
        {"CodFiscAlunno", 16},
        {"CodCittadinanza1", 9},
        {"CodCittadinanza2", 9},
        {"CodComuneNascita", 21},
        {"Cognome", 30},
        {"CodComuneResidenza", 21},
        {"Distretto", 4},
        {"RiservatoGestore5", 50},
        {"FlagStraniero", 1},
        {"Frazione", 9},
        {"CodGruppoNomade", 4},
        {"RiservatoGestore6", 2},
        {"IDAlunno", 21},
        {"Indirizzo", 50},
        {"RiservatoGestore7", 512},
        {"Matricola", 16},
        {"RiservatoGestore8", 50},
        {"RiservatoGestore9", 1},
        {"Nome", 30},
        {"RiservatoGestore10", 1},
        {"IDScuola", 21},
        {"Sesso", 1},
        {"IndFrequenzaScuolaMaterna", 1},
        {"StatoCivile", 1},
        {"StatoNascita", 9},
        {"CodStatoSogei", 2},
        {"RiservatoGestore11", 20},
        {"RiservatoGestore12", 20},
        {"RiservatoGestore13", 20},
        {"LuogoNascitaStaEstero", 100},
    }))
    , cdsEsiti(AggiungiTabella(QStringLiteral("cdsEsiti"), {
        {"IDEsito", 9},
    }))
    , cdsObbligoFormativo(AggiungiTabella(QStringLiteral("cdsObbligoFormativo"), {
        {"IDObbligoFormativo", 7},
    }))
    , cdsCurriculum(AggiungiTabella(QStringLiteral("cdsCurriculum"), {
        {"DataIscrizione", 10},
        {"DataTrasferimento", 10},
        {"CreditoScolastico", kRecordInteger},
        {"AnnoCorso", kRecordInteger},
        {"RiservatoGestore1", kRecordInteger},
        {"OreSettimanali", kRecordInteger},
        {"PosRegistro", kRecordInteger},
        {"RiservatoGestore3", kRecordInteger},
        {"RiservatoGestore4", kRecordInteger},
        {"NumeroIscrizioni", kRecordInteger},
        {"IDAlunno", 21},
        {"AnnoScolastico", 4},
        {"RiservatoGestore5", 8},
        {"RiservatoGestore6", 8},
        {"RiservatoGestore7", 8},
        {"RiservatoGestore8", 8},
        {"RiservatoGestore9", 8},
        {"RiservatoGestore10", 8},
        {"RiservatoGestore11", 8},
        {"RiservatoGestore12", 8},
        {"RiservatoGestore13", 4},
        {"ValoreCreditoFormativo", 512},
        {"IDCorso", 9},
        {"IDEsitoFinale", 9},
        {"IDMateriaEsonerata1", 13},
        {"IDMateriaEsonerata2", 13},
        {"IDMateriaEsonerata3", 13},
        {"RiservatoGestore14", 9},
        {"RiservatoGestore15", 9},
        {"FlagSitScolasticaAttiva", 1},
        {"FlagAnticipoEsame", 1},
        {"RiservatoGestore16", 1},
        {"FlagDopoMensa", 1},
        {"FlagEsamePrivatista", 1},
        {"RiservatoGestore17", 1},
        {"FlagMensa", 1},
        {"FlagPrivatista", 1},
        {"FlagTrasferito", 1},
        {"CodGiudizioFinale", 4},
        {"DescGiudizioBreve", 1024},
        {"RiservatoGestore19", 4},
        {"IDMateriaAlternativa1", 13},
        {"IDMateriaAlternativa2", 13},
        {"IDMateriaAlternativa3", 13},
        {"CodMezzoTrasporto1", 4},
        {"CodMezzoTrasporto2", 4},
        {"GiudizzioNonAmmissione", 1024},
        {"DescNote", 512},
        {"IDObbligoFormativo", 7},
        {"IDOrarioSettimanale", 4},
        {"PostScuola", kRecordInteger},
        {"PreScuola", 1},
        {"SitProg", 4},
        {"RiservatoGestore21", 16},
        {"IDPianoStudio1", 21},
        {"IDPianoStudio2", 21},
        {"IDScuola", 21},
        {"RiservatoGestore22", 16},
        {"Sezione", 4},
        {"RiservatoGestore23", 9},
        {"RiservatoGestore24", 6},
        {"RiservatoGestore25", 6},
        {"RiservatoGestore26", 6},
        {"ValutaAnnoScol", kRecordInteger},
        {"DataInizioFrequenza", 10},
        {"PrimaFrazTemporale", 4},
        {"RientroPome", 1},
        {"IDSede", 9},
        {"EsameIdoneita", 1},
    }))
    , cdsScuInf(AggiungiTabella(QStringLiteral("cdsScuInf"), {
        {"CodMeccDebole", 16},
        {"CodComune", 21},
        {"IdScuola", 21},
    }))
    , cdsSediInf(AggiungiTabella(QStringLiteral("cdsSediInf"), {
        {"Cap", 5},
        {"CodComune", 21},
        {"DenominazioneSede", 50},
        {"Fax", 20},
        {"IDSede", 9},
        {"IndirizzoSede", 50},
        {"IDScuola", 21},
        {"Telefono", 20},
        {"DataInizioVal", 10},
        {"DataFineVal", 10},
    }))
    , cdsSezInf(AggiungiTabella(QStringLiteral("cdsSezInf"), {
        {"AnnoScolastico", 4},
        {"IDScuola", 21},
        {"IDSede", 9},
        {"DenominazioneSezione", 25},
        {"IdTempoFunzionamento", 9},
        {"FlgSezPrimavera", kRecordInteger},
        {"FlgFinanziato", kRecordInteger},
        {"NrGiorniSett", kRecordInteger},
    }))
    , cdsAluInf(AggiungiTabella(QStringLiteral("cdsAluInf"), {
        {"DataNascita", 10},
        {"CodAlunnoMinisteriale", kRecordInteger},
        {"FlagCodFiscFittizio", kRecordInteger},
        {"AnniFrequenzaScuolaMaterna", kRecordInteger},
        {"CodCap", 5},
        {"CodFiscAlunno", 16},
        {"CodCittadinanza1", 9},
        {"CodCittadinanza2", 9},
        {"CodComuneNascita", 21},
        {"Cognome", 30},
        {"CodComuneResidenza", 21},
        {"IDAlunno", 21},
        {"Indirizzo", 50},
        {"Matricola", 16},
        {"Nome", 30},
        {"IDScuola", 21},
        {"Sesso", 1},
        {"StatoNascita", 9},
        {"LuogoNascitaStaEstero", 100},
    }))
    , cdsCurrInf(AggiungiTabella(QStringLiteral("cdsCurrInf"), {
        {"DataTrasferimento", 10},
        {"OreSettimanali", kRecordInteger},
        {"IDAlunno", 21},
        {"AnnoScolastico", 4},
        {"SitProg", 4},
        {"IDScuola", 21},
        {"DataInizioFrequenza", 10},
        {"IDSede", 9},
        {"DenominazioneSezione", 25},
        {"FlagTrasferito", 1},
    }))
{
}

void TdmDokDataSetsAnagrafe::SvuotaStore()
{
    // The base class empties the tables. Clearing the list afterwards only forgets the names;
    // files already written stay on disk.
    TDokRecordStore::SvuotaStore();
    ElencoFile.clear();
}

namespace {

// Joins the parts with no separator, in this fixed order. SalvaFlussi then adds the time stamp and
// each flow's ending, so an empty part just makes the name shorter.
QString partiNome(const QString &CodMecc, const QString &CodPrenotazione, const QString &IdScuola4,
                  const QString &AnnoInizio, const QString &CodiceFlusso, const QString &Produttore,
                  const QString &DataTracciato)
{
    return CodMecc + CodPrenotazione + IdScuola4 + AnnoInizio + CodiceFlusso + Produttore + DataTracciato;
}

// True as soon as one record has no valid E value or an E of 0. False for an empty table, or for
// one where every record carries an E other than 0.
bool haAlunniValidi(const dataset::Table &t)
{
    const int e = t.fieldIndex(QStringLiteral("E"));
    for (int n = 1; n <= t.recordCount(); ++n) {
        const QVariant v = t.recordAt(n).value(e);
        if (!v.isValid() || v.toInt() == 0)
            return true;
    }
    return false;
}

} // namespace

// TipoConDescrittore is the Tipo value that asks for the descriptor. The start-of-year writer
// passes 0 and the infanzia writer passes 1. So with Tipo 1 the start-of-year export writes no
// descriptor, and with Tipo 0 the infanzia export writes none.
void TdmDokDataSetsAnagrafe::SalvaFlussi(dataset::Table &Alunni, int TipoConDescrittore, const QList<Flusso> &flussi,
                                         QString &Timbro, const QString &Cartella, const QString &Parti, int Tipo,
                                         const QDateTime &Adesso)
{
    // Checked before the stamp and before any file, so a refused run leaves Timbro, the folder and
    // ElencoFile untouched.
    if (!haAlunniValidi(Alunni))
        throw TDokNessunAlunnoValido();
    // Twelve digits, down to the minute. Two runs in the same minute with the same parts build the
    // same names.
    Timbro = Adesso.toString(QStringLiteral("yyyyMMddHHmm"));
    const QString nomi = Parti + Timbro;
    // Each file is listed as soon as it exists: when a later one fails, the run
    // still deletes those already written.
    if (Tipo == TipoConDescrittore) {
        // With Cartella "out/", Parti "P" and Timbro "T", the descriptor is "out/##PT.DAT".
        const QString descrittore = Cartella + QStringLiteral("##") + nomi + QStringLiteral(".DAT");
        // An empty QByteArray still goes through the shared writer, so the descriptor gets the
        // same whole-or-nothing writing as the record files.
        TDokUtil::ScriviFile(descrittore, QByteArray());
        ElencoFile.append(descrittore);
    }
    // Files are written in list order. A throw from one file stops the loop and leaves this
    // method; the files before it stay written and listed.
    for (const Flusso &f : flussi) {
        // With the same parts as the descriptor, the pupil flow of the start-of-year list becomes
        // "out/PT002TB_ALU_ALUNNI.TXT".
        const QString nome = Cartella + nomi + QLatin1String(f.Tipo) + QStringLiteral(".TXT");
        // Only records with an E of 0 reach the file, since TestoDataSet skips the rest. A record
        // still being edited is posted first.
        TDokUtil::SalvaDataSetSuFile(*f.Tabella, nome);
        ElencoFile.append(nome);
    }
}

// The entries point into this store's own tables, so the list is usable only while the store
// lives.
QList<TdmDokDataSetsAnagrafe::Flusso> TdmDokDataSetsAnagrafe::FlussiAvvio()
{
    // cdsMaterie, cdsEsiti and cdsObbligoFormativo appear in neither list, so no file is written
    // for them here.
    return {{&cdsScuola, "001TB_USR_USER"}, {&cdsAlunni, "002TB_ALU_ALUNNI"}, {&cdsCurriculum, "003TB_ALU_SIT"}};
}

QList<TdmDokDataSetsAnagrafe::Flusso> TdmDokDataSetsAnagrafe::FlussiInfanzia()
{
    // Six flows, with cdsAnnoScolastico first. Only this list writes that table.
    return {{&cdsAnnoScolastico, "001TB_USR_AS"}, {&cdsScuInf, "004TB_USR_USER"},
            {&cdsSediInf, "005TB_USR_SEDI"},      {&cdsSezInf, "006TB_ALU_SEZ_ANAG"},
            {&cdsAluInf, "007TB_ALU_ALUNNI"},     {&cdsCurrInf, "008TB_ALU_SIT"}};
}

void TdmDokDataSetsAnagrafe::SalvaFlussiAvvio(QString &Timbro, const QString &Cartella, const QString &CodMecc,
                                              const QString &CodPrenotazione, const QString &IdScuola4,
                                              const QString &AnnoInizio, const QString &CodiceFlusso,
                                              const QString &Produttore, const QString &DataTracciato, int Tipo,
                                              const QDateTime &Adesso)
{
    // cdsAlunni decides whether anything is written, and 0 is the Tipo that adds the descriptor
    // for this export.
    SalvaFlussi(cdsAlunni, 0, FlussiAvvio(), Timbro, Cartella,
                partiNome(CodMecc, CodPrenotazione, IdScuola4, AnnoInizio, CodiceFlusso, Produttore, DataTracciato),
                Tipo, Adesso);
}

void TdmDokDataSetsAnagrafe::SalvaFlussiInfanzia(QString &Timbro, const QString &Cartella, const QString &CodMecc,
                                                 const QString &CodPrenotazione, const QString &IdScuola4,
                                                 const QString &AnnoInizio, const QString &CodiceFlusso,
                                                 const QString &Produttore, const QString &DataTracciato, int Tipo,
                                                 const QDateTime &Adesso)
{
    // cdsAluInf is the pupil table checked here, and Tipo 1 adds the descriptor.
    SalvaFlussi(cdsAluInf, 1, FlussiInfanzia(), Timbro, Cartella,
                partiNome(CodMecc, CodPrenotazione, IdScuola4, AnnoInizio, CodiceFlusso, Produttore, DataTracciato),
                Tipo, Adesso);
}
