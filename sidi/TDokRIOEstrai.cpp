/*
 * Client of the EstraiDatiAlunniSogeiWSTrs port: it points itself at the address configured for
 * that port name and sends estraiAlunni through the base class's Invoke.
 */
#include "TDokRIOEstrai.h"

#include "EstraiDatiAlunniSogeiWSTrs.h"
#include "SidiConfig.h"

namespace sidi {

TDokRIOEstrai::TDokRIOEstrai(QObject *parent) : TDokRioBase(parent)
{
    setURL(productionAddress());
}

QString TDokRIOEstrai::productionAddress()
{
    return SidiConfig::current().serviceAddress(EstraiDatiAlunniSogeiWSTrs::port().portName);
}

Value TDokRIOEstrai::EstraiAlunni(const QString &codiceDebole, const QString &annoScolastico,
                                  const QString &codicePK)
{
    // The three arguments go positionally, in the order the operation declares its parameters.
    return Invoke(EstraiDatiAlunniSogeiWSTrs::estraiAlunni(),
                  {Value(codiceDebole), Value(annoScolastico), Value(codicePK)});
}

} // namespace sidi
