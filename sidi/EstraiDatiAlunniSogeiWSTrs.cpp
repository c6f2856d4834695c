/*
 * Describes the certified-pupil SOAP service as lazily built static objects: a Port in RPC-encoded
 * style, the AlunnoSogei record type with its array, and the estraiAlunni Operation. That
 * Operation points back to the port and returns the array under the name result. Each object is
 * built on its first call, and the reference stays valid for the rest of the program.
 */
#include "EstraiDatiAlunniSogeiWSTrs.h"

namespace sidi {

const Port &EstraiDatiAlunniSogeiWSTrs::port()
{
    static const Port p{QStringLiteral("EstraiDatiAlunniSogeiWSTrs"),
                        QStringLiteral("EstraiDatiAlunniSogeiWSTrsSoapHttpPort"),
                        Style::RpcEncoded,
                        NamespaceRole::Types,
                        {}};
    return p;
}

const Type &EstraiDatiAlunniSogeiWSTrs::AlunnoSogei()
{
    static const Type t("AlunnoSogei",
                        {{"annoScolastico", Type::String()},     {"capRes", Type::String()},
                         {"codAlunno", Type::String()},          {"codFisSog", Type::String()},
                         {"codMeccanografico", Type::String()},  {"codiceFiscale", Type::String()},
                         {"cognome", Type::String()},            {"comuneNas", Type::String()},
                         {"comuneRes", Type::String()},          {"datAggSog", Type::String()},
                         {"dataNascita", Type::String()},        {"descStatoNasAlunno", Type::String()},
                         {"esito", Type::String()},              {"indirizzoRes", Type::String()},
                         {"nome", Type::String()},               {"primaCittadinanza", Type::String()},
                         {"s2f", Type::String()},                {"secondaCittadinanza", Type::String()},
                         {"sesso", Type::String()},              {"statoAlunno", Type::String()},
                         {"statoSogei", Type::String()}});
    return t;
}

const Type &EstraiDatiAlunniSogeiWSTrs::ArrayOfAlunnoSogei()
{
    static const Type t = Type::arrayOf("ArrayOfAlunnoSogei", AlunnoSogei());
    return t;
}

const QStringList &EstraiDatiAlunniSogeiWSTrs::proprietaAlunno()
{
    // The names are taken from AlunnoSogei's properties() in the order it returns them, so no
    // second list has to be kept in step. With the 21 properties declared above, the list has 21
    // names, starting with annoScolastico and capRes.
    static const QStringList names = [] {
        QStringList out;
        for (const Property &p : AlunnoSogei().properties())
            out << p.name;
        return out;
    }();
    return names;
}

const Operation &EstraiDatiAlunniSogeiWSTrs::estraiAlunni()
{
    // The operation keeps a pointer to the static port, so both live for the whole program. Its
    // parameters are kept in this order: codiceDebole, annoScolastico, codicePK.
    static const Operation op{&port(),
                              QStringLiteral("estraiAlunni"),
                              {{"codiceDebole", Type::String()},
                               {"annoScolastico", Type::String()},
                               {"codicePK", Type::String()}},
                              {"result", ArrayOfAlunnoSogei()}};
    return op;
}

} // namespace sidi
