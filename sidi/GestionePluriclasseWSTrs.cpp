/*
 * Builds, once each on first use, the SOAP description of SIDI's multi-grade class port: the
 * component class and multi-grade class types, the port's own outcome, the request and response
 * types, and four operations. Every accessor returns a reference to a function-local static, so a
 * Type can keep the address of its base or element type for the whole program. Each accessor calls
 * the ones it depends on inside its own initializer, so the order in which callers first reach
 * them does not matter: Pluriclasse() builds ArrayOfClasseComponente(), which builds
 * ClasseComponente().
 */
#include "GestionePluriclasseWSTrs.h"

#include "HeaderOperation.h"

namespace sidi {

namespace {

// Shorthand for the string type used by most fields of this port; it only forwards to
// Type::String().
const Type &S()
{
    return Type::String();
}

// Every operation of the port: the header, then the request, and one result.
Operation operazione(const char *nome, const Type &input, const Type &output)
{
    // In the anonymous namespace so the same helper name in the other ports does not clash at link
    // time; the port is kept by the address of its static, and the ASCII operation name is
    // unchanged by Latin-1 conversion.
    return Operation{&GestionePluriclasseWSTrs::port(),
                     QString::fromLatin1(nome),
                     {{"headerOperazione", HeaderOperation::type()}, {"theInput", input}},
                     {"result", output}};
}

} // namespace

const Port &GestionePluriclasseWSTrs::port()
{
    // Service and SOAP/HTTP port names, RPC/encoded, types qualified by the target namespace; the
    // last member stays at its default.
    static const Port p{QStringLiteral("GestionePluriclasseWSTrs"),
                        QStringLiteral("GestionePluriclasseWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Target,
                        {}};
    return p;
}

const Type &GestionePluriclasseWSTrs::ClasseComponente()
{
    // One class taking part in a multi-grade class, identified by year of course and section only.
    static const Type t("ClasseComponente", {{"annoCronologico", S()}, {"sezione", S()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::ArrayOfClasseComponente()
{
    static const Type t = Type::arrayOf("ArrayOfClasseComponente", ClasseComponente());
    return t;
}

const Type &GestionePluriclasseWSTrs::Pluriclasse()
{
    // A multi-grade class nests an array of its component classes next to the school year, school
    // code, site code and description.
    static const Type t("Pluriclasse", {{"annoScolastico", S()},
                                        {"classiComponenti", ArrayOfClasseComponente()},
                                        {"codiceDeboleScuola", S()},
                                        {"codiceSede", S()},
                                        {"descrizione", S()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::PluriclasseSidi()
{
    // Extends Pluriclasse with the SIDI code of the multi-grade class and the school's strong
    // code.
    static const Type t("PluriclasseSidi", {{"codPluriclasseSidi", S()}, {"codiceForteScuola", S()}},
                        &Pluriclasse());
    return t;
}

const Type &GestionePluriclasseWSTrs::ArrayOfPluriclasseSidi()
{
    // Element type PluriclasseSidi; OutputRicercaPluriclasse returns the search results in this
    // array.
    static const Type t = Type::arrayOf("ArrayOfPluriclasseSidi", PluriclasseSidi());
    return t;
}

const Type &GestionePluriclasseWSTrs::MessaggioGestioneSidiPluriclasse()
{
    // One outcome message: area, code and description as strings, named for this port.
    static const Type t("MessaggioGestioneSidiPluriclasse", {{"area", S()}, {"codice", S()}, {"descr", S()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::ArrayOfMessaggioGestioneSidiPluriclasse()
{
    static const Type t = Type::arrayOf("ArrayOfMessaggioGestioneSidiPluriclasse", MessaggioGestioneSidiPluriclasse());
    return t;
}

const Type &GestionePluriclasseWSTrs::EsitoGestioneSidiPluriclasse()
{
    // Outcome that every Output type of this port extends: integer esito and two lists, errors and
    // messages, sharing the one static message array type.
    static const Type t("EsitoGestioneSidiPluriclasse",
                        {{"esito", Type::Int()},
                         {"listaErrori", ArrayOfMessaggioGestioneSidiPluriclasse()},
                         {"listaMessaggi", ArrayOfMessaggioGestioneSidiPluriclasse()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::InputCancellaPluriclasse()
{
    // Deletion sends only the school year, the SIDI code of the multi-grade class and the school
    // code.
    static const Type t("InputCancellaPluriclasse",
                        {{"annoScolastico", S()}, {"codPluriclasseSidi", S()}, {"codiceDeboleScuola", S()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::InputInserisciPluriclasse()
{
    // Insertion sends the whole Pluriclasse, component classes included; the SIDI code comes back
    // in the output.
    static const Type t("InputInserisciPluriclasse", {{"pluriclasse", Pluriclasse()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::InputModificaPluriclasse()
{
    // Modification picks the multi-grade class by its SIDI code and sends its new content.
    static const Type t("InputModificaPluriclasse", {{"codPluriclasseSidi", S()}, {"pluriclasse", Pluriclasse()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::InputRicercaPluriclasse()
{
    // Search criteria, all strings, including a free description.
    static const Type t("InputRicercaPluriclasse", {{"annoScolastico", S()},
                                                    {"codPluriclasseSidi", S()},
                                                    {"codiceDeboleScuola", S()},
                                                    {"descrPluriclasse", S()}});
    return t;
}

const Type &GestionePluriclasseWSTrs::OutputCancellaPluriclasse()
{
    // No fields beyond the outcome.
    static const Type t("OutputCancellaPluriclasse", {}, &EsitoGestioneSidiPluriclasse());
    return t;
}

const Type &GestionePluriclasseWSTrs::OutputInserisciPluriclasse()
{
    // The inserted multi-grade class as SIDI returns it, on top of the outcome.
    static const Type t("OutputInserisciPluriclasse", {{"pluriclasseSidi", PluriclasseSidi()}},
                        &EsitoGestioneSidiPluriclasse());
    return t;
}

const Type &GestionePluriclasseWSTrs::OutputModificaPluriclasse()
{
    static const Type t("OutputModificaPluriclasse", {{"pluriclasseSidi", PluriclasseSidi()}},
                        &EsitoGestioneSidiPluriclasse());
    return t;
}

const Type &GestionePluriclasseWSTrs::OutputRicercaPluriclasse()
{
    // The search results, added to the outcome fields.
    static const Type t("OutputRicercaPluriclasse", {{"listaPluriclassiSidi", ArrayOfPluriclasseSidi()}},
                        &EsitoGestioneSidiPluriclasse());
    return t;
}

const Operation &GestionePluriclasseWSTrs::cancellaPluriclasse()
{
    // Input and output accessors run as arguments before the Operation is built, so it refers only
    // to statics that already exist; later calls return the same object.
    static const Operation op =
        operazione("cancellaPluriclasse", InputCancellaPluriclasse(), OutputCancellaPluriclasse());
    return op;
}

const Operation &GestionePluriclasseWSTrs::inserisciPluriclasse()
{
    static const Operation op =
        operazione("inserisciPluriclasse", InputInserisciPluriclasse(), OutputInserisciPluriclasse());
    return op;
}

const Operation &GestionePluriclasseWSTrs::modificaPluriclasse()
{
    static const Operation op =
        operazione("modificaPluriclasse", InputModificaPluriclasse(), OutputModificaPluriclasse());
    return op;
}

const Operation &GestionePluriclasseWSTrs::ricercaPluriclasse()
{
    static const Operation op =
        operazione("ricercaPluriclasse", InputRicercaPluriclasse(), OutputRicercaPluriclasse());
    return op;
}

} // namespace sidi
