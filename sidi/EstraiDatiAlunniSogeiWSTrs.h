#pragma once

#include "SoapOperation.h"

#include <QStringList>

namespace sidi {

// The certified-pupil service: one RPC operation, estraiAlunni (codiceDebole,
// annoScolastico, codicePK: strings) returning an encoded array of AlunnoSogei,
// whose types live in the target namespace followed by "types/".
struct EstraiDatiAlunniSogeiWSTrs
{
    static const Port &port();
    static const Operation &estraiAlunni();
    static const Type &AlunnoSogei();
    static const Type &ArrayOfAlunnoSogei();
    // The properties of AlunnoSogei in their order, all strings.
    static const QStringList &proprietaAlunno();
};

} // namespace sidi
