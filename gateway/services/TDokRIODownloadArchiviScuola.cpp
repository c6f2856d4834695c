/*
 * Downloads a school's archives in one call to SIDI's archive service and turns the eight lists of
 * the answer into eight datasets, returned as packets. RigheArchivio holds one Lista per list.
 * Each Lista pairs the list's property index in OutputAnagraficaArchivi with a dataset and a
 * DokRighe that copies item properties into columns. Invoke receives a callback that passes each
 * item of these lists to Aggiungi while the answer is parsed. Afterwards AggiungiRisposta adds
 * whatever items the answer still holds. The packets are handed out only when the answer's esito
 * is 1.
 */
#include "TDokRIODownloadArchiviScuola.h"

#include "DokRighe.h"
#include "TNefDati.h"

#include <ArchiviSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::ArchiviSidiWSTrs;
using sidi::Value;

namespace {

using A = ArchiviSidiWSTrs;

// One packet of the archive: the list of the answer it comes from, its
// dataset and how an item becomes a row.
struct Lista
{
    // proprieta is the list's position among the properties of OutputAnagraficaArchivi; Aggiungi
    // and the parsing callback match items by this index. anno and mecc are the column positions
    // that DokRighe gives for the year and school code when the matching flag asks for them,
    // otherwise -1. righe is built from t, so t must stay declared before it.
    Lista(const char16_t *nome, dataset::Table tabella, const sidi::Type &tipo,
          std::initializer_list<TDokRIOCampo> voci, bool annoDaChiamata, bool meccDaChiamata)
        : proprieta(A::OutputAnagraficaArchivi().indexOf(nome)), t(std::move(tabella)), righe(t, tipo, voci),
          anno(annoDaChiamata ? righe.Colonna("annoScolastico") : -1),
          mecc(meccDaChiamata ? righe.Colonna("codiceDeboleScuola") : -1)
    {
    }

