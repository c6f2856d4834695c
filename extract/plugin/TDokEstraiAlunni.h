#pragma once

#include <IDokEstraiAlunni.h>
#include <IObjClassFactory.h>

#include <QObject>

// DokEstraiAlunni: asks the operator for the SIDI credentials, calls
// estraiAlunni for the school and year set, and hands back the certified pupils
// as the data packet of DatiAlunni. Keeps nothing between calls but the two
// properties and the host's site.
class TDokEstraiAlunni : public QObject, public IDokEstraiAlunni, public IObjWithSite
{
    Q_OBJECT
    Q_INTERFACES(IDokEstraiAlunni IObjWithSite)

public:
    TObjResult CodMiur(QString &Value) const override;
    TObjResult SetCodMiur(const QString &Value) override;
    TObjResult AnnoScolastico(QString &Value) const override;
    TObjResult SetAnnoScolastico(const QString &Value) override;
    TObjResult EstraiAlunni(QByteArray &DatiAlunni) override;
    void SetSite(const TObjSite &site) override { FSite = site; }

private:
    QString FCodMiur;
    QString FAnnoScolastico;
    TObjSite FSite;
};
