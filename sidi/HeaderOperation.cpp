#include "HeaderOperation.h"

namespace sidi {

const Type &HeaderOperation::type()
{
    // codicedDeboleScuola with two "d": the name SIDI's services declare.
    static const Type t("HeaderOperation", {{"annoScolastico", Type::String()},
                                            {"codFlusso", Type::String()},
                                            {"codicedDeboleScuola", Type::String()},
                                            {"fornitore", Type::String()},
                                            {"versioneSw", Type::String()}});
    return t;
}

} // namespace sidi
