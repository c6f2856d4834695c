/*
 * Describes SIDI's school site port: the site types, the request and response types, and four
 * operations. Each accessor builds its object once, on first call, as a function-local static and
 * returns a reference, so a Type keeps a valid address for its base and an Operation for the port.
 * The responses extend the shared EsitoBean::type() rather than an outcome defined here.
 */
#include "GestioneSedeSidiWSTrs.h"

#include "EsitoBean.h"
#include "HeaderOperation.h"

namespace sidi {

const Port &GestioneSedeSidiWSTrs::port()
{
    // Service and SOAP/HTTP port names, RPC/encoded, types qualified by the target namespace; the
    // last member stays at its default.
    static const Port p{QStringLiteral("GestioneSedeSidiWSTrs"),
                        QStringLiteral("GestioneSedeSidiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Target,
                        {}};
    return p;
}

const Type &GestioneSedeSidiWSTrs::SedeScolastica()
{
    // A site as the school describes it; the validity dates, phone and fax are declared as strings
    // like the other fields.
    static const Type t("SedeScolastica", {{"cap", Type::String()},
                                           {"codComuneSidi", Type::String()},
                                           {"codiceDeboleScuola", Type::String()},
                                           {"dataFineValidita", Type::String()},
                                           {"dataInizioValidita", Type::String()},
                                           {"descr", Type::String()},
                                           {"fax", Type::String()},
                                           {"indirizzo", Type::String()},
                                           {"telefono", Type::String()}});
    return t;
}

const Type &GestioneSedeSidiWSTrs::SedeSidi()
{
    // Extends SedeScolastica with the school's strong code and the site code.
    static const Type t("SedeSidi", {{"codiceForteScuola", Type::String()},
                                     {"codiceSede", Type::String()}},
                        &SedeScolastica());
    return t;
}

const Type &GestioneSedeSidiWSTrs::ArrayOfSedeSidi()
{
    // Element type SedeSidi; OutputRicercaSede returns the sites found in this array.
    static const Type t = Type::arrayOf("ArrayOfSedeSidi", SedeSidi());
    return t;
}

const Type &GestioneSedeSidiWSTrs::InputInserisciSede()
{
    // Insertion wraps the site in a single field named sede.
    static const Type t("InputInserisciSede", {{"sede", SedeScolastica()}});
    return t;
}

const Type &GestioneSedeSidiWSTrs::InputCancellaSede()
{
    // Deletion needs only the school code and the SIDI site code.
    static const Type t("InputCancellaSede", {{"codiceDeboleScuola", Type::String()},
                                              {"codiceSedeSidi", Type::String()}});
    return t;
}

const Type &GestioneSedeSidiWSTrs::InputRicercaSede()
{
    // Search by school code, site code or site description, all strings.
    static const Type t("InputRicercaSede", {{"codiceDeboleScuola", Type::String()},
                                             {"codiceSedeSidi", Type::String()},
                                             {"descrizioneSede", Type::String()}});
    return t;
}

const Type &GestioneSedeSidiWSTrs::InputModificaSede()
{
    // Modification picks the site by its SIDI code and sends its new data.
    static const Type t("InputModificaSede", {{"codiceSedeSidi", Type::String()},
                                              {"sede", SedeScolastica()}});
    return t;
}

const Type &GestioneSedeSidiWSTrs::OutputInserisciSede()
{
    // The inserted site comes back as a SedeSidi, carrying the codes SedeScolastica lacks.
    static const Type t("OutputInserisciSede", {{"sedeSidi", SedeSidi()}}, &EsitoBean::type());
    return t;
}

const Type &GestioneSedeSidiWSTrs::OutputModificaSede()
{
    static const Type t("OutputModificaSede", {{"sedeSidi", SedeSidi()}}, &EsitoBean::type());
    return t;
}

const Type &GestioneSedeSidiWSTrs::OutputRicercaSede()
{
    static const Type t("OutputRicercaSede", {{"listaSediSidi", ArrayOfSedeSidi()}}, &EsitoBean::type());
    return t;
}

const Type &GestioneSedeSidiWSTrs::OutputCancellaSede()
{
    // No fields beyond the shared outcome.
    static const Type t("OutputCancellaSede", {}, &EsitoBean::type());
    return t;
}

namespace {

Operation operazione(const char *nome, const Type &input, const Type &output)
{
    // In the anonymous namespace so the same helper name in the other ports does not clash at link
    // time; every operation sends headerOperazione and then theInput, and returns one result.
    return Operation{&GestioneSedeSidiWSTrs::port(),
                     QString::fromLatin1(nome),
                     {{"headerOperazione", HeaderOperation::type()}, {"theInput", input}},
                     {"result", output}};
}

} // namespace

const Operation &GestioneSedeSidiWSTrs::cancellaSede()
{
    // Arguments run first, so the input and output statics exist before the Operation refers to
    // them.
    static const Operation op = operazione("cancellaSede", InputCancellaSede(), OutputCancellaSede());
    return op;
}

const Operation &GestioneSedeSidiWSTrs::inserisciSede()
{
    static const Operation op = operazione("inserisciSede", InputInserisciSede(), OutputInserisciSede());
    return op;
}

const Operation &GestioneSedeSidiWSTrs::modificaSede()
{
    static const Operation op = operazione("modificaSede", InputModificaSede(), OutputModificaSede());
    return op;
}

const Operation &GestioneSedeSidiWSTrs::ricercaSede()
{
    static const Operation op = operazione("ricercaSede", InputRicercaSede(), OutputRicercaSede());
    return op;
}

} // namespace sidi
