/*
 * Downloads a school's pupil registry from SIDI's access service and turns it into one registry
 * packet. The request carries an empty pupil filter. While the answer is read, each class is
 * handed to RigheAnagrafe, which appends one row per pupil, so classes are consumed instead of
 * kept in the answer. Output is filled only when the answer reports no errors.
 */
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

namespace {

// The registry dataset, filled one class at a time.
class RigheAnagrafe
{
public:
    // Column and property indices are resolved once here, so a name missing from the layout or
    // from the SIDI type fails at construction rather than on the first pupil.
    RigheAnagrafe(const QString &Mecc, const QString &Anno)
        : m_mecc(Mecc), m_anno(Anno), m_t(TNefDati::InitOutputAnagrafeAlunni()),
          m_classe(m_t, AccessoSidiWSTrs::ClasseAlunniSidi(),
                   {{u"annoCronologico", "AnnoCronologico"},
                    {u"sezione", "Sezione"},
                    {u"codiceSedeSidi", "CodiceSedeSidi"},
                    {u"codiceIndirizzoSidi", "CodiceIndirizzoSidi"}}),
          m_alunno(m_t, AccessoSidiWSTrs::AlunnoSidi(),
                   {{u"nome", "Nome"},
                    {u"cap", "Cap"},
                    {u"primaCittadinanza", "PrimaCittadinanza"},
                    {u"dataNascita", "DataNascita", TDokRIOCampo::Data},
                    {u"flgesameido", "FlgEsameIdo"},
                    {u"statoSogei", "StatoSogei"},
                    {u"numoreset", "NumOreSet"},
                    {u"cognome", "Cognome"},
                    {u"flagS2F", "FlagS2F"},
                    {u"statoAlunno", "StatoAlunno"},
                    {u"indirizzoResidenza", "IndirizzoResidenza"},
                    {u"codAlunnoSidi", "CodAlunnoSidi"},
                    {u"codiceFiscale", "CodiceFiscale"},
                    {u"datitrasf", "DatiTrasf", TDokRIOCampo::Data},
                    {u"secondaCittadinanza", "SecondaCittadinanza"},
                    {u"comuneNascita", "ComuneNascita"},
                    {u"statoEsteroNascita", "StatoEsteroNascita"},
                    {u"comuneResidenza", "ComuneResidenza"},
                    {u"desluonas", "Desluonas"},
                    {u"sesso", "Sesso"}}),
          m_colAnno(m_alunno.Colonna("annoScolastico")), m_colMecc(m_alunno.Colonna("codiceDeboleScuola")),
          m_colMotivazione(m_alunno.Colonna("CodiceMotivazioneInterruz")),
          m_motivazione(AccessoSidiWSTrs::AlunnoSidi().indexOf(u"codiceMotivazioneInterruz"))
    {
    }

    void AggiungiClasse(const Value &c)
    {
        // Each pupil gets its own record carrying the year, the school, its class's columns and
        // its own columns; the class columns repeat on every pupil of the class.
        for (const Value &a : DokRighe::Campo(c, u"alunni").items()) {
            m_t.appendRecord();
            m_t.setValue(m_colAnno, m_anno);
            m_t.setValue(m_colMecc, m_mecc);
            m_classe.Copia(c);
            m_alunno.Copia(a);
            // SIDI pads this code with blanks.
            if (a.hasAt(m_motivazione))
                m_t.setValue(m_colMotivazione, a.at(m_motivazione).toString().trimmed());
            m_t.post();
        }
    }

    QByteArray Pacchetto() const { return m_t.toPacket(); }

private:
    QString m_mecc;
    QString m_anno;
    // Must be declared before m_classe and m_alunno: members are built in declaration order, and
    // both keep a reference to this table.
    dataset::Table m_t;
    DokRighe m_classe;
    DokRighe m_alunno;
    int m_colAnno;
    int m_colMecc;
    int m_colMotivazione;
    int m_motivazione;
};

} // namespace

Value TDokRIOAccessoSidi::estraiSidiAnagrafeAlunni(const QString &Mecc, const QString &Anno, QByteArrayList &Output)
{
    Value richiesta = Value::object(AccessoSidiWSTrs::estraiSidiAnagrafeAlunniElement());
    // Pupil, section and year of course stay empty texts: the whole school.
    Value filtro = Value::object(AccessoSidiWSTrs::FiltroSidiAnagrafeAlunni());
    PreparaDownload(&filtro, Mecc, Anno);
    for (const char16_t *vuota : {u"codiceFiscaleAlunno", u"sezione", u"annoCorso"})
        filtro.set(vuota, Value(QString()));
    richiesta.set(u"theFiltro", filtro);

    // Each class becomes rows as soon as it is read, so that the school's
    // pupils are never held twice.
    RigheAnagrafe righe(Mecc, Anno);
    const sidi::Type &scuola = AccessoSidiWSTrs::ScuolaSidi();
    const int arrClassi = scuola.indexOf(u"arrClassi");
    Value risposta = Invoke(AccessoSidiWSTrs::estraiSidiAnagrafeAlunni(), {richiesta}, {},
                            [&](const sidi::Type &tipo, int proprieta, Value &classe) {
                                // Types are compared by address, so only the arrClassi of
                                // ScuolaSidi is taken and every other property is left to the
                                // normal reading. Returning true keeps the class out of the
                                // answer.
                                if (&tipo != &scuola || proprieta != arrClassi)
                                    return false;
                                righe.AggiungiClasse(classe);
                                return true;
                            });
    const int r = AccessoSidiWSTrs::estraiSidiAnagrafeAlunniResponseElement().indexOf(u"result");
    // Moved out of the answer rather than copied.
    Value result = risposta.hasAt(r) ? std::move(risposta.slot(r)) : Value();
    // Classes an answer read whole still carries.
    for (const Value &c : DokRighe::Campo(DokRighe::Campo(result, u"theScuola"), u"arrClassi").items())
        righe.AggiungiClasse(c);
    // When there are errors, the rows built so far are dropped and Output is left unchanged; the
    // answer still goes back to the caller.
    if (DokRighe::Campo(result, u"errors").size() == 0)
        Output = {righe.Pacchetto()};
    return result;
}
