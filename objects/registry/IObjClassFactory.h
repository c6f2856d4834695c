#pragma once

#include <QObject>
#include <QString>
#include <QtPlugin>

class TQxInteraction;

// The root object of a plugin that serves one class: each CreateInstance makes a
// new object, owned by the caller. The plugin's metadata names the class:
//   { "ClassId": "{...}", "Name": "DokEstraiAlunni", "Library": "DokEstraiAlu" }
class IObjClassFactory
{
public:
    virtual ~IObjClassFactory() = default;
    virtual QObject *CreateInstance() = 0;
};

// What the host lends to the objects it creates: the way to the operator (the
// host's windows, its batch answers or a test's script) and the process-wide
// settings of the SIDI link that a plugin's own copy of the libraries cannot see.
struct TObjSite
{
    TQxInteraction *Interaction = nullptr; // null: the object shows its own windows
    QString MainDir;                       // the suite's main folder; empty: the usual one
    QString SidiConfigFile;                // empty: the usual places
    int ReceiveTimeout = 0;                // ms without data before a call gives up; 0: default
};

// Implemented by objects that use the host's site.
class IObjWithSite
{
public:
    virtual ~IObjWithSite() = default;
    virtual void SetSite(const TObjSite &site) = 0;
};

#define IObjClassFactory_iid "it.sidilink.IObjClassFactory/1.0"
#define IObjWithSite_iid "it.sidilink.IObjWithSite/1.0"
Q_DECLARE_INTERFACE(IObjClassFactory, IObjClassFactory_iid)
Q_DECLARE_INTERFACE(IObjWithSite, IObjWithSite_iid)
