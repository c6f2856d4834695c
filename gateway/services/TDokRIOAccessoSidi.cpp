#include "TDokRIOAccessoSidi.h"

#include "DokRighe.h"
#include "TNefDati.h"

#include <AccessoSidiWSTrs.h>
#include <SidiConfig.h>

using sidi::AccessoSidiWSTrs;
using sidi::Value;

TDokRIOAccessoSidi::TDokRIOAccessoSidi(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent)
    : TDokWSRIO("TDokRIOAccessoSidi", logPrincipale, logDownload, parent)
{
}

QString TDokRIOAccessoSidi::IndirizzoServizio() const
{
    return sidi::SidiConfig::current().serviceAddress(AccessoSidiWSTrs::port().portName);
}

Value TDokRIOAccessoSidi::estraiSidiAnagrafeAlunni(const QString &Mecc, const QString &Anno, QByteArrayList &Output)
{
    Value richiesta = Value::object(AccessoSidiWSTrs::estraiSidiAnagrafeAlunniElement());
    // Pupil, section and year of course are left out: the whole school.
    Value filtro = Value::object(AccessoSidiWSTrs::FiltroSidiAnagrafeAlunni());
    PreparaDownload(&filtro, Mecc, Anno);
    richiesta.set(u"theFiltro", filtro);
    Value risposta = Invoke(AccessoSidiWSTrs::estraiSidiAnagrafeAlunni(), {richiesta});
    // Moved out, not copied: it holds the whole school.
    const int r = AccessoSidiWSTrs::estraiSidiAnagrafeAlunniResponseElement().indexOf(u"result");
    Value result = risposta.hasAt(r) ? std::move(risposta.slot(r)) : Value();
    if (DokRighe::Campo(result, u"errors").size() == 0)
        Output = {PacchettoAnagrafe(result, Mecc, Anno)};
    return result;
}

QByteArray TDokRIOAccessoSidi::PacchettoAnagrafe(const Value &result, const QString &Mecc, const QString &Anno)
{
    dataset::Table t = TNefDati::InitOutputAnagrafeAlunni();
    DokRighe classe(t, AccessoSidiWSTrs::ClasseAlunniSidi(),
                    {{"AnnoCronologico", "annoCronologico"},
                     {"Sezione", "sezione"},
                     {"CodiceSedeSidi", "codiceSedeSidi"},
                     {"CodiceIndirizzoSidi", "codiceIndirizzoSidi"}});
    DokRighe alunno(t, AccessoSidiWSTrs::AlunnoSidi(),
                    {{"Nome", "nome"},
                     {"Cap", "cap"},
                     {"PrimaCittadinanza", "primaCittadinanza"},
                     {"DataNascita", "dataNascita", true},
                     {"FlgEsameIdo", "flgesameido"},
                     {"StatoSogei", "statoSogei"},
                     {"NumOreSet", "numoreset"},
                     {"Cognome", "cognome"},
                     {"FlagS2F", "flagS2F"},
                     {"StatoAlunno", "statoAlunno"},
                     {"IndirizzoResidenza", "indirizzoResidenza"},
                     {"CodAlunnoSidi", "codAlunnoSidi"},
                     {"CodiceFiscale", "codiceFiscale"},
                     {"DatiTrasf", "datitrasf", true},
                     {"SecondaCittadinanza", "secondaCittadinanza"},
                     {"ComuneNascita", "comuneNascita"},
                     {"StatoEsteroNascita", "statoEsteroNascita"},
                     {"ComuneResidenza", "comuneResidenza"},
                     {"Desluonas", "desluonas"},
                     {"Sesso", "sesso"}});
    const int anno = alunno.Colonna("annoScolastico");
    const int mecc = alunno.Colonna("codiceDeboleScuola");
    const int motivazione = alunno.Colonna("CodiceMotivazioneInterruz");
    const int pMotivazione = AccessoSidiWSTrs::AlunnoSidi().indexOf(u"codiceMotivazioneInterruz");
    const Value &classi = DokRighe::Campo(DokRighe::Campo(result, u"theScuola"), u"arrClassi");
    for (const Value &c : classi.items()) {
        for (const Value &a : DokRighe::Campo(c, u"alunni").items()) {
            t.appendRecord();
            t.setValue(anno, Anno);
            t.setValue(mecc, Mecc);
            classe.Copia(c);
            alunno.Copia(a);
            // SIDI pads this code with blanks.
            if (a.hasAt(pMotivazione))
                t.setValue(motivazione, a.at(pMotivazione).toString().trimmed());
            t.post();
        }
    }
    return t.toPacket();
}
