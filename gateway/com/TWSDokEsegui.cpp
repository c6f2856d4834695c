/*
 * Runs one management operation of the Esegui call against SIDI. A static table maps codes 1 to 13
 * to a routine that creates a client of the right kind for the call and invokes one of its methods
 * on the input and output datasets. An entry can also carry the key fields and object name used to
 * describe stored rows. Esegui looks the code up, runs the routine with a context built from the
 * credentials and logs, reads the numeric outcome from SIDI's reply, and appends the reply's error
 * and message lists to the message dataset. If the routine throws, the output rows already written
 * become messages before the error is rethrown.
 */
#include "TWSDokEsegui.h"

#include "TDokRIOAlunno.h"
#include "TDokRIOClasse.h"
#include "TDokRIOIndirizzo.h"
#include "TDokRIOPluriclasse.h"
#include "TDokRIOSede.h"
#include "TDokRIOUtility.h"
#include "TNefErrore.h"

namespace {

// A client of type Client, created for this call only, with the caller's
// credentials; the operation runs on it.
template <typename Client, typename Fn>
auto conClient(Fn operazione)
{
    // The operation is copied into the returned routine. The client lives only as a temporary and
    // is destroyed once the operation returns or throws.
    return [operazione](const TWSDokContesto &ctx, dataset::Table &in, dataset::Table &out) {
        return operazione(*TDokWSRIO::Nuovo<Client>(ctx.Utente, ctx.Password, ctx.LogPrincipale, ctx.LogDownload),
                          in, out);
    };
}

} // namespace

const QList<TWSDokOperazione> &TWSDokEsegui::Operazioni()
{
    // Each entry carries a code, a constant name and a routine, then optionally the key fields
    // that RiportaRegistrati lists and the object word of its prefix. Entries without keys fall
    // back to every output field from index 2 on.
    static const QList<TWSDokOperazione> tabella = {
        {1, "OP_LEGGI_MODALITA_OPERATIVA_SCUOLA",
         conClient<TDokRIOUtility>([](TDokRIOUtility &c, dataset::Table &in, dataset::Table &out) {
             return c.leggiModalitaOperativaScuola(in, out);
         })},
        {2, "OP_MOD_INS_INDIRIZZO",
         conClient<TDokRIOIndirizzo>([](TDokRIOIndirizzo &c, dataset::Table &in, dataset::Table &out) {
             return c.ModInsIndirizzo(in, out);
         }),
         {QStringLiteral("CodCorsoSIDI"), QStringLiteral("Descrizione")}},
        {3, "OP_ELIMINA_INDIRIZZO",
         conClient<TDokRIOIndirizzo>([](TDokRIOIndirizzo &c, dataset::Table &in, dataset::Table &out) {
             return c.EliminaIndirizzo(in, out);
         })},
        {4, "OP_MOD_INS_SEDE",
         conClient<TDokRIOSede>([](TDokRIOSede &c, dataset::Table &in, dataset::Table &out) {
             return c.ModInsSede(in, out);
         }),
         {QStringLiteral("codiceSedeSidi"), QStringLiteral("descr")}},
        {5, "OP_CANCELLA_SEDE",
         conClient<TDokRIOSede>([](TDokRIOSede &c, dataset::Table &in, dataset::Table &out) {
             return c.CancellaSede(in, out);
         })},
        {6, "OP_RIC_INS_CLASSE",
         conClient<TDokRIOClasse>([](TDokRIOClasse &c, dataset::Table &in, dataset::Table &out) {
             // Codes 6 and 7 share RicercaClasse, which receives the operation code.
             return c.RicercaClasse(6, in, out);
         }),
         {QStringLiteral("codiceSedeSIDI"), QStringLiteral("AnnoCronologico"), QStringLiteral("Sezione")}},
        {7, "OP_RIC_MOD_CLASSE",
         conClient<TDokRIOClasse>([](TDokRIOClasse &c, dataset::Table &in, dataset::Table &out) {
             return c.RicercaClasse(7, in, out);
         }),
         {QStringLiteral("codiceSedeSIDI"), QStringLiteral("AnnoCronologico"), QStringLiteral("Sezione")}},
        {8, "OP_CANCELLA_CLASSE",
         conClient<TDokRIOClasse>([](TDokRIOClasse &c, dataset::Table &in, dataset::Table &out) {
             return c.CancellaClasse(in, out);
         })},
        {9, "OP_MOD_INS_ALUNNO",
         conClient<TDokRIOAlunno>([](TDokRIOAlunno &c, dataset::Table &in, dataset::Table &out) {
             return c.ModInsAlunno(in, out);
         }),
         {QStringLiteral("CodAlunnoSIDI"), QStringLiteral("CodFiscale")}, "alunno"},
        {10, "OP_PRESA_IN_CARICO",
         conClient<TDokRIOAlunno>([](TDokRIOAlunno &c, dataset::Table &in, dataset::Table &out) {
             return c.PresaInCarico(in, out);
         }),
         {QStringLiteral("CodAlunnoSIDI"), QStringLiteral("CodFiscale")}, "alunno"},
        {11, "OP_MOD_INS_PLURICLASSE",
         conClient<TDokRIOPluriclasse>([](TDokRIOPluriclasse &c, dataset::Table &in, dataset::Table &out) {
             return c.ModInsPluriclasse(in, out);
         }),
         {QStringLiteral("CodPluriclasse"), QStringLiteral("Descrizione"), QStringLiteral("AnnoCronologico"),
          QStringLiteral("Sezione")}},
        {12, "OP_CANCELLA_PLURICLASSE",
         conClient<TDokRIOPluriclasse>([](TDokRIOPluriclasse &c, dataset::Table &in, dataset::Table &) {
             // Cancelling a multi-class reads only the input; the output dataset stays as
             // CreateOutput made it.
             return c.CancellaPluriclasse(in);
         })},
        {13, "OP_LEGGI_ELENCO_SEDI",
         conClient<TDokRIOSede>([](TDokRIOSede &c, dataset::Table &in, dataset::Table &out) {
             return c.LeggiElencoSedi(in, out);
         }),
         {QStringLiteral("codiceSedeSidi"), QStringLiteral("descr")}},
    };
    return tabella;
}

