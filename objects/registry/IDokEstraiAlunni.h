#pragma once

#include "IObjClassFactory.h"
#include "TObjResult.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The pupil-extraction object: the caller sets the school code and the school
// year (its start year, "2016") and asks for the pupils the national registry
// certified. The answer is the data packet of the certified-pupil dataset
// (21 columns, see the plugin); an empty packet is Null and means the operator
// cancelled the SIDI login. A failure comes back with its text.
class IDokEstraiAlunni
{
public:
    virtual ~IDokEstraiAlunni() = default;
    virtual TObjResult CodMiur(QString &Value) const = 0;
    virtual TObjResult SetCodMiur(const QString &Value) = 0;
    virtual TObjResult AnnoScolastico(QString &Value) const = 0;
    virtual TObjResult SetAnnoScolastico(const QString &Value) = 0;
    virtual TObjResult EstraiAlunni(QByteArray &DatiAlunni) = 0;
};

#define IDokEstraiAlunni_iid "it.sidilink.DokEstraiAlu.IDokEstraiAlunni/1.0"
Q_DECLARE_INTERFACE(IDokEstraiAlunni, IDokEstraiAlunni_iid)

// Class DokEstraiAlunni of library DokEstraiAlu.
namespace CLASS_DokEstraiAlunni {
inline constexpr const char *kClassId = "{2C92EFD6-4AFA-4E8D-90A1-23D2356F0419}";
}

// Creates DokEstraiAlunni objects through the class registry.
class CoDokEstraiAlunni
{
public:
    // The object and its interface; the interface pointer lives as long as the object.
    struct Instance
    {
        std::unique_ptr<QObject> Object;
        IDokEstraiAlunni *Intf = nullptr;
        IObjWithSite *Site = nullptr; // null when the object takes no site
    };
    // Throws std::runtime_error when the class is not registered or the object
    // does not implement the interface. registryFile: see TObjRegistry.
    static Instance Create(const QString &registryFile = QString());
};
