/*
 * Builds each SOAP type of SIDI's outcome once, as a function-local static shared by every caller.
 * type() refers to ArrayOfMessaggioBean, which wraps MessaggioBean, so both lists share one
 * element type.
 */
#include "EsitoBean.h"

namespace sidi {

const Type &EsitoBean::MessaggioBean()
{
    static const Type t("MessaggioBean", {{"area", Type::String()},
                                          {"codice", Type::String()},
                                          {"descr", Type::String()}});
    return t;
}

const Type &EsitoBean::ArrayOfMessaggioBean()
{
    static const Type t = Type::arrayOf("ArrayOfMessaggioBean", MessaggioBean());
    return t;
}

const Type &EsitoBean::type()
{
    static const Type t("EsitoBean", {{"esito", Type::Int()},
                                      {"listaErrori", ArrayOfMessaggioBean()},
                                      {"listaMessaggi", ArrayOfMessaggioBean()}});
    return t;
}

} // namespace sidi
