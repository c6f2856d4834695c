/*
 * Runs SIDI's site operations, mapping input columns to request properties, and answer properties
 * back to output columns, through TDokRIOCampo lists. ModInsSede checks the input and the would-be
 * output row, searches by code or by description, and passes to Modifica or Inserisci. Each of
 * those writes one output row on success. A description match writes the found code into the input
 * row, which is where Modifica reads it. LeggiElencoSedi lists every site of a school, and
 * CancellaSede sends one deletion.
 */
#include "TDokRIOSede.h"

#include "TDokRIOCampi.h"
#include "TNefErrore.h"

#include <GestioneSedeSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::GestioneSedeSidiWSTrs;
using sidi::Value;
using namespace TDokRIOCampi;

namespace {

const QString kCodiceSede = QStringLiteral("codiceSedeSidi");

// The site's own properties, the same in requests and in the output row.
const QList<TDokRIOCampo> &CampiSede()
{
    // Each entry pairs a SIDI property with a dataset column of the same name. Only the two
    // validity dates are marked as dates, matching the date list ModInsSede checks.
    static const QList<TDokRIOCampo> campi = {
        {u"codiceDeboleScuola", "codiceDeboleScuola"},
        {u"descr", "descr"},
        {u"indirizzo", "indirizzo"},
        {u"codComuneSidi", "codComuneSidi"},
        {u"fax", "fax"},
        {u"cap", "cap"},
        {u"telefono", "telefono"},
        {u"dataInizioValidita", "dataInizioValidita", TDokRIOCampo::Data},
        {u"dataFineValidita", "dataFineValidita", TDokRIOCampo::Data}};
    return campi;
}

} // namespace

TDokRIOSede::TDokRIOSede(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOSede", logPrincipale, logDownload, parent)
{
}

QString TDokRIOSede::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(GestioneSedeSidiWSTrs::port().portName);
}

void TDokRIOSede::ImpostaHeader(dataset::Table &cds)
{
    TDokWSRIO::ImpostaHeader(cds);
    FHeaderOp.set(u"codFlusso", Value("A0"));
    ScriviFlusso(QStringLiteral("A0"));
}

Value TDokRIOSede::Sede(const dataset::Table &cds) const
{
    return Richiesta(GestioneSedeSidiWSTrs::SedeScolastica(), cds, CampiSede());
}

namespace {
const QList<TDokRIOCampo> &CampiRigaSede()
{
    // Built once. It adds the fields only the answer has, with SIDI's codiceSede landing in the
    // column codiceSedeSidi that the input also uses.
    static const QList<TDokRIOCampo> campi = CampiSede() + QList<TDokRIOCampo>{
        {u"codiceSede", "codiceSedeSidi"}, {u"codiceForteScuola", "codiceForteScuola"}};
    return campi;
}
} // namespace

void TDokRIOSede::RigaSede(dataset::Table &out, const Value &sede)
{
    Riga(out, sede, CampiRigaSede());
}

