/*
 * Holds the plumbing every SIDI client shares. The constructor wires the proxy-challenge and
 * pre-post hooks and loads the stored proxy credentials. PreparaServizio or PreparaDownload runs
 * before each call: it sets the endpoint for the configured environment, builds the header with
 * the Basic credentials, chooses the log and resets the default time-out. It also installs hooks
 * that set each SOAP method's receive time-out and dump its request and response to the temporary
 * folder. Testo, Data and VerificaInput check dataset columns and turn them into the text SIDI
 * receives.
 */
#include "TDokWSRIO.h"

#include "TNefConfig.h"
#include "TNefDati.h"
#include "TNefErrore.h"
#include "TNefLog.h"

#include <Base64.h>
#include <CartellaPrivata.h>
#include <HeaderOperation.h>
#include <SidiConfig.h>
#include <SoapError.h>

#include <QUrl>

namespace {

void scriviDump(const QString &nome, const QByteArray &dati)
{
    // A write failure becomes a configuration SoapError carrying ScriviFilePrivato's message; from
    // SalvaRichiesta it propagates out of the hook.
    if (QString errore; !sidi::ScriviFilePrivato(nome, dati, &errore))
        throw sidi::SoapError(sidi::SoapError::Kind::Configuration, errore);
}

// The receive time-out of a method the gateway's file says nothing about: the
// one set for the deployment in sidi.ini, which holds for every SIDI client,
// else the gateway's own default. A method's own key still overrides it.
int timeoutPredefinito()
{
    const int configurato = sidi::SidiConfig::current().receiveTimeout();
    // Zero or a negative value counts as unset. Example: 0 configured gives kStdTimeoutRx, while
    // 60000 gives 60000.
    return configurato > 0 ? configurato : TDokWSRIO::kStdTimeoutRx;
}

} // namespace