    int proprieta;
    dataset::Table t;
    // Maps the item's properties to this dataset's columns; riga calls it once per row.
    DokRighe righe;
    // The header columns some lists take from the call instead of the item.
    int anno;
    int mecc;
    // Multi-grade classes: one row per component class, which adds its own columns.
    std::unique_ptr<DokRighe> componente;
};

// The eight packets, filled one item at a time as the answer is read.
class RigheArchivio
{
public:
    // The push order fixes the order of the packets. The flags decide which header values come
    // from the call. For example, listaTempoScuola takes both the year and the school, while
    // listaClassiSidi takes neither.
    RigheArchivio(const QString &Mecc, const QString &Anno) : m_mecc(Mecc), m_anno(Anno)
    {
        m_liste.push_back(std::make_unique<Lista>(
            u"listaSediSidi", TNefDati::CreateOutput(4), A::SedeSidi(),
            std::initializer_list<TDokRIOCampo>{{u"codiceDeboleScuola", "codiceDeboleScuola"},
                                                  {u"codiceForteScuola", "codiceForteScuola"},
                                                  {u"indirizzo", "indirizzo"},
                                                  {u"descr", "descr"},
                                                  {u"codComuneSidi", "codComuneSidi"},
                                                  {u"fax", "fax"},
                                                  {u"telefono", "Telefono"},
                                                  {u"cap", "Cap"},
                                                  {u"codiceSede", "codiceSedeSidi"},
                                                  {u"dataFineValidita", "dataFineValidita", TDokRIOCampo::Data},
                                                  {u"dataInizioValidita", "dataInizioValidita", TDokRIOCampo::Data}},
            true, false));
        m_liste.push_back(std::make_unique<Lista>(
            u"listaTempoScuola", TNefDati::InitOutputTempoScuolaSidi(), A::TempoScuolaSidi(),
            std::initializer_list<TDokRIOCampo>{{u"ordineScuola", "OrdineScuola"},
                                                  {u"tempoScuola", "TempoScuola"},
                                                  {u"descrTempoScuola", "DescrTempoScuola"}},
            true, true));
        m_liste.push_back(std::make_unique<Lista>(
            u"listaFrazioneTemporale", TNefDati::InitOutputFrazioneTemporaleSidi(), A::FrazioneTemporaleSidi(),
            std::initializer_list<TDokRIOCampo>{{u"tipoFrazioneTemporale", "TipoFrazioneTemporale"},
                                                  {u"frazioneTemporale", "FrazioneTemporale"},
                                                  {u"indicatorePresenzaEsiti", "IndicatorePresenzaEsiti"},
                                                  {u"descrFrazioneTemporale", "DescrFrazioneTemporale"}},
            true, true));
        // The class layout's other columns have no source in this answer and stay empty.
        m_liste.push_back(std::make_unique<Lista>(
            u"listaClassiSidi", TNefDati::InitOutputClassiSidi(), A::ClasseSidi(),
            std::initializer_list<TDokRIOCampo>{{u"annoScolastico", "annoScolastico"},
                                                  {u"codiceDeboleScuola", "codiceDeboleScuola"},
                                                  {u"codicePluriclasse", "CodicePluriClasse"},
                                                  {u"annoCronologico", "AnnoCronologico"},
                                                  {u"sezione", "Sezione"},
                                                  {u"tempoScuola", "TempoScuola"},
                                                  {u"codiceSedeSidi", "CodiceSedeSidi"}},
            false, false));
        m_liste.push_back(std::make_unique<Lista>(
            u"listaPluriclassiSidi", TNefDati::InitOutputAnagrafePluriclasse(), A::PluriclasseSidi(),
            std::initializer_list<TDokRIOCampo>{{u"annoScolastico", "annoScolastico"},
                                                  {u"codiceDeboleScuola", "codiceDeboleScuola"},
                                                  {u"descrizione", "DescrPluriclasse"},
                                                  {u"codPluriclasseSidi", "CodPluriclasse"},
                                                  {u"codiceSede", "CodSedeSidi"}},
            false, false));
        // This attaches to the list pushed just before it, the multi-grade classes, so it must
        // stay directly after that push.
        m_liste.back()->componente = std::make_unique<DokRighe>(
            m_liste.back()->t, A::ClasseComponente(),
            std::initializer_list<TDokRIOCampo>{{u"annoCronologico", "AnnoCronologico"}, {u"sezione", "Sezione"}});
        m_liste.push_back(std::make_unique<Lista>(
            u"listaIndirizziSidi", TNefDati::InitOutputIndirizzoSidi(), A::IndirizzoSidi(),
            std::initializer_list<TDokRIOCampo>{{u"codiceDeboleScuola", "codiceDeboleScuola"},
                                                  {u"classificaz", "ClassificazioneMinisteriale"},
                                                  {u"descr", "DescrIndirizzo"},
                                                  {u"codIndSidi", "IndirizzoScuola"},
                                                  {u"percorso", "PercorsoDidattico"},
                                                  {u"indirizzoMinist", "IndirizzoMinisteriale"}},
            true, false));
        m_liste.push_back(std::make_unique<Lista>(
            u"listaTipoInterruzFrequenzaSidi", TNefDati::InitOutputTipoInterruzFrequenza(),
            A::TipoInterruzioneFrequenzaSidi(),
            std::initializer_list<TDokRIOCampo>{{u"annoSco", "annoScolastico"},
                                                  {u"fasciaEtaFin", "FasciaEtaFin"},
                                                  {u"codiceInterruzione", "CodiceInterruzione"},
                                                  {u"fasciaEtaIni", "FasciaEtaIni"},
                                                  {u"statoAlunno", "StatoAlunno"},
                                                  {u"descrInterruzione", "DescrInterruzione"}},
            false, true));
        m_liste.push_back(std::make_unique<Lista>(
            u"listaIndirizzoMinisteriale", TNefDati::InitOutputIndirizzoMinisteriale(),
            A::IndirizzoMinisterialeSidi(),
            std::initializer_list<TDokRIOCampo>{{u"classificazioneMinisteriale", "ClassificazioneMinisteriale"},
                                                  {u"tipoIstituto", "TipoIstituto"},
                                                  {u"descrIndirizzoMinisteriale", "DescrIndirizzoMinisteriale"},
                                                  {u"codPiaora", "CodPiaora"},
                                                  {u"durataAnni", "DurataAnni"},
                                                  {u"indirizzoMinisteriale", "IndirizzoMinisteriale"},
                                                  {u"codCon", "CodCon"},
                                                  {u"settore", "Settore"},
                                                  {u"annoCorso", "AnnoCorso"}},
            true, true));
    }

