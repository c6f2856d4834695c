/*
 * Describes the utility port, its two structure types and its single operation as function-local
 * statics, built on the first call and shared afterwards. Operations and types refer to one
 * another by address, so returning references to these statics keeps those addresses valid for the
 * life of the program, and C++ initialises each static once even with concurrent first calls.
 */
#include "UtilitySidiWSTrs.h"

#include "EsitoBean.h"
#include "HeaderOperation.h"

namespace sidi {

const Port &UtilitySidiWSTrs::port()
{
    static const Port p{QStringLiteral("UtilitySidiWSTrs"),
                        QStringLiteral("UtilitySidiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Target,
                        {}};
    return p;
}

const Type &UtilitySidiWSTrs::ModOpeScuolaInput()
{
    // Properties are listed in the order they are declared, which is the order their slots take in
    // a Value of this type.
    static const Type t("ModOpeScuolaInput", {{"annoScolastico", Type::String()},
                                              {"codiceDeboleScuola", Type::String()}});
    return t;
}

const Type &UtilitySidiWSTrs::ModOpeScuolaEsito()
{
    // The last argument makes EsitoBean's type the base of this one.
    static const Type t("ModOpeScuolaEsito",
                        {{"annoScolastico", Type::String()},
                         {"codiceDeboleScuola", Type::String()},
                         {"codiceForteScuola", Type::String()},
                         {"codicePrenotazione", Type::String()},
                         {"dataSceltaModalita", Type::String()},
                         {"gestioneSidi", Type::Boolean()},
                         {"gestioneTrasmissione", Type::Boolean()}},
                        &EsitoBean::type());
    return t;
}

const Operation &UtilitySidiWSTrs::leggiModalitaOperativaScuola()
{
    // Parameters are declared headerOperation first, then modOpeScuola; positional arguments to
    // Invoke must follow that order, and the result part is named "result".
    static const Operation op{&port(),
                              QStringLiteral("leggiModalitaOperativaScuola"),
                              {{"headerOperation", HeaderOperation::type()},
                               {"modOpeScuola", ModOpeScuolaInput()}},
                              {"result", ModOpeScuolaEsito()}};
    return op;
}

} // namespace sidi