TDokWSRIO::TDokWSRIO(const char *nomeClasse, TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokRioBase(parent), FLog(logPrincipale), FLogPrincipale(logPrincipale), FLogDownload(logDownload)
{
    // The proxy handler is installed before the credentials are loaded; GestisciAuthProxy reads
    // them only when a challenge arrives.
    setOnProxyAuthentication([this](sidi::ProxyChallenge &c) { GestisciAuthProxy(c); });
    TNefConfig &config = TNefConfig::Config();
    try {
        config.OpenProxyData();
        setProxyUtente(config.ProxyUtente());
        setProxyPassword(config.ProxyPassword());
    } catch (...) {
        config.CloseProxyData();
        throw;
    }
    config.CloseProxyData();
    // Every POST carries the Basic header built from AuthString, so CalcolaAuthString must have
    // run first, as PreparaServizio and PreparaDownload ensure.
    setBeforePost([this](sidi::HttpHeaders &h) { AggiungiAutorizzazione(h); });
    const QString riga = QStringLiteral("-- ") + QString::fromLatin1(nomeClasse);
    if (FLogPrincipale)
        FLogPrincipale->ScriviLog(riga);
    if (FLogDownload)
        FLogDownload->ScriviLog(riga);
}

TDokWSRIO::~TDokWSRIO() = default;

QString TDokWSRIO::FileRichiesta(const QString &method)
{
    // The name depends on the method alone, so each call of a method overwrites that method's
    // previous dump.
    return TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv_") + method + QStringLiteral("_SOAPRequest.xml");
}

QString TDokWSRIO::FileRisposta(const QString &method)
{
    return TNefLog::GetTempPath() + QStringLiteral("YbAppDokSrv_") + method + QStringLiteral("_SOAPResponse.xml");
}

void TDokWSRIO::ImpostaIndirizzo()
{
    // The proxy is the transport's, the same for every SIDI client.
    ImpostaEndpoint();
}

void TDokWSRIO::ImpostaEndpoint()
{
    const QString produzione = IndirizzoServizio();
    if (!TNefConfig::Config().AmbienteTest()) {
        setURL(produzione);
        return;
    }
    // The environments differ in scheme and first label of the host; the rest
    // of the address is shared.
    const sidi::SidiConfig &sidi = sidi::SidiConfig::current();
    const QUrl prod(sidi.produzione());
    const QUrl test(sidi.test());
    const QString prefissoProd = prod.scheme() + QStringLiteral("://") + prod.host().section(QLatin1Char('.'), 0, 0);
    const QString prefissoTest = test.scheme() + QStringLiteral("://") + test.host().section(QLatin1Char('.'), 0, 0);
    QString indirizzo = produzione;
    const qsizetype at = indirizzo.indexOf(prefissoProd, 0, Qt::CaseSensitive);
    if (at >= 0)
        indirizzo.replace(at, prefissoProd.size(), prefissoTest);
    setURL(indirizzo);
}

void TDokWSRIO::CalcolaAuthString()
{
    // Utente and Password must be set, as Nuovo does, before any header is built. The token is
    // "user:password" in UTF-8, Base64-encoded without line breaks.
    setAuthString(sidi::Base64EncodeNoLineBreaks((Utente() + QLatin1Char(':') + Password()).toUtf8()));
}

void TDokWSRIO::AggiungiAutorizzazione(sidi::HttpHeaders &headers) const
{
    headers.add("AUTHORIZATION", "Basic " + AuthString().toLatin1());
}

void TDokWSRIO::GestisciAuthProxy(sidi::ProxyChallenge &c) const
{
    // Unless both proxy credentials are stored, the challenge is left alone and no retry happens.
    if (ProxyUtente().isEmpty() || ProxyPassword().isEmpty())
        return;
    // The credentials already in place mean the proxy refused them: no retry.
    if (c.proxyUser != ProxyUtente() && c.proxyPassword != ProxyPassword()) {
        // Both the proxy's and the service's credentials are filled in before the retry is asked
        // for.
        c.proxyUser = ProxyUtente();
        c.proxyPassword = ProxyPassword();
        c.user = Utente();
        c.password = Password();
        c.retry = true;
    }
}

namespace {

const dataset::Field &campo(const dataset::Table &cds, const QString &colonna)
{
    // A negative index means the column is missing, and the error names it.
    const int i = cds.fieldIndex(colonna);
    if (i < 0)
        throw TNefErrore(QStringLiteral("Campo '%1' non trovato").arg(colonna));
    return cds.field(i);
}

void controllaTesto(const dataset::Table &cds, const QString &colonna)
{
    const dataset::Field &f = campo(cds, colonna);
    // Only date and true/false columns are refused; integers and any other type pass and are read
    // as text.
    if (f.type == dataset::FieldType::Date || f.type == dataset::FieldType::Boolean) {
        throw TNefErrore(QStringLiteral("Il campo '%1' è di tipo %2, non di tipo testo")
                             .arg(f.name, f.type == dataset::FieldType::Date ? QStringLiteral("data")
                                                                             : QStringLiteral("vero/falso")));
    }
}

QString dataDiRiga(const dataset::Table &cds, const QString &colonna)
{
    const dataset::Field &f = campo(cds, colonna);
    const QVariant v = cds.value(colonna);
    // Example: a text column holding only spaces gives an empty string, one holding "abc" throws,
    // and a Date column is formatted directly. Any other type throws, described as numeric for
    // Integer and as true/false otherwise.
    switch (f.type) {
    case dataset::FieldType::Date:
        return TNefDati::DateToStr(v);
    case dataset::FieldType::String: {
        const QString testo = v.toString().trimmed();
        if (testo.isEmpty())
            return QString();
        const QVariant d = TNefDati::StrToDate(testo);
        if (d.isNull()) {
            throw TNefErrore(QStringLiteral("Il campo '%1' non contiene una data valida: \"%2\"")
                                 .arg(f.name, testo));
        }
        return TNefDati::DateToStr(d);
    }
    default:
        throw TNefErrore(QStringLiteral("Il campo '%1' è di tipo %2, non di tipo data")
                             .arg(f.name, f.type == dataset::FieldType::Integer ? QStringLiteral("numerico")
                                                                                : QStringLiteral("vero/falso")));
    }
}

} // namespace

QString TDokWSRIO::Testo(const dataset::Table &cds, const QString &colonna)
{
    controllaTesto(cds, colonna);
    return cds.asString(colonna);
}

QString TDokWSRIO::Data(const dataset::Table &cds, const QString &colonna)
{
    return dataDiRiga(cds, colonna);
}

void TDokWSRIO::VerificaInput(dataset::Table &cds, const QStringList &testi, const QStringList &date)
{
    // Text columns are checked by type alone; date columns are first looked up, then parsed on
    // every row.
    for (const QString &c : testi)
        controllaTesto(cds, c);
    for (const QString &c : date)
        campo(cds, c);
    // With no date columns the rows are never walked and the cursor is untouched.
    if (date.isEmpty())
        return;
    // Dates are read from every row an operation may walk; the cursor goes
    // back where it was.
    const int riga = cds.recNo();
    try {
        for (int r = 1; r <= cds.recordCount(); ++r) {
            cds.setRecNo(r);
            for (const QString &c : date)
                dataDiRiga(cds, c);
        }
    } catch (...) {
        cds.setRecNo(riga);
        throw;
    }
    cds.setRecNo(riga);
}

void TDokWSRIO::ScriviFlusso(const QString &codice) const
{
    if (FLogPrincipale)
        FLogPrincipale->ScriviLog(QStringLiteral(" Flusso : '") + codice + QLatin1Char('\''));
}

void TDokWSRIO::ImpostaHeader(dataset::Table &cds)
{
    // Built from the current row; subclasses call this first and then add their own codFlusso.
    FHeaderOp = sidi::Value::object(sidi::HeaderOperation::type());
    FHeaderOp.set(u"annoScolastico", sidi::Value(Testo(cds, QStringLiteral("annoScolastico"))));
    FHeaderOp.set(u"codicedDeboleScuola", sidi::Value(Testo(cds, QStringLiteral("codiceDeboleScuola"))));
    FHeaderOp.set(u"fornitore", sidi::Value("NORV"));
    FHeaderOp.set(u"versioneSw", sidi::Value("20121007"));
    CalcolaAuthString();
}

void TDokWSRIO::ImpostaHeaderDownload(sidi::Value *filter, const QString &codice, const QString &anno)
{
    // With a filter, only the filter is filled and FHeaderOp is left as it was; without one, a new
    // header with flow A9 replaces it.
    if (filter) {
        filter->set(u"versioneSw", sidi::Value("20121108"));
        filter->set(u"codiceDebole", sidi::Value(codice));
        filter->set(u"fornitore", sidi::Value("NORV"));
        filter->set(u"annoScolastico", sidi::Value(anno));
        filter->set(u"flusso", sidi::Value("SF"));
        ScriviFlusso(QStringLiteral("SF"));
    } else {
        FHeaderOp = sidi::Value::object(sidi::HeaderOperation::type());
        FHeaderOp.set(u"annoScolastico", sidi::Value(anno));
        FHeaderOp.set(u"codicedDeboleScuola", sidi::Value(codice));
        FHeaderOp.set(u"fornitore", sidi::Value("NORV"));
        FHeaderOp.set(u"versioneSw", sidi::Value("20121208"));
        FHeaderOp.set(u"codFlusso", sidi::Value("A9"));
        ScriviFlusso(QStringLiteral("A9"));
    }
    CalcolaAuthString();
}

void TDokWSRIO::PreparaServizio(dataset::Table &cdsInput)
{
    // The endpoint is set first, then the header, which reads the input and may throw, leaving the
    // log, time-out and hooks as they were.
    ImpostaIndirizzo();
    ImpostaHeader(cdsInput);
    FLog = FLogPrincipale;
    m_stdTimeoutRx = timeoutPredefinito();
    BeforeExecute = [this](const QString &m, QByteArray &r) { SalvaRichiesta(m, r); };
    AfterExecute = [this](const QString &m, const QByteArray &r) { SalvaRisposta(m, r); };
    CalcolaAuthString();
}

void TDokWSRIO::PreparaDownload(sidi::Value *filter, const QString &codice, const QString &anno)
{
    ImpostaIndirizzo();
    ImpostaHeaderDownload(filter, codice, anno);
    // Downloads write to the download log; everything else matches PreparaServizio.
    FLog = FLogDownload;
    m_stdTimeoutRx = timeoutPredefinito();
    BeforeExecute = [this](const QString &m, QByteArray &r) { SalvaRichiesta(m, r); };
    AfterExecute = [this](const QString &m, const QByteArray &r) { SalvaRisposta(m, r); };
    CalcolaAuthString();
}

void TDokWSRIO::SalvaRichiesta(const QString &method, QByteArray &request)
{
    // A method's own configured time-out overrides the default; it is applied before the request
    // is sent, and the request is dumped afterwards.
    const int timeout = TNefConfig::Config().TimeOutRx(method, m_stdTimeoutRx);
    setReceiveTimeout(timeout);
    if (FLog)
        FLog->ScriviLog(QStringLiteral("%1: Timeout ricezione = %2 msec").arg(method).arg(timeout));
    scriviDump(FileRichiesta(method), request);
}

void TDokWSRIO::SalvaRisposta(const QString &method, const QByteArray &response)
{
    // SIDI has answered, and may have stored something: a dump that cannot be
    // written is only logged, so that the call still reports what SIDI did.
    try {
        scriviDump(FileRisposta(method), response);
    } catch (const std::exception &e) {
        if (FLog)
            FLog->ScriviLog(QString::fromUtf8(e.what()));
    }
}
