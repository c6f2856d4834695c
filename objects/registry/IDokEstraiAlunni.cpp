/*
 * Creates a DokEstraiAlunni object through the class registry and pairs it with its interfaces; a
 * missing IDokEstraiAlunni throws, while a missing site interface only leaves Site null.
 */
#include "IDokEstraiAlunni.h"

#include "TObjRegistry.h"

#include <stdexcept>

CoDokEstraiAlunni::Instance CoDokEstraiAlunni::Create(const QString &registryFile)
{
    Instance i;
    i.Object = TObjRegistry(registryFile).CreateInstance(QString::fromLatin1(CLASS_DokEstraiAlunni::kClassId));
    i.Intf = qobject_cast<IDokEstraiAlunni *>(i.Object.get());
    if (!i.Intf)
        throw std::runtime_error("L'oggetto DokEstraiAlunni non implementa l'interfaccia IDokEstraiAlunni.");
    i.Site = qobject_cast<IObjWithSite *>(i.Object.get());
    return i;
}
