/*
 * Sends class requests to SIDI's class service and writes the classes it returns as output rows.
 * Operation 6 searches the class described by the input row and inserts it only when the search
 * finds none. Operation 7 searches the class and, when found, moves it to the site in
 * CodiceSedeSidiNEW. CancellaClasse sends the class's keys for deletion and writes no row. Every
 * request sends FHeaderOp, which ImpostaHeader gives flow A2. Before searching, operations 6 and 7
 * write the row they expect into an empty copy of the output, so a row that cannot be stored fails
 * before anything reaches SIDI.
 */
#include "TDokRIOClasse.h"

#include "TDokRIOCampi.h"
#include "TNefErrore.h"

#include <GestioneClasseSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::GestioneClasseSidiWSTrs;
using sidi::Value;
using namespace TDokRIOCampi;

namespace {

// What the search of operations 6 and 7 reads; 7 also the new site.
const QStringList kColonneRicerca = {QStringLiteral("codiceDeboleScuola"), QStringLiteral("AnnoScolastico"),
                                     QStringLiteral("CodiceSedeSidiOLD"), QStringLiteral("AnnoCronologico"),
                                     QStringLiteral("Sezione"), QStringLiteral("TempoScuola")};

} // namespace

TDokRIOClasse::TDokRIOClasse(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOClasse", logPrincipale, logDownload, parent)
{
}

QString TDokRIOClasse::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(GestioneClasseSidiWSTrs::port().portName);
}

void TDokRIOClasse::ImpostaHeader(dataset::Table &cds)
{
    TDokWSRIO::ImpostaHeader(cds);
    // The flow code is set after the base header is built, so every request of this class sends it
    // in FHeaderOp.
    FHeaderOp.set(u"codFlusso", Value("A2"));
    ScriviFlusso(QStringLiteral("A2"));
}

Value TDokRIOClasse::Classe(const dataset::Table &cds)
{
    // The class is identified by its old site (CodiceSedeSidiOLD). Only tempoScuola is trimmed: "
    // TP " is sent as "TP".
    return Richiesta(GestioneClasseSidiWSTrs::ClasseAula(), cds,
                     {{u"codiceDeboleScuola", "codiceDeboleScuola"},
                      {u"annoScolastico", "AnnoScolastico"},
                      {u"codiceSedeSidi", "CodiceSedeSidiOLD"},
                      {u"annoCronologico", "AnnoCronologico"},
                      {u"sezione", "Sezione"},
                      {u"tempoScuola", "TempoScuola", TDokRIOCampo::Rifilato}});
}

namespace {
const QList<TDokRIOCampo> &CampiRigaClasse()
{
    // The output row reads the class SIDI returns, whose site goes to CodiceSedeSIDI rather than
    // the OLD column. ControllaRiga and RigaClasse share this one static list, so the trial write
    // and the real row fill the same columns.
    static const QList<TDokRIOCampo> campi = {{u"codiceDeboleScuola", "codiceDeboleScuola"},
                                              {u"annoScolastico", "AnnoScolastico"},
                                              {u"codiceForteScuola", "ScuolaSIDI"},
                                              {u"codiceSedeSidi", "CodiceSedeSIDI"},
                                              {u"annoCronologico", "AnnoCronologico"},
                                              {u"sezione", "Sezione"},
                                              {u"codicePluriclasse", "CodPluriclasse"},
                                              {u"tempoScuola", "TempoScuola"}};
    return campi;
}
} // namespace

void TDokRIOClasse::RigaClasse(dataset::Table &out, const Value &classe)
{
    Riga(out, classe, CampiRigaClasse());
}

Value TDokRIOClasse::RicercaClasse(int Oper, dataset::Table &in, dataset::Table &out)
{
    // An Oper other than 6 or 7 throws before any request is prepared or sent.
    switch (Oper) {
    case 6:
        return RicInsClasse(in, out);
    case 7:
        return RicModClasse(in, out);
    }
    throw TNefErrore(QStringLiteral("Operazione sconusciuta"));
}

