/*
 * Describes SIDI's class management port: the classroom types, the request and response types, and
 * four operations. Each accessor builds its object once, on first call, as a function-local static
 * and returns a reference, so types can point at one another safely for the life of the program.
 * Unlike the pupil and multi-grade class ports, the responses extend the shared EsitoBean::type()
 * instead of an outcome defined here, and the operation helper is declared after the types because
 * only the operation accessors use it.
 */
#include "GestioneClasseSidiWSTrs.h"

#include "EsitoBean.h"
#include "HeaderOperation.h"

namespace sidi {

const Port &GestioneClasseSidiWSTrs::port()
{
    // Service and SOAP/HTTP port names, RPC/encoded, types qualified by the target namespace; the
    // last member stays at its default.
    static const Port p{QStringLiteral("GestioneClasseSidiWSTrs"),
                        QStringLiteral("GestioneClasseSidiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Target,
                        {}};
    return p;
}

const Type &GestioneClasseSidiWSTrs::ClasseAula()
{
    // A class as the school describes it: year of course, school year, school code, SIDI site
    // code, section and school time, all strings.
    static const Type t("ClasseAula", {{"annoCronologico", Type::String()},
                                       {"annoScolastico", Type::String()},
                                       {"codiceDeboleScuola", Type::String()},
                                       {"codiceSedeSidi", Type::String()},
                                       {"sezione", Type::String()},
                                       {"tempoScuola", Type::String()}});
    return t;
}

const Type &GestioneClasseSidiWSTrs::ClasseSidi()
{
    // Extends ClasseAula through the pointer argument with the school's strong code and the
    // multi-grade class code.
    static const Type t("ClasseSidi", {{"codiceForteScuola", Type::String()},
                                       {"codicePluriclasse", Type::String()}},
                        &ClasseAula());
    return t;
}

const Type &GestioneClasseSidiWSTrs::ArrayOfClasseSidi()
{
    // Element type ClasseSidi; OutputRicercaClasse returns the classes found in this array.
    static const Type t = Type::arrayOf("ArrayOfClasseSidi", ClasseSidi());
    return t;
}

const Type &GestioneClasseSidiWSTrs::InputInserisciClasse()
{
    static const Type t("InputInserisciClasse", {{"classeAula", ClasseAula()}});
    return t;
}

const Type &GestioneClasseSidiWSTrs::InputCancellaClasse()
{
    // Deletion sends the ClasseAula key fields one by one rather than a ClasseAula, without
    // tempoScuola.
    static const Type t("InputCancellaClasse", {{"annoCronologico", Type::String()},
                                                {"annoScolastico", Type::String()},
                                                {"codiceDeboleScuola", Type::String()},
                                                {"codiceSedeSidi", Type::String()},
                                                {"sezione", Type::String()}});
    return t;
}

const Type &GestioneClasseSidiWSTrs::InputRicercaClasse()
{
    // Same five criteria as deletion, except that the site field is named codiceSede here, not
    // codiceSedeSidi.
    static const Type t("InputRicercaClasse", {{"annoCronologico", Type::String()},
                                               {"annoScolastico", Type::String()},
                                               {"codiceDeboleScuola", Type::String()},
                                               {"codiceSede", Type::String()},
                                               {"sezione", Type::String()}});
    return t;
}

const Type &GestioneClasseSidiWSTrs::InputModificaClasse()
{
    // Modification sends the class as it stands plus codSedeSidiNew, the site it should move to.
    static const Type t("InputModificaClasse", {{"classeAula", ClasseAula()},
                                                {"codSedeSidiNew", Type::String()}});
    return t;
}

const Type &GestioneClasseSidiWSTrs::OutputRicercaClasse()
{
    // Search results as an array of ClasseSidi on top of the shared outcome fields.
    static const Type t("OutputRicercaClasse", {{"listaClassi", ArrayOfClasseSidi()}}, &EsitoBean::type());
    return t;
}

const Type &GestioneClasseSidiWSTrs::OutputInserisciClasse()
{
    // The inserted class comes back as a ClasseSidi, carrying the codes ClasseAula lacks.
    static const Type t("OutputInserisciClasse", {{"classeSidi", ClasseSidi()}}, &EsitoBean::type());
    return t;
}

const Type &GestioneClasseSidiWSTrs::OutputModificaClasse()
{
    static const Type t("OutputModificaClasse", {{"classeSidi", ClasseSidi()}}, &EsitoBean::type());
    return t;
}

const Type &GestioneClasseSidiWSTrs::OutputCancellaClasse()
{
    // No fields beyond the shared outcome.
    static const Type t("OutputCancellaClasse", {}, &EsitoBean::type());
    return t;
}

namespace {

Operation operazione(const char *nome, const Type &input, const Type &output)
{
    // Kept in the anonymous namespace so that the same helper name written for the other ports
    // does not clash at link time; the port is held by the address of its static.
    return Operation{&GestioneClasseSidiWSTrs::port(),
                     QString::fromLatin1(nome),
                     {{"headerOperazione", HeaderOperation::type()}, {"theInput", input}},
                     {"result", output}};
}

} // namespace

const Operation &GestioneClasseSidiWSTrs::cancellaClasse()
{
    // The input and output accessors run as arguments first, so their statics exist before the
    // Operation refers to them.
    static const Operation op = operazione("cancellaClasse", InputCancellaClasse(), OutputCancellaClasse());
    return op;
}

const Operation &GestioneClasseSidiWSTrs::inserisciClasse()
{
    static const Operation op = operazione("inserisciClasse", InputInserisciClasse(), OutputInserisciClasse());
    return op;
}

const Operation &GestioneClasseSidiWSTrs::modificaClasse()
{
    static const Operation op = operazione("modificaClasse", InputModificaClasse(), OutputModificaClasse());
    return op;
}

const Operation &GestioneClasseSidiWSTrs::ricercaClasse()
{
    static const Operation op = operazione("ricercaClasse", InputRicercaClasse(), OutputRicercaClasse());
    return op;
}

} // namespace sidi