const TWSDokOperazione *TWSDokEsegui::Operazione(int Oper)
{
    // Linear search over the static table. The returned pointer stays valid for the whole run, and
    // nullptr means an unknown code.
    for (const TWSDokOperazione &op : Operazioni()) {
        if (op.Codice == Oper)
            return &op;
    }
    return nullptr;
}

TWSDokEsegui::TWSDokEsegui(int Oper, TNefLog *logPrincipale, TNefLog *logDownload)
    : FOper(Oper), m_logPrincipale(logPrincipale), m_logDownload(logDownload)
{
}

void TWSDokEsegui::AggiungiMessaggi(const sidi::Value &risposta, dataset::Table &cdsMessaggi)
{
    // Errors get Tipo 1 and plain messages Tipo 2, with errors appended first. A reply with two
    // errors and one message adds three rows with Tipo 1, 1 and 2.
    const std::pair<const char16_t *, int> liste[] = {{u"listaErrori", 1}, {u"listaMessaggi", 2}};
    for (const auto &[lista, tipo] : liste) {
        const sidi::Value elenco = risposta.get(lista);
        for (int i = 0; i < elenco.size(); ++i) {
            const sidi::Value &m = elenco.item(i);
            cdsMessaggi.appendRecord();
            cdsMessaggi.setValue(QStringLiteral("Tipo"), tipo);
            cdsMessaggi.setValue(QStringLiteral("area"), m.get(u"area").toString());
            cdsMessaggi.setValue(QStringLiteral("codice"), m.get(u"codice").toString());
            cdsMessaggi.setValue(QStringLiteral("descr"), m.get(u"descr").toString());
            cdsMessaggi.post();
        }
    }
}

void TWSDokEsegui::RiportaRegistrati(const TWSDokOperazione &op, dataset::Table &cdsOutput,
                                     dataset::Table &cdsMessaggi)
{
    // A row half written when the error came was never stored.
    if (cdsOutput.state() != dataset::Table::State::Browse)
        cdsOutput.cancel();
    // With no keys, an output with fields A, B, C and D reports only C and D.
    QStringList chiavi = op.Chiavi;
    if (chiavi.isEmpty()) {
        for (int i = 2; i < cdsOutput.fieldCount(); ++i)
            chiavi << cdsOutput.field(i).name;
    }
    const QString prefisso = QStringLiteral("Già registrato in SIDI prima dell'errore: ")
                             + (op.Oggetto ? QString::fromLatin1(op.Oggetto) + QLatin1Char(' ') : QString());
    // Records are numbered from 1, and each stored row gives one message; keys with a null value
    // are left out. For operation 9, a row with CodAlunnoSIDI X1 and a null CodFiscale gives descr
    // "Già registrato in SIDI prima dell'errore: alunno CodAlunnoSIDI X1".
    for (int r = 1; r <= cdsOutput.recordCount(); ++r) {
        const dataset::Record riga = cdsOutput.recordAt(r);
        QStringList valori;
        for (const QString &c : chiavi) {
            if (!riga.isNull(c))
                valori << c + QLatin1Char(' ') + riga.asString(c);
        }
        cdsMessaggi.appendRecord();
        // Each report is a plain message, Tipo 2, with a fixed area and code.
        cdsMessaggi.setValue(QStringLiteral("Tipo"), 2);
        cdsMessaggi.setValue(QStringLiteral("area"), QStringLiteral("SIDI"));
        cdsMessaggi.setValue(QStringLiteral("codice"), QStringLiteral("REGISTRATO"));
        cdsMessaggi.setValue(QStringLiteral("descr"), prefisso + valori.join(QStringLiteral(", ")));
        cdsMessaggi.post();
    }
}

int TWSDokEsegui::Esegui(dataset::Table &cdsInput, dataset::Table &cdsOutput, dataset::Table &cdsMessaggi)
{
    const TWSDokOperazione *op = Operazione(FOper);
    if (!op)
        throw TNefErrore(QStringLiteral("Operazione sconusciuta"));
    // The context is rebuilt on each call from the credentials set on this dispatcher, so they
    // must be set before Esegui.
    const TWSDokContesto ctx{FUtente, FPAssword, FOper, m_logPrincipale, m_logDownload};
    sidi::Value risposta;
    try {
        risposta = op->Esegui(ctx, cdsInput, cdsOutput);
    } catch (...) {
        // The output is lost with the failed call, but each of its rows is
        // something SIDI already stored (a new pupil and its code, say): the
        // caller learns of them from the message list. The call's own error
        // is the one that reaches the caller, whatever happens here.
        try {
            RiportaRegistrati(*op, cdsOutput, cdsMessaggi);
        } catch (...) {
        }
        // The bare rethrow keeps the original exception and its text, and AggiungiMessaggi is
        // never reached on this path.
        throw;
    }
    bool ok = false;
    // A missing or non-numeric esito fails the call before any message of the reply is copied. A
    // valid one is returned as it is, whatever its value.
    const int esito = risposta.get(u"esito").toInt(&ok);
    if (!ok)
        throw TNefErrore(QStringLiteral("Risposta di SIDI senza esito valido"));
    AggiungiMessaggi(risposta, cdsMessaggi);
    return esito;
}
