#include "TDokRIODownloadArchiviScuola.h"

#include "DokRighe.h"
#include "TNefDati.h"

#include <ArchiviSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::ArchiviSidiWSTrs;
using sidi::Value;

namespace {

// One row per item of the list: the mapped properties, and the header
// columns that some lists take from the call instead of the item.
void riempi(dataset::Table &t, const Value &lista, const sidi::Type &tipo,
            std::initializer_list<DokRighe::Voce> voci, bool annoDaChiamata, bool meccDaChiamata,
            const QString &Mecc, const QString &Anno)
{
    DokRighe righe(t, tipo, voci);
    const int anno = annoDaChiamata ? righe.Colonna("annoScolastico") : -1;
    const int mecc = meccDaChiamata ? righe.Colonna("codiceDeboleScuola") : -1;
    for (const Value &item : lista.items()) {
        t.appendRecord();
        if (anno >= 0)
            t.setValue(anno, Anno);
        if (mecc >= 0)
            t.setValue(mecc, Mecc);
        righe.Copia(item);
        t.post();
    }
}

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
    const Value risposta = Invoke(ArchiviSidiWSTrs::estraiAnagraficaArchivi(), {FHeaderOp});
    if (DokRighe::Campo(risposta, u"esito").toInt() == 1)
        Output = Pacchetti(risposta, Mecc, Anno);
    return risposta;
}

QByteArrayList TDokRIODownloadArchiviScuola::Pacchetti(const Value &risposta, const QString &Mecc,
                                                       const QString &Anno)
{
    using A = ArchiviSidiWSTrs;
    auto lista = [&risposta](const char16_t *nome) -> const Value & { return DokRighe::Campo(risposta, nome); };
    QByteArrayList out;

    dataset::Table sedi = TNefDati::CreateOutput(4);
    riempi(sedi, lista(u"listaSediSidi"), A::SedeSidi(),
           {{"codiceDeboleScuola", "codiceDeboleScuola"},
            {"codiceForteScuola", "codiceForteScuola"},
            {"indirizzo", "indirizzo"},
            {"descr", "descr"},
            {"codComuneSidi", "codComuneSidi"},
            {"fax", "fax"},
            {"Telefono", "telefono"},
            {"Cap", "cap"},
            {"codiceSedeSidi", "codiceSede"},
            {"dataFineValidita", "dataFineValidita", true},
            {"dataInizioValidita", "dataInizioValidita", true}},
           true, false, Mecc, Anno);
    out.append(sedi.toPacket());

    dataset::Table tempi = TNefDati::InitOutputTempoScuolaSidi();
    riempi(tempi, lista(u"listaTempoScuola"), A::TempoScuolaSidi(),
           {{"OrdineScuola", "ordineScuola"}, {"TempoScuola", "tempoScuola"}, {"DescrTempoScuola", "descrTempoScuola"}},
           true, true, Mecc, Anno);
    out.append(tempi.toPacket());

    dataset::Table frazioni = TNefDati::InitOutputFrazioneTemporaleSidi();
    riempi(frazioni, lista(u"listaFrazioneTemporale"), A::FrazioneTemporaleSidi(),
           {{"TipoFrazioneTemporale", "tipoFrazioneTemporale"},
            {"FrazioneTemporale", "frazioneTemporale"},
            {"IndicatorePresenzaEsiti", "indicatorePresenzaEsiti"},
            {"DescrFrazioneTemporale", "descrFrazioneTemporale"}},
           true, true, Mecc, Anno);
    out.append(frazioni.toPacket());

    // The class layout's other columns have no source in this answer and stay empty.
    dataset::Table classi = TNefDati::InitOutputClassiSidi();
    riempi(classi, lista(u"listaClassiSidi"), A::ClasseSidi(),
           {{"annoScolastico", "annoScolastico"},
            {"codiceDeboleScuola", "codiceDeboleScuola"},
            {"CodicePluriClasse", "codicePluriclasse"},
            {"AnnoCronologico", "annoCronologico"},
            {"Sezione", "sezione"},
            {"TempoScuola", "tempoScuola"},
            {"CodiceSedeSidi", "codiceSedeSidi"}},
           false, false, Mecc, Anno);
    out.append(classi.toPacket());

    // One row per component class; a multi-grade class without components has none.
    dataset::Table pluri = TNefDati::InitOutputAnagrafePluriclasse();
    {
        DokRighe pluriclasse(pluri, A::PluriclasseSidi(),
                             {{"annoScolastico", "annoScolastico"},
                              {"codiceDeboleScuola", "codiceDeboleScuola"},
                              {"DescrPluriclasse", "descrizione"},
                              {"CodPluriclasse", "codPluriclasseSidi"},
                              {"CodSedeSidi", "codiceSede"}});
        DokRighe componente(pluri, A::ClasseComponente(),
                            {{"AnnoCronologico", "annoCronologico"}, {"Sezione", "sezione"}});
        for (const Value &p : lista(u"listaPluriclassiSidi").items()) {
            for (const Value &c : DokRighe::Campo(p, u"classiComponenti").items()) {
                pluri.appendRecord();
                pluriclasse.Copia(p);
                componente.Copia(c);
                pluri.post();
            }
        }
    }
    out.append(pluri.toPacket());

    dataset::Table indirizzi = TNefDati::InitOutputIndirizzoSidi();
    riempi(indirizzi, lista(u"listaIndirizziSidi"), A::IndirizzoSidi(),
           {{"codiceDeboleScuola", "codiceDeboleScuola"},
            {"ClassificazioneMinisteriale", "classificaz"},
            {"DescrIndirizzo", "descr"},
            {"IndirizzoScuola", "codIndSidi"},
            {"PercorsoDidattico", "percorso"},
            {"IndirizzoMinisteriale", "indirizzoMinist"}},
           true, false, Mecc, Anno);
    out.append(indirizzi.toPacket());

    dataset::Table interruzioni = TNefDati::InitOutputTipoInterruzFrequenza();
    riempi(interruzioni, lista(u"listaTipoInterruzFrequenzaSidi"), A::TipoInterruzioneFrequenzaSidi(),
           {{"annoScolastico", "annoSco"},
            {"FasciaEtaFin", "fasciaEtaFin"},
            {"CodiceInterruzione", "codiceInterruzione"},
            {"FasciaEtaIni", "fasciaEtaIni"},
            {"StatoAlunno", "statoAlunno"},
            {"DescrInterruzione", "descrInterruzione"}},
           false, true, Mecc, Anno);
    out.append(interruzioni.toPacket());

    dataset::Table ministeriali = TNefDati::InitOutputIndirizzoMinisteriale();
    riempi(ministeriali, lista(u"listaIndirizzoMinisteriale"), A::IndirizzoMinisterialeSidi(),
           {{"ClassificazioneMinisteriale", "classificazioneMinisteriale"},
            {"TipoIstituto", "tipoIstituto"},
            {"DescrIndirizzoMinisteriale", "descrIndirizzoMinisteriale"},
            {"CodPiaora", "codPiaora"},
            {"DurataAnni", "durataAnni"},
            {"IndirizzoMinisteriale", "indirizzoMinisteriale"},
            {"CodCon", "codCon"},
            {"Settore", "settore"},
            {"AnnoCorso", "annoCorso"}},
           true, true, Mecc, Anno);
    out.append(ministeriali.toPacket());
    return out;
}