    // The rows of one item of the answer's list number proprieta; false
    // when that property is no list of the archive.
    bool Aggiungi(int proprieta, const Value &item)
    {
        // A linear search over the eight lists; the first list whose index matches takes the item.
        for (const auto &l : m_liste) {
            if (l->proprieta != proprieta)
                continue;
            // For a multi-grade class with three components, this gives three rows. Each row
            // repeats the class's own columns and adds that component's AnnoCronologico and
            // Sezione.
            if (!l->componente) {
                riga(*l, item, nullptr);
            } else {
                // A multi-grade class without components gives no row.
                for (const Value &c : DokRighe::Campo(item, u"classiComponenti").items())
                    riga(*l, item, &c);
            }
            // True even when a multi-grade class without components wrote no row: the item still
            // counts as taken.
            return true;
        }
        // False leaves the item to the parser, because the callback in estraiSidiArchiviScuola
        // returns this value.
        return false;
    }

    // Every item of the lists an answer still holds.
    void AggiungiRisposta(const Value &risposta)
    {
        for (const auto &l : m_liste) {
            // The list is read by its property name, taken from the type at the index stored in
            // the Lista.
            for (const Value &item : DokRighe::Campo(risposta, A::OutputAnagraficaArchivi().properties()[l->proprieta].name).items())
                Aggiungi(l->proprieta, item);
        }
    }

    QByteArrayList Pacchetti() const
    {
        QByteArrayList out;
        // One packet per dataset, in the order of m_liste.
        for (const auto &l : m_liste)
            out.append(l->t.toPacket());
        return out;
    }

private:
    void riga(Lista &l, const Value &item, const Value *componente)
    {
        // The row is posted only after the header values, the item's columns and, if present, the
        // component's columns are all set.
        l.t.appendRecord();
        if (l.anno >= 0)
            l.t.setValue(l.anno, m_anno);
        if (l.mecc >= 0)
            l.t.setValue(l.mecc, m_mecc);
        l.righe.Copia(item);
        if (componente)
            l.componente->Copia(*componente);
        l.t.post();
    }

    QString m_mecc;
    QString m_anno;
    std::vector<std::unique_ptr<Lista>> m_liste;
};

} // namespace

TDokRIODownloadArchiviScuola::TDokRIODownloadArchiviScuola(TNefLog *logPrincipale, TNefLog *logDownload,
                                                           QObject *parent)
    : TDokWSRIO("TDokRIODownloadArchiviScuola", logPrincipale, logDownload, parent)
{
}

QString TDokRIODownloadArchiviScuola::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(ArchiviSidiWSTrs::port().portName);
}

Value TDokRIODownloadArchiviScuola::estraiSidiArchiviScuola(const QString &Mecc, const QString &Anno,
                                                            QByteArrayList &Output)
{
    PreparaDownload(nullptr, Mecc, Anno);
    // Items become rows as they are read; the packets are kept only for esito 1.
    RigheArchivio righe(Mecc, Anno);
    const sidi::Type &tipo = A::OutputAnagraficaArchivi();
    Value risposta = Invoke(A::estraiAnagraficaArchivi(), {FHeaderOp}, {},
                            [&](const sidi::Type &owner, int proprieta, Value &item) {
                                // The address comparison accepts only items that belong directly
                                // to OutputAnagraficaArchivi. Components of a multi-grade class
                                // belong to another type, so they stay inside their class item for
                                // Aggiungi to expand. A property index of another type can
                                // therefore never be mistaken for an archive list.
                                return &owner == &tipo && righe.Aggiungi(proprieta, item);
                            });
    // Adds the list items the callback did not take during parsing.
    righe.AggiungiRisposta(risposta);
    // On any other esito the rows already built are dropped and Output keeps its previous value.
    if (DokRighe::Campo(risposta, u"esito").toInt() == 1)
        Output = righe.Pacchetti();
    return risposta;
}