Value TDokRIOClasse::Cerca(dataset::Table &in, const QStringList &colonne)
{
    PreparaServizio(in);
    VerificaInput(in, colonne);
    // The search matches on school, year, old site, year of course and section. TempoScuola is
    // checked by VerificaInput but is not sent.
    FInputRicercaClasse = Richiesta(GestioneClasseSidiWSTrs::InputRicercaClasse(), in,
                                    {{u"codiceDeboleScuola", "codiceDeboleScuola"},
                                     {u"annoScolastico", "AnnoScolastico"},
                                     {u"codiceSede", "CodiceSedeSidiOLD"},
                                     {u"annoCronologico", "AnnoCronologico"},
                                     {u"sezione", "Sezione"}});
    return Invoke(GestioneClasseSidiWSTrs::ricercaClasse(), {FHeaderOp, FInputRicercaClasse});
}

Value TDokRIOClasse::RicInsClasse(dataset::Table &in, dataset::Table &out)
{
    // The check runs before the search. If a value of the class cannot be stored in its output
    // column, nothing is sent.
    ControllaRiga(out, Classe(in), CampiRigaClasse());
    const Value trovate = Cerca(in, kColonneRicerca);
    if (!Riuscito(trovate))
        return trovate;
    const Value classi = trovate.get(u"listaClassi");
    // An existing class gives its first match as the row, and the search answer is returned
    // without any insertion.
    if (classi.size() > 0) {
        RigaClasse(out, classi.item(0));
        return trovate;
    }
    PreparaServizio(in);
    FInputInserisciClasse = Value::object(GestioneClasseSidiWSTrs::InputInserisciClasse());
    FInputInserisciClasse.set(u"classeAula", Classe(in));
    const Value esito = Invoke(GestioneClasseSidiWSTrs::inserisciClasse(), {FHeaderOp, FInputInserisciClasse});
    // A failed insertion returns SIDI's answer without appending a row.
    if (Riuscito(esito))
        RigaClasse(out, esito.get(u"classeSidi"));
    return esito;
}

Value TDokRIOClasse::RicModClasse(dataset::Table &in, dataset::Table &out)
{
    // The class comes back in its new site.
    Value spostata = Classe(in);
    // The answer carries the class in its new site, so the trial row needs the new site to test
    // the value SIDI will return.
    spostata.set(u"codiceSedeSidi", Value(Testo(in, QStringLiteral("CodiceSedeSidiNEW"))));
    ControllaRiga(out, spostata, CampiRigaClasse());
    const Value trovate = Cerca(in, kColonneRicerca + QStringList{QStringLiteral("CodiceSedeSidiNEW")});
    // A search that succeeds but finds nothing returns esito 1 with no row and no modification.
    if (!Riuscito(trovate) || trovate.get(u"listaClassi").size() == 0)
        return trovate;
    FInputModificaClasse = Value::object(GestioneClasseSidiWSTrs::InputModificaClasse());
    // classeAula still names the old site, which identifies the class; the destination site
    // travels separately in codSedeSidiNew.
    FInputModificaClasse.set(u"classeAula", Classe(in));
    FInputModificaClasse.set(u"codSedeSidiNew", Value(Testo(in, QStringLiteral("CodiceSedeSidiNEW"))));
    const Value esito = Invoke(GestioneClasseSidiWSTrs::modificaClasse(), {FHeaderOp, FInputModificaClasse});
    if (Riuscito(esito))
        RigaClasse(out, esito.get(u"classeSidi"));
    return esito;
}

Value TDokRIOClasse::CancellaClasse(dataset::Table &in, dataset::Table &)
{
    PreparaServizio(in);
    // Deletion reads CodiceSedeSidi, not the OLD column used by the search. The output table is
    // ignored because no row is written.
    VerificaInput(in, {QStringLiteral("codiceDeboleScuola"), QStringLiteral("AnnoScolastico"),
                       QStringLiteral("CodiceSedeSidi"), QStringLiteral("AnnoCronologico"),
                       QStringLiteral("Sezione")});
    FInputCancellaClasse = Richiesta(GestioneClasseSidiWSTrs::InputCancellaClasse(), in,
                                     {{u"codiceDeboleScuola", "codiceDeboleScuola"},
                                      {u"annoScolastico", "AnnoScolastico"},
                                      {u"codiceSedeSidi", "CodiceSedeSidi"},
                                      {u"annoCronologico", "AnnoCronologico"},
                                      {u"sezione", "Sezione"}});
    return Invoke(GestioneClasseSidiWSTrs::cancellaClasse(), {FHeaderOp, FInputCancellaClasse});
}
