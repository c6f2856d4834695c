/*
 * Describes SIDI's study-address port: its own outcome and message types, the study-address types,
 * the request and response types, and four operations. Each accessor builds its object once on
 * first call as a function-local static and returns a reference, so a Type can keep the address of
 * its base, and an Operation the address of the port, for the whole program. Output types name
 * EsitoGestioneSidiIndirizzo() inside their initializers, which forces the outcome to be built
 * before any response that extends it.
 */
#include "GestioneIndirizzoSidiWSTrs.h"

#include "HeaderOperation.h"

namespace sidi {

const Port &GestioneIndirizzoSidiWSTrs::port()
{
    // The only one of the pupil, class, address, multi-grade class and site ports to pass
    // NamespaceRole::Types, so every type here, header included, is qualified by the types
    // namespace instead of the target namespace.
    static const Port p{QStringLiteral("GestioneIndirizzoSidiWSTrs"),
                        QStringLiteral("GestioneIndirizzoSidiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Types,
                        {}};
    return p;
}

const Type &GestioneIndirizzoSidiWSTrs::MessaggioGestioneSidiIndirizzo()
{
    // One outcome message: area, code and description as strings, with the same shape as the other
    // ports' messages but its own type name.
    static const Type t("MessaggioGestioneSidiIndirizzo", {{"area", Type::String()},
                                                           {"codice", Type::String()},
                                                           {"descr", Type::String()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::ArrayOfMessaggioGestioneSidiIndirizzo()
{
    static const Type t = Type::arrayOf("ArrayOfMessaggioGestioneSidiIndirizzo", MessaggioGestioneSidiIndirizzo());
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::EsitoGestioneSidiIndirizzo()
{
    // Outcome that every Output type of this port extends: integer esito plus an error list and a
    // message list, both built on the one static message array.
    static const Type t("EsitoGestioneSidiIndirizzo", {{"esito", Type::Int()},
                                                       {"listaErrori", ArrayOfMessaggioGestioneSidiIndirizzo()},
                                                       {"listaMessaggi", ArrayOfMessaggioGestioneSidiIndirizzo()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::IndirizzoScolastico()
{
    // A study address as the school describes it, all strings: classification, school code,
    // description, ministry address and path.
    static const Type t("IndirizzoScolastico", {{"classificaz", Type::String()},
                                                {"codiceDeboleScuola", Type::String()},
                                                {"descr", Type::String()},
                                                {"indirizzoMinist", Type::String()},
                                                {"percorso", Type::String()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::IndirizzoSidi()
{
    // Extends IndirizzoScolastico with the SIDI address code and the school's strong code.
    static const Type t("IndirizzoSidi", {{"codIndSidi", Type::String()},
                                          {"codiceForteScuola", Type::String()}},
                        &IndirizzoScolastico());
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::ArrayOfIndirizzoSidi()
{
    // Element type IndirizzoSidi; OutputRicercaIndirizzo returns the addresses found in this
    // array.
    static const Type t = Type::arrayOf("ArrayOfIndirizzoSidi", IndirizzoSidi());
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::InputCancellaIndirizzo()
{
    // Deletion needs only the SIDI address code and the school code.
    static const Type t("InputCancellaIndirizzo", {{"codIndSidi", Type::String()},
                                                   {"codiceDeboleScuola", Type::String()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::InputInserisciIndirizzo()
{
    // Insertion wraps the address in a field named indirizzoScolastico.
    static const Type t("InputInserisciIndirizzo", {{"indirizzoScolastico", IndirizzoScolastico()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::InputModificaIndirizzo()
{
    // Modification names the same IndirizzoScolastico field indirizzo instead, next to the SIDI
    // code of the address to change.
    static const Type t("InputModificaIndirizzo", {{"codIndSidi", Type::String()},
                                                   {"indirizzo", IndirizzoScolastico()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::InputRicercaIndirizzo()
{
    // Search criteria; the school code field is named codiceDebole here, not codiceDeboleScuola as
    // in the other inputs.
    static const Type t("InputRicercaIndirizzo", {{"codIndSidi", Type::String()},
                                                  {"codiceDebole", Type::String()},
                                                  {"descrIndirizzo", Type::String()}});
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::OutputCancellaIndirizzo()
{
    // No fields beyond the outcome.
    static const Type t("OutputCancellaIndirizzo", {}, &EsitoGestioneSidiIndirizzo());
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::OutputRicercaIndirizzo()
{
    // The search result list, added to the outcome fields.
    static const Type t("OutputRicercaIndirizzo", {{"listaIndirizziSidi", ArrayOfIndirizzoSidi()}},
                        &EsitoGestioneSidiIndirizzo());
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::OutputInserisciIndirizzo()
{
    // The inserted address as an IndirizzoSidi, so the caller gets the SIDI code assigned to it.
    static const Type t("OutputInserisciIndirizzo", {{"indirizzoSidi", IndirizzoSidi()}},
                        &EsitoGestioneSidiIndirizzo());
    return t;
}

const Type &GestioneIndirizzoSidiWSTrs::OutputModificaIndirizzo()
{
    static const Type t("OutputModificaIndirizzo", {{"indirizzoSidi", IndirizzoSidi()}},
                        &EsitoGestioneSidiIndirizzo());
    return t;
}

namespace {

Operation operazione(const char *nome, const Type &input, const Type &output)
{
    // Kept in the anonymous namespace so the identically named helpers of the other ports do not
    // clash at link time. Like them, it wraps the request as theInput after headerOperazione, here
    // HeaderOperation::type() as the port's namespace role applies to it.
    return Operation{&GestioneIndirizzoSidiWSTrs::port(),
                     QString::fromLatin1(nome),
                     {{"headerOperazione", HeaderOperation::type()}, {"theInput", input}},
                     {"result", output}};
}

} // namespace

const Operation &GestioneIndirizzoSidiWSTrs::cancellaIndirizzo()
{
    // Arguments are evaluated first, so the input and output statics exist before the Operation
    // stores them.
    static const Operation op = operazione("cancellaIndirizzo", InputCancellaIndirizzo(), OutputCancellaIndirizzo());
    return op;
}

const Operation &GestioneIndirizzoSidiWSTrs::inserisciIndirizzo()
{
    static const Operation op = operazione("inserisciIndirizzo", InputInserisciIndirizzo(), OutputInserisciIndirizzo());
    return op;
}

const Operation &GestioneIndirizzoSidiWSTrs::modificaIndirizzo()
{
    static const Operation op = operazione("modificaIndirizzo", InputModificaIndirizzo(), OutputModificaIndirizzo());
    return op;
}

const Operation &GestioneIndirizzoSidiWSTrs::ricercaIndirizzo()
{
    static const Operation op = operazione("ricercaIndirizzo", InputRicercaIndirizzo(), OutputRicercaIndirizzo());
    return op;
}

} // namespace sidi
