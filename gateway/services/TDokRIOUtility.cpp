/*
 * Reads a school's operating mode from SIDI's utility service. ImpostaHeader, run through
 * PreparaServizio, builds both the common header and the request from the current input row. The
 * call itself therefore only sends them and copies the answer into one output row.
 */
#include "TDokRIOUtility.h"

#include "TNefDati.h"

#include <SidiConfig.h>
#include <UtilitySidiWSTrs.h>

using sidi::UtilitySidiWSTrs;
using sidi::Value;

TDokRIOUtility::TDokRIOUtility(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOUtility", logPrincipale, logDownload, parent)
{
}

QString TDokRIOUtility::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(UtilitySidiWSTrs::port().portName);
}

void TDokRIOUtility::ImpostaHeader(dataset::Table &cds)
{
    TDokWSRIO::ImpostaHeader(cds);
    FHeaderOp.set(u"codFlusso", Value("A6"));
    ScriviFlusso(QStringLiteral("A6"));
    FModOpeScuolaInput = Value::object(UtilitySidiWSTrs::ModOpeScuolaInput());
    FModOpeScuolaInput.set(u"annoScolastico", Value(Testo(cds, QStringLiteral("annoScolastico"))));
    FModOpeScuolaInput.set(u"codiceDeboleScuola", Value(Testo(cds, QStringLiteral("codiceDeboleScuola"))));
}

Value TDokRIOUtility::leggiModalitaOperativaScuola(dataset::Table &cdsInput, dataset::Table &cdsOutput)
{
    PreparaServizio(cdsInput);
    // The answer is not checked: the row is written from whatever the answer holds, refused or
    // not.
    const Value esito = Invoke(UtilitySidiWSTrs::leggiModalitaOperativaScuola(), {FHeaderOp, FModOpeScuolaInput});
    auto testo = [&](const char16_t *nome) { return esito.get(nome).toString(); };
    cdsOutput.appendRecord();
    cdsOutput.setValue(QStringLiteral("annoScolastico"), testo(u"annoScolastico"));
    cdsOutput.setValue(QStringLiteral("codiceDeboleScuola"), testo(u"codiceDeboleScuola"));
    cdsOutput.setValue(QStringLiteral("codiceForteScuola"), testo(u"codiceForteScuola"));
    cdsOutput.setValue(QStringLiteral("codicePrenotazione"), testo(u"codicePrenotazione"));
    // The date arrives as text and is stored converted to a date value; the two flags below are
    // stored as 1 or 0.
    cdsOutput.setValue(QStringLiteral("dataSceltaModalita"), TNefDati::StrToDate(testo(u"dataSceltaModalita")));
    cdsOutput.setValue(QStringLiteral("gestioneSidi"), esito.get(u"gestioneSidi").toBool() ? 1 : 0);
    cdsOutput.setValue(QStringLiteral("gestioneTrasmissione"), esito.get(u"gestioneTrasmissione").toBool() ? 1 : 0);
    cdsOutput.post();
    return esito;
}
