/*
 * Describes the SOAP interface of one SIDI service as data: a port, two operations and the types
 * their messages carry. Each accessor builds its object once, as a function-local static, on its
 * first call. Types refer to one another by calling those accessors, so building a wrapper element
 * pulls in every type below it. The objects live until the program ends, which keeps the base-type
 * pointers and the port pointer they hold valid.
 */
#include "AccessoSidiWSTrs.h"

namespace sidi {

namespace {

// A scalar property: a string that may be sent as nil.
Property s(const char *name)
{
    // Every scalar field of this service goes through this helper, so all of them share the string
    // type and one set of flags; changing the flags here changes every scalar at once.
    return Property(name, Type::String(), Property::Nillable);
}

// An array property: absent until set, one element per item, may be nil.
Property lista(const char *name, const Type &array)
{
    // Optional keeps an unset list out of the message and Repeatable writes one element per item;
    // the element type comes from the matching Array_Of accessor.
    return Property(name, array, Property::Optional | Property::Repeatable | Property::Nillable);
}

} // namespace

const Port &AccessoSidiWSTrs::port()
{
    // Two names, the binding style, the namespace role every type gets by default, then per-name
    // exceptions to that default; a type not listed, such as ScuolaSidi, takes the Types role.
    static const Port p{QStringLiteral("AccessoSidiWSTrs"),
                        QStringLiteral("AccessoSidiWSTrsSoapHttpPort"),
                        Style::DocumentLiteral,
                        NamespaceRole::Types,
                        {{QStringLiteral("estraiSidiAnagrafeAlunniElement"), NamespaceRole::Target},
                         {QStringLiteral("estraiSidiAnagrafeAlunniResponseElement"), NamespaceRole::Target},
                         {QStringLiteral("estraiSidiArchiviScuolaElement"), NamespaceRole::Target},
                         {QStringLiteral("estraiSidiArchiviScuolaResponseElement"), NamespaceRole::Target},
                         {QStringLiteral("Array_Of_string"), NamespaceRole::Schema}}};
    return p;
}

const Type &AccessoSidiWSTrs::estraiSidiAnagrafeAlunniElement()
{
    // Wrapper properties are plain name and type pairs, so the single child gets none of the flags
    // that s() and lista() add.
    static const Type t("estraiSidiAnagrafeAlunniElement", {{"theFiltro", FiltroSidiAnagrafeAlunni()}});
    return t;
}

const Type &AccessoSidiWSTrs::estraiSidiAnagrafeAlunniResponseElement()
{
    static const Type t("estraiSidiAnagrafeAlunniResponseElement", {{"result", SidiAnagrafeAlunni()}});
    return t;
}

const Type &AccessoSidiWSTrs::estraiSidiArchiviScuolaElement()
{
    static const Type t("estraiSidiArchiviScuolaElement", {{"filtro", Filtro()}});
    return t;
}

const Type &AccessoSidiWSTrs::estraiSidiArchiviScuolaResponseElement()
{
    static const Type t("estraiSidiArchiviScuolaResponseElement", {{"result", SidiArchiviScuola()}});
    return t;
}

const Type &AccessoSidiWSTrs::Filtro()
{
    static const Type t("Filtro", {s("versioneSw"), s("codiceDebole"), s("fornitore"), s("annoScolastico"),
                                   s("flusso")});
    return t;
}

const Type &AccessoSidiWSTrs::FiltroSidiAnagrafeAlunni()
{
    // Passing &Filtro() as base makes this type extend Filtro: its own three fields come on top of
    // Filtro's five, so a request carries versioneSw, annoScolastico and the other Filtro fields
    // too.
    static const Type t("FiltroSidiAnagrafeAlunni", {s("codiceFiscaleAlunno"), s("sezione"), s("annoCorso")},
                        &Filtro());
    return t;
}

const Type &AccessoSidiWSTrs::SidiAnagrafeAlunni()
{
    // Mixes the helpers with a plain pair: errors is an optional nillable list, theScuola a single
    // nested ScuolaSidi with no flags.
    static const Type t("SidiAnagrafeAlunni", {lista("errors", Array_Of_string()), {"theScuola", ScuolaSidi()}});
    return t;
}

const Type &AccessoSidiWSTrs::ScuolaSidi()
{
    // The classes sit in arrClassi as ClasseAlunniSidi, so the response tree runs
    // SidiAnagrafeAlunni, ScuolaSidi, ClasseAlunniSidi, AlunnoSidi.
    static const Type t("ScuolaSidi", {s("codiceForteScuola"), s("annoScolastico"), s("codiceDeboleScuola"),
                                       lista("arrClassi", Array_Of_ClasseAlunniSidi())});
    return t;
}

const Type &AccessoSidiWSTrs::ClasseSidi()
{
    static const Type t("ClasseSidi", {s("indicatorePluriClasse"), s("identificativoClasse"), s("annoCronologico"),
                                       s("codiceIndirizzoSidi"), s("codicePluriClasse"), s("tempoScuola"),
                                       s("sezione"), s("indicatoreDoppioTurno"), s("codiceSedeSidi"),
                                       s("codiceClasseSidi"), s("descrClasse")});
    return t;
}

const Type &AccessoSidiWSTrs::ClasseAlunniSidi()
{
    // Extends ClasseSidi with one list, so each item has the eleven class fields plus its alunni.
    static const Type t("ClasseAlunniSidi", {lista("alunni", Array_Of_AlunnoSidi())}, &ClasseSidi());
    return t;
}

const Type &AccessoSidiWSTrs::AlunnoSidi()
{
    // A flat record of 22 string fields; no field here has a date or number type, dataNascita
    // included.
    static const Type t("AlunnoSidi",
                        {s("codPianoStudi"), s("nome"), s("cap"), s("primaCittadinanza"), s("dataNascita"),
                         s("flgesameido"), s("codiceMotivazioneInterruz"), s("statoSogei"), s("numoreset"),
                         s("cognome"), s("flagS2F"), s("statoAlunno"), s("indirizzoResidenza"),
                         s("codAlunnoSidi"), s("codiceFiscale"), s("datitrasf"), s("secondaCittadinanza"),
                         s("comuneNascita"), s("statoEsteroNascita"), s("comuneResidenza"), s("desluonas"),
                         s("sesso")});
    return t;
}

const Type &AccessoSidiWSTrs::SidiArchiviScuola()
{
    // Every archive is a list built by lista(); annoScolastico and the two school codes are the
    // only scalars beside them.
    static const Type t("SidiArchiviScuola",
                        {lista("arrDisciplinaSidi", Array_Of_DisciplinaSidi()),
                         lista("arrSedeSidi", Array_Of_SedeSidi()),
                         lista("arrTempoScuola", Array_Of_TempoScuolaSidi()),
                         s("annoScolastico"),
                         lista("arrAnagrafePluriclasse", Array_Of_AnagrafePluriclasse()),
                         lista("arrClassiSidi", Array_Of_ClasseSidi()),
                         s("codiceDeboleScuola"),
                         lista("arrTipoInterruzFrequenzaSidi", Array_Of_TipoInterruzioneFrequenzaSidi()),
                         lista("arrIndirizzoMinisteriale", Array_Of_IndirizzoMinisterialeSidi()),
                         lista("errors", Array_Of_string()),
                         s("codiceForteScuola"),
                         lista("arrFrazioneTemporale", Array_Of_FrazioneTemporaleSidi()),
                         lista("arrIndirizzoSidi", Array_Of_IndirizzoSidi()),
                         lista("arrPianoDiStudi", Array_Of_PianoStudiSidi())});
    return t;
}

const Type &AccessoSidiWSTrs::DettaglioPianoDiStudiSidi()
{
    static const Type t("DettaglioPianoDiStudiSidi",
                        {s("codiceDisciplinaSidi"), s("applicabilitaPrimoAnnoCorso"),
                         s("applicabilitaQuartoAnnoCorso"), s("applicabilitaQuintoAnnoCorso"),
                         s("applicabilitaTerzoAnnoCorso"), s("applicabilitaSecondoAnnoCorso"),
                         s("applicabilitaSestoAnnoCorso")});
    return t;
}

const Type &AccessoSidiWSTrs::FrazioneTemporaleSidi()
{
    static const Type t("FrazioneTemporaleSidi", {s("tipoFrazioneTemporale"), s("frazioneTemporale"),
                                                  s("indicatorePresenzaEsiti"), s("descrFrazioneTemporale")});
    return t;
}

const Type &AccessoSidiWSTrs::IndirizzoMinisterialeSidi()
{
    static const Type t("IndirizzoMinisterialeSidi",
                        {s("classificazioneMinisteriale"), s("tipoIstituto"), s("descrIndirizzoMinisteriale"),
                         s("codPiaora"), s("durataAnni"), s("indirizzoMinisteriale"), s("codCon"), s("settore"),
                         s("annoCorso")});
    return t;
}

const Type &AccessoSidiWSTrs::PianoStudiSidi()
{
    // Nests a list of DettaglioPianoDiStudiSidi, each with a codiceDisciplinaSidi and six
    // applicabilita fields, under arrDettaglioPiaStu.
    static const Type t("PianoStudiSidi", {lista("arrDettaglioPiaStu", Array_Of_DettaglioPianoDiStudiSidi()),
                                           s("indirizzoScuolaSidi"), s("descrPianoDiStudi"),
                                           s("codicePianoDiStudi")});
    return t;
}

const Type &AccessoSidiWSTrs::IndirizzoSidi()
{
    static const Type t("IndirizzoSidi", {s("classificazioneMinisteriale"), s("descrIndirizzo"),
                                          s("indirizzoScuola"), s("percorsoDidattico"),
                                          s("indirizzoMinisteriale")});
    return t;
}

const Type &AccessoSidiWSTrs::TipoInterruzioneFrequenzaSidi()
{
    static const Type t("TipoInterruzioneFrequenzaSidi", {s("fasciaEtaFin"), s("codiceInterruzione"),
                                                          s("fasciaEtaIni"), s("annoSco"), s("statoAlunno"),
                                                          s("descrInterruzione")});
    return t;
}

const Type &AccessoSidiWSTrs::SedeSidi()
{
    static const Type t("SedeSidi", {s("telefonoSede"), s("dataFine"), s("indirizzoSede"), s("descrSede"),
                                     s("dataIni"), s("codiceComuneSede"), s("faxSede"), s("capSede"),
                                     s("codiceSede")});
    return t;
}

const Type &AccessoSidiWSTrs::DisciplinaSidi()
{
    static const Type t("DisciplinaSidi", {s("codiceDisciplinaSidi"), s("flagMateriaLinguistica"),
                                           s("descrSinteticaDisciplina"), s("annoInizioValidita"),
                                           s("descrDisciplina"), s("codiceDisciplinaMinisteriale"),
                                           s("flagConcorreEsito")});
    return t;
}

const Type &AccessoSidiWSTrs::AnagrafePluriclasse()
{
    static const Type t("AnagrafePluriclasse",
                        {s("descrPluriclasse"), s("annosco"), s("codProgPluriclasse"), s("codSedeSidi")});
    return t;
}

const Type &AccessoSidiWSTrs::TempoScuolaSidi()
{
    static const Type t("TempoScuolaSidi", {s("ordineScuola"), s("tempoScuola"), s("descrTempoScuola")});
    return t;
}

// Each use defines the accessor Array_Of_<Nome>; #Nome turns the argument into text, so
// ACCESSO_ARRAY(SedeSidi) names the type "Array_Of_SedeSidi" with SedeSidi() as its element. Every
// name passed must have an accessor of the same name declared in the class.
#define ACCESSO_ARRAY(Nome)                                                         \
    const Type &AccessoSidiWSTrs::Array_Of_##Nome()                                 \
    {                                                                               \
        static const Type t = Type::arrayOf("Array_Of_" #Nome, Nome());             \
        return t;                                                                   \
    }

ACCESSO_ARRAY(AlunnoSidi)
ACCESSO_ARRAY(ClasseAlunniSidi)
ACCESSO_ARRAY(SedeSidi)
ACCESSO_ARRAY(DisciplinaSidi)
ACCESSO_ARRAY(IndirizzoSidi)
ACCESSO_ARRAY(FrazioneTemporaleSidi)
ACCESSO_ARRAY(DettaglioPianoDiStudiSidi)
ACCESSO_ARRAY(PianoStudiSidi)
ACCESSO_ARRAY(IndirizzoMinisterialeSidi)
ACCESSO_ARRAY(AnagrafePluriclasse)
ACCESSO_ARRAY(TempoScuolaSidi)
ACCESSO_ARRAY(TipoInterruzioneFrequenzaSidi)
ACCESSO_ARRAY(ClasseSidi)

#undef ACCESSO_ARRAY

const Type &AccessoSidiWSTrs::Array_Of_string()
{
    // Written out because its element is the built-in string type, which has no accessor for the
    // macro to call; port() lists it under the Schema role.
    static const Type t = Type::arrayOf("Array_Of_string", Type::String());
    return t;
}

const Operation &AccessoSidiWSTrs::estraiSidiAnagrafeAlunni()
{
    // The port, the operation name, the input parts and the single output part; both messages use
    // one part named parameters holding the wrapper element, as document/literal wrapping expects.
    static const Operation op{&port(),
                              QStringLiteral("estraiSidiAnagrafeAlunni"),
                              {{"parameters", estraiSidiAnagrafeAlunniElement()}},
                              {"parameters", estraiSidiAnagrafeAlunniResponseElement()}};
    return op;
}

const Operation &AccessoSidiWSTrs::estraiSidiArchiviScuola()
{
    // Same shape as estraiSidiAnagrafeAlunni with the Filtro wrapper; building it also builds the
    // whole SidiArchiviScuola tree on first use.
    static const Operation op{&port(),
                              QStringLiteral("estraiSidiArchiviScuola"),
                              {{"parameters", estraiSidiArchiviScuolaElement()}},
                              {"parameters", estraiSidiArchiviScuolaResponseElement()}};
    return op;
}

} // namespace sidi
