/*
 * Builds, once each on first use, the SOAP description of SIDI's pupil management port: the port,
 * the pupil and outcome types, the request and response types, and five operations. Every accessor
 * returns a reference to a function-local static, so each object lives for the whole program and a
 * Type or Operation can keep the address of those it is built from. Calling one accessor inside
 * another's initializer, such as Alunno() inside AlunnoSidi() or EsitoGestioneSidiAlunno() inside
 * each Output type, guarantees the referenced object exists first, whatever order callers use.
 */
#include "GestioneAlunnoSidiWSTrs.h"

#include "HeaderOperation.h"

namespace sidi {

namespace {

// Shorthand for the string type that most fields of this port use; it only forwards to
// Type::String().
const Type &S()
{
    return Type::String();
}

// Every operation of the port: the header, then the request, and one result.
Operation operazione(const char *nome, const Type &input, const Type &output)
{
    // Kept in the anonymous namespace so that the helpers of the same name written for the other
    // ports do not clash at link time. The port is stored by address, which stays valid because
    // port() returns a static, and the operation names are plain ASCII, so the Latin-1 conversion
    // leaves them unchanged.
    return Operation{&GestioneAlunnoSidiWSTrs::port(),
                     QString::fromLatin1(nome),
                     {{"headerOperazione", HeaderOperation::type()}, {"theInput", input}},
                     {"result", output}};
}

} // namespace

const Port &GestioneAlunnoSidiWSTrs::port()
{
    // Service name and SOAP/HTTP port name, RPC/encoded style, with the types qualified by the
    // target namespace; the final member is left at its default.
    static const Port p{QStringLiteral("GestioneAlunnoSidiWSTrs"),
                        QStringLiteral("GestioneAlunnoSidiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Target,
                        {}};
    return p;
}

const Type &GestioneAlunnoSidiWSTrs::Alunno()
{
    // All 24 pupil fields are declared as strings, dates, flags and the weekly hour count
    // included.
    static const Type t("Alunno", {{"annoCronologico", S()},
                                   {"annoScolastico", S()},
                                   {"capResidenza", S()},
                                   {"codIndirizzoSidi", S()},
                                   {"codPianoStudio", S()},
                                   {"codiceDeboleScuola", S()},
                                   {"codiceFiscale", S()},
                                   {"codiceSedeSidi", S()},
                                   {"cognome", S()},
                                   {"comuneNascita", S()},
                                   {"comuneResidenza", S()},
                                   {"dataEvento", S()},
                                   {"dataNascita", S()},
                                   {"flagEsameIdoneita", S()},
                                   {"indirizzoResidenza", S()},
                                   {"luogoStatoEsteroNascita", S()},
                                   {"nome", S()},
                                   {"numOreSett", S()},
                                   {"primaCittadinanza", S()},
                                   {"secondaCittadinanza", S()},
                                   {"sesso", S()},
                                   {"sezione", S()},
                                   {"statoEsteroNascita", S()},
                                   {"tipologiaStatoAlunno", S()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::AlunnoSidi()
{
    // The pointer argument makes Alunno the base, so a SIDI pupil is every Alunno field plus these
    // six codes and states.
    static const Type t("AlunnoSidi", {{"codAlunno", S()},
                                       {"codArticolazione", S()},
                                       {"codiceForteScuola", S()},
                                       {"flagS2F", S()},
                                       {"statoAlunno", S()},
                                       {"statoSogei", S()}},
                        &Alunno());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::ArrayOfAlunnoSidi()
{
    // Element type AlunnoSidi; OutputRicercaAlunno returns its search results in this array.
    static const Type t = Type::arrayOf("ArrayOfAlunnoSidi", AlunnoSidi());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::MessaggioGestioneSidiAlunno()
{
    // One message of the outcome: an area, a code and a description, all strings.
    static const Type t("MessaggioGestioneSidiAlunno", {{"area", S()}, {"codice", S()}, {"descr", S()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::ArrayOfMessaggioGestioneSidiAlunno()
{
    static const Type t = Type::arrayOf("ArrayOfMessaggioGestioneSidiAlunno", MessaggioGestioneSidiAlunno());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::EsitoGestioneSidiAlunno()
{
    // Outcome that every Output type of this port extends: an integer esito and two arrays of the
    // same message type, one for errors and one for other messages, both fields referring to the
    // one static array type.
    static const Type t("EsitoGestioneSidiAlunno", {{"esito", Type::Int()},
                                                    {"listaErrori", ArrayOfMessaggioGestioneSidiAlunno()},
                                                    {"listaMessaggi", ArrayOfMessaggioGestioneSidiAlunno()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::InputCancellaAlunno()
{
    // Deletion sends no Alunno record, only the school year, the pupil's SIDI code and the
    // school's code.
    static const Type t("InputCancellaAlunno",
                        {{"annoScolastico", S()}, {"codAlunnoSidi", S()}, {"codiceDeboleScuola", S()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::InputInserisciAlunno()
{
    // Insertion wraps a plain Alunno; the SIDI fields come back in OutputInserisciAlunno's
    // alunnoSidi.
    static const Type t("InputInserisciAlunno", {{"alunno", Alunno()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::InputModificaAlunno()
{
    // Modification sends the full Alunno together with the SIDI code that picks the pupil and the
    // new statoAlunno.
    static const Type t("InputModificaAlunno",
                        {{"alunno", Alunno()}, {"codAlunnoSidi", S()}, {"statoAlunno", S()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::InputPresaInCarico()
{
    // Same shape as InputInserisciAlunno, a single alunno field, but a distinct type name.
    static const Type t("InputPresaInCarico", {{"alunno", Alunno()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::InputRicercaAlunno()
{
    // Search criteria: school year, pupil SIDI code, school code and fiscal code, all strings.
    static const Type t("InputRicercaAlunno", {{"annoScolastico", S()},
                                               {"codAlunnoSidi", S()},
                                               {"codiceDeboleScuola", S()},
                                               {"codiceFiscale", S()}});
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::OutputCancellaAlunno()
{
    // Adds no fields: the result of a deletion is only the inherited outcome.
    static const Type t("OutputCancellaAlunno", {}, &EsitoGestioneSidiAlunno());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::OutputInserisciAlunno()
{
    // The inserted pupil as SIDI returns it, on top of the outcome fields.
    static const Type t("OutputInserisciAlunno", {{"alunnoSidi", AlunnoSidi()}}, &EsitoGestioneSidiAlunno());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::OutputModificaAlunno()
{
    static const Type t("OutputModificaAlunno", {{"alunnoSidi", AlunnoSidi()}}, &EsitoGestioneSidiAlunno());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::OutputPresaInCarico()
{
    static const Type t("OutputPresaInCarico", {{"alunnoSidi", AlunnoSidi()}}, &EsitoGestioneSidiAlunno());
    return t;
}

const Type &GestioneAlunnoSidiWSTrs::OutputRicercaAlunno()
{
    // A search returns a list of SIDI pupils besides the outcome.
    static const Type t("OutputRicercaAlunno", {{"listaAlunni", ArrayOfAlunnoSidi()}}, &EsitoGestioneSidiAlunno());
    return t;
}

const Operation &GestioneAlunnoSidiWSTrs::cancellaAlunno()
{
    // The input and output accessors run as arguments before the Operation is built, so the
    // statics it refers to already exist; later calls return the same object.
    static const Operation op = operazione("cancellaAlunno", InputCancellaAlunno(), OutputCancellaAlunno());
    return op;
}

const Operation &GestioneAlunnoSidiWSTrs::inserisciAlunno()
{
    static const Operation op = operazione("inserisciAlunno", InputInserisciAlunno(), OutputInserisciAlunno());
    return op;
}

const Operation &GestioneAlunnoSidiWSTrs::modificaAlunno()
{
    static const Operation op = operazione("modificaAlunno", InputModificaAlunno(), OutputModificaAlunno());
    return op;
}

const Operation &GestioneAlunnoSidiWSTrs::presaInCarico()
{
    static const Operation op = operazione("presaInCarico", InputPresaInCarico(), OutputPresaInCarico());
    return op;
}

const Operation &GestioneAlunnoSidiWSTrs::ricercaAlunno()
{
    static const Operation op = operazione("ricercaAlunno", InputRicercaAlunno(), OutputRicercaAlunno());
    return op;
}

} // namespace sidi
