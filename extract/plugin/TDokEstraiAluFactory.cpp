/*
 * Creates a new TDokEstraiAlunni for each request of the class registry.
 */
#include "TDokEstraiAluFactory.h"

#include "TDokEstraiAlunni.h"

QObject *TDokEstraiAluFactory::CreateInstance()
{
    return new TDokEstraiAlunni;
}
