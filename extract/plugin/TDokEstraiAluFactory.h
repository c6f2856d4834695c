#pragma once

#include <IObjClassFactory.h>

#include <QObject>

// The class factory of DokEstraiAlunni: a new object for each creation.
class TDokEstraiAluFactory : public QObject, public IObjClassFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IObjClassFactory_iid FILE "DokEstraiAlu.json")
    Q_INTERFACES(IObjClassFactory)

public:
    QObject *CreateInstance() override;
};
