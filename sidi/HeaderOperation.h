#pragma once

#include "SoapType.h"

namespace sidi {

// The operation header of SIDI's management, utility and archive calls. One
// type for every service: its XML namespace is the one of the port it is sent
// to, as each port declares.
struct HeaderOperation
{
    static const Type &type();
};

} // namespace sidi
