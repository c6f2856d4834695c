/*
 * Describes a second SIDI service, with one RPC/encoded operation, as data built on first use by
 * function-local statics. The operation sends a HeaderOperation and gets back an
 * OutputAnagraficaArchivi. That result holds eight lists, each an ArrayOf type around a flat
 * record, and takes its remaining fields from the shared EsitoBean base. Properties here are plain
 * name and type pairs with no flags, and every scalar field is a string.
 */
#include "ArchiviSidiWSTrs.h"

#include "EsitoBean.h"
#include "HeaderOperation.h"

namespace sidi {

namespace {

// Short alias for the string type, the type of every scalar field in this file.
const Type &S()
{
    return Type::String();
}

} // namespace

const Port &ArchiviSidiWSTrs::port()
{
    // RpcEncoded here, against DocumentLiteral in AccessoSidiWSTrs, changes how the operation's
    // parts are written; the empty list leaves no exception to the Target default.
    static const Port p{QStringLiteral("ArchiviSidiWSTrs"),
                        QStringLiteral("ArchiviSidiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Target,
                        {}};
    return p;
}

const Type &ArchiviSidiWSTrs::ClasseSidi()
{
    // Same name as AccessoSidiWSTrs::ClasseSidi but eight fields instead of eleven and no base;
    // the two are separate Type objects.
    static const Type t("ClasseSidi", {{"annoCronologico", S()},
                                       {"annoScolastico", S()},
                                       {"codiceDeboleScuola", S()},
                                       {"codiceForteScuola", S()},
                                       {"codicePluriclasse", S()},
                                       {"codiceSedeSidi", S()},
                                       {"sezione", S()},
                                       {"tempoScuola", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::ClasseComponente()
{
    // A pluriclass names each member class by annoCronologico and sezione alone.
    static const Type t("ClasseComponente", {{"annoCronologico", S()}, {"sezione", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::PluriclasseSidi()
{
    // Holds its member classes as an ArrayOfClasseComponente, so building this type first builds
    // ArrayOfClasseComponente and ClasseComponente.
    static const Type t("PluriclasseSidi", {{"annoScolastico", S()},
                                            {"classiComponenti", ArrayOfClasseComponente()},
                                            {"codPluriclasseSidi", S()},
                                            {"codiceDeboleScuola", S()},
                                            {"codiceForteScuola", S()},
                                            {"codiceSede", S()},
                                            {"descrizione", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::SedeSidi()
{
    static const Type t("SedeSidi", {{"cap", S()},
                                     {"codComuneSidi", S()},
                                     {"codiceDeboleScuola", S()},
                                     {"codiceForteScuola", S()},
                                     {"codiceSede", S()},
                                     {"dataFineValidita", S()},
                                     {"dataInizioValidita", S()},
                                     {"descr", S()},
                                     {"fax", S()},
                                     {"indirizzo", S()},
                                     {"telefono", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::TempoScuolaSidi()
{
    static const Type t("TempoScuolaSidi",
                        {{"descrTempoScuola", S()}, {"ordineScuola", S()}, {"tempoScuola", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::FrazioneTemporaleSidi()
{
    static const Type t("FrazioneTemporaleSidi", {{"descrFrazioneTemporale", S()},
                                                  {"frazioneTemporale", S()},
                                                  {"indicatorePresenzaEsiti", S()},
                                                  {"tipoFrazioneTemporale", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::IndirizzoSidi()
{
    // Field names differ from AccessoSidiWSTrs::IndirizzoSidi (classificaz, codIndSidi, percorso),
    // so the two types match by type name only.
    static const Type t("IndirizzoSidi", {{"classificaz", S()},
                                          {"codIndSidi", S()},
                                          {"codiceDeboleScuola", S()},
                                          {"codiceForteScuola", S()},
                                          {"descr", S()},
                                          {"indirizzoMinist", S()},
                                          {"percorso", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::IndirizzoMinisterialeSidi()
{
    // The same nine field names as the AccessoSidiWSTrs version, here in alphabetical order and
    // without the nil flag.
    static const Type t("IndirizzoMinisterialeSidi", {{"annoCorso", S()},
                                                      {"classificazioneMinisteriale", S()},
                                                      {"codCon", S()},
                                                      {"codPiaora", S()},
                                                      {"descrIndirizzoMinisteriale", S()},
                                                      {"durataAnni", S()},
                                                      {"indirizzoMinisteriale", S()},
                                                      {"settore", S()},
                                                      {"tipoIstituto", S()}});
    return t;
}

const Type &ArchiviSidiWSTrs::TipoInterruzioneFrequenzaSidi()
{
    static const Type t("TipoInterruzioneFrequenzaSidi", {{"annoSco", S()},
                                                          {"codiceInterruzione", S()},
                                                          {"descrInterruzione", S()},
                                                          {"fasciaEtaFin", S()},
                                                          {"fasciaEtaIni", S()},
                                                          {"statoAlunno", S()}});
    return t;
}

// Like the other service's array macro but without the underscore: ARCHIVI_ARRAY(SedeSidi) defines
// ArrayOfSedeSidi(), a type named "ArrayOfSedeSidi" whose items are SedeSidi().
#define ARCHIVI_ARRAY(Nome)                                                         \
    const Type &ArchiviSidiWSTrs::ArrayOf##Nome()                                   \
    {                                                                               \
        static const Type t = Type::arrayOf("ArrayOf" #Nome, Nome());               \
        return t;                                                                   \
    }

// One line per list of OutputAnagraficaArchivi, plus ArrayOfClasseComponente for PluriclasseSidi:
// nine in all.
ARCHIVI_ARRAY(ClasseSidi)
ARCHIVI_ARRAY(ClasseComponente)
ARCHIVI_ARRAY(PluriclasseSidi)
ARCHIVI_ARRAY(SedeSidi)
ARCHIVI_ARRAY(TempoScuolaSidi)
ARCHIVI_ARRAY(FrazioneTemporaleSidi)
ARCHIVI_ARRAY(IndirizzoSidi)
ARCHIVI_ARRAY(IndirizzoMinisterialeSidi)
ARCHIVI_ARRAY(TipoInterruzioneFrequenzaSidi)

#undef ARCHIVI_ARRAY

const Type &ArchiviSidiWSTrs::OutputAnagraficaArchivi()
{
    // The outcome and its messages are the shared EsitoBean, here in this
    // port's namespace like every other type of it.
    static const Type t("OutputAnagraficaArchivi",
                        {{"listaClassiSidi", ArrayOfClasseSidi()},
                         {"listaFrazioneTemporale", ArrayOfFrazioneTemporaleSidi()},
                         {"listaIndirizziSidi", ArrayOfIndirizzoSidi()},
                         {"listaIndirizzoMinisteriale", ArrayOfIndirizzoMinisterialeSidi()},
                         {"listaPluriclassiSidi", ArrayOfPluriclasseSidi()},
                         {"listaSediSidi", ArrayOfSedeSidi()},
                         {"listaTempoScuola", ArrayOfTempoScuolaSidi()},
                         {"listaTipoInterruzFrequenzaSidi", ArrayOfTipoInterruzioneFrequenzaSidi()}},
                        &EsitoBean::type());
    return t;
}

const Operation &ArchiviSidiWSTrs::estraiAnagraficaArchivi()
{
    // The input is one part named headerOperazione of HeaderOperation's type and the output one
    // part named result; in RPC style these part names become the element names under the
    // operation.
    static const Operation op{&port(),
                              QStringLiteral("estraiAnagraficaArchivi"),
                              {{"headerOperazione", HeaderOperation::type()}},
                              {"result", OutputAnagraficaArchivi()}};
    return op;
}

} // namespace sidi