Value TDokRIOSede::ModInsSede(dataset::Table &in, dataset::Table &out)
{
    PreparaServizio(in);
    // Text columns are checked on the current row. The two date columns are parsed on every row,
    // so a bad date anywhere stops the call.
    VerificaInput(in,
                  {QStringLiteral("codiceDeboleScuola"), kCodiceSede, QStringLiteral("descr"),
                   QStringLiteral("indirizzo"), QStringLiteral("codComuneSidi"), QStringLiteral("fax"),
                   QStringLiteral("cap"), QStringLiteral("telefono")},
                  {QStringLiteral("dataInizioValidita"), QStringLiteral("dataFineValidita")});
    // The site built from the input is tried against the output row's fields here, so a value the
    // row could not take fails before SIDI is asked.
    ControllaRiga(out, Sede(in), CampiRigaSede());
    FInpRicercaSede = Richiesta(GestioneSedeSidiWSTrs::InputRicercaSede(), in,
                                {{u"codiceDeboleScuola", "codiceDeboleScuola"}});
    const QString codice = Testo(in, kCodiceSede).trimmed();
    if (!codice.isEmpty()) {
        FInpRicercaSede.set(u"codiceSedeSidi", Value(codice));
        const Value trovate = Invoke(GestioneSedeSidiWSTrs::ricercaSede(), {FHeaderOp, FInpRicercaSede});
        // A failed search is returned as SIDI gave it, with nothing modified.
        return Riuscito(trovate) ? Modifica(in, out) : trovate;
    }
    const QString descr = Testo(in, QStringLiteral("descr")).trimmed();
    // An empty description finds every site of the school: the first one
    // would be overwritten with this row.
    if (descr.isEmpty())
        throw TNefErrore(QStringLiteral("Indicare il codice SIDI della sede (codiceSedeSidi) o la sua descrizione (descr)"));
    FInpRicercaSede.set(u"descrizioneSede", Value(descr));
    const Value trovate = Invoke(GestioneSedeSidiWSTrs::ricercaSede(), {FHeaderOp, FInpRicercaSede});
    if (!Riuscito(trovate))
        return trovate;
    const Value sedi = trovate.get(u"listaSediSidi");
    // No match inserts; otherwise only the first site found is modified.
    if (sedi.size() == 0)
        return Inserisci(in, out);
    // The caller learns the code of the site it described.
    in.edit();
    // SIDI's answer calls the code codiceSede, while the input column and the request use
    // codiceSedeSidi.
    in.setValue(kCodiceSede, sedi.item(0).get(u"codiceSede").toString());
    in.post();
    return Modifica(in, out);
}

Value TDokRIOSede::Modifica(dataset::Table &in, dataset::Table &out)
{
    FInpModificaSede = Value::object(GestioneSedeSidiWSTrs::InputModificaSede());
    FInpModificaSede.set(u"codiceSedeSidi", Value(Testo(in, kCodiceSede)));
    FInpModificaSede.set(u"sede", Sede(in));
    const Value esito = Invoke(GestioneSedeSidiWSTrs::modificaSede(), {FHeaderOp, FInpModificaSede});
    if (Riuscito(esito))
        RigaSede(out, esito.get(u"sedeSidi"));
    return esito;
}

Value TDokRIOSede::Inserisci(dataset::Table &in, dataset::Table &out)
{
    // PreparaServizio runs again, so the insertion gets a freshly built header, as the search
    // before it did.
    PreparaServizio(in);
    FInpInserisciSede = Value::object(GestioneSedeSidiWSTrs::InputInserisciSede());
    FInpInserisciSede.set(u"sede", Sede(in));
    const Value esito = Invoke(GestioneSedeSidiWSTrs::inserisciSede(), {FHeaderOp, FInpInserisciSede});
    if (Riuscito(esito))
        RigaSede(out, esito.get(u"sedeSidi"));
    return esito;
}

// The output table is unused: a deletion writes no rows.
Value TDokRIOSede::CancellaSede(dataset::Table &in, dataset::Table &)
{
    PreparaServizio(in);
    VerificaInput(in, {QStringLiteral("codiceDeboleScuola"), kCodiceSede});
    FInpCancellaSede = Richiesta(GestioneSedeSidiWSTrs::InputCancellaSede(), in,
                                 {{u"codiceDeboleScuola", "codiceDeboleScuola"},
                                  {u"codiceSedeSidi", "codiceSedeSidi"}});
    return Invoke(GestioneSedeSidiWSTrs::cancellaSede(), {FHeaderOp, FInpCancellaSede});
}

Value TDokRIOSede::LeggiElencoSedi(dataset::Table &in, dataset::Table &out)
{
    PreparaServizio(in);
    VerificaInput(in, {QStringLiteral("codiceDeboleScuola")});
    FInpRicercaSede = Richiesta(GestioneSedeSidiWSTrs::InputRicercaSede(), in,
                                {{u"codiceDeboleScuola", "codiceDeboleScuola"}});
    const Value esito = Invoke(GestioneSedeSidiWSTrs::ricercaSede(), {FHeaderOp, FInpRicercaSede});
    // Only a successful search writes rows; an empty list leaves the output unchanged.
    if (Riuscito(esito)) {
        const Value sedi = esito.get(u"listaSediSidi");
        for (const Value &sede : sedi.items())
            RigaSede(out, sede);
    }
    return esito;
}
