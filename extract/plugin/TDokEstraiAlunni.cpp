/*
 * Keeps the school code and year as plain properties, and on EstraiAlunni loads the SIDI settings,
 * picks an interaction (the host's from the site, or its own dialogs when the program has
 * widgets), logs in, asks SIDI for the pupils and turns the answer into a data packet. No
 * exception leaves EstraiAlunni: each one becomes an error result with DatiAlunni empty, and a
 * cancelled login returns Ok with DatiAlunni empty.
 */
#include "TDokEstraiAlunni.h"

#include <DokSidiLogin.h>
#include <DokUDatiAlunni.h>
#include <SidiConfig.h>
#include <TDokRIOEstrai.h>
#include <TQxParam.h>
#include <TQxWidgetInteraction.h>
#include <TfmDokLogin.h>

#include <QApplication>

#include <exception>
#include <memory>

TObjResult TDokEstraiAlunni::CodMiur(QString &Value) const
{
    Value = FCodMiur;
    return TObjResult::Ok();
}

TObjResult TDokEstraiAlunni::SetCodMiur(const QString &Value)
{
    FCodMiur = Value;
    return TObjResult::Ok();
}

TObjResult TDokEstraiAlunni::AnnoScolastico(QString &Value) const
{
    Value = FAnnoScolastico;
    return TObjResult::Ok();
}

TObjResult TDokEstraiAlunni::SetAnnoScolastico(const QString &Value)
{
    FAnnoScolastico = Value;
    return TObjResult::Ok();
}

TObjResult TDokEstraiAlunni::EstraiAlunni(QByteArray &DatiAlunni)
{
    // Cleared first so that every early return, the cancelled login included, hands the caller an
    // empty packet.
    DatiAlunni.clear();
    try {
        // This plugin has its own copy of the SIDI link's settings: the host's
        // come through the site.
        if (!FSite.MainDir.isEmpty())
            TQxParam::SetMainDir(FSite.MainDir);
        // load is given TQxParam::GetMainDir(), so the main dir from the site has to be set on the
        // line before.
        sidi::SidiConfig::setCurrent(sidi::SidiConfig::load(FSite.SidiConfigFile, TQxParam::GetMainDir()));

        std::unique_ptr<TQxWidgetInteraction> ownWindows;
        TQxInteraction *interaction = FSite.Interaction;
        if (!interaction) {
            // With no QApplication no widget can be shown, so a host that gave no interaction
            // cannot be asked for credentials and the call fails at once.
            if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
                return TObjResult::Error(QStringLiteral("Login a SIDI impossibile: il programma non ha finestre "
                                                        "e non ha fornito le credenziali."));
            // ownWindows owns this fallback interaction until the try block ends, so the login
            // handler lives just as long as the call that uses it.
            ownWindows = std::make_unique<TQxWidgetInteraction>(QApplication::activeWindow());
            ownWindows->SetHandler(QString::fromLatin1(DokSidiLogin::kQuestion), &TfmDokLogin::Ask);
            interaction = ownWindows.get();
        }

        sidi::TDokRIOEstrai client;
        // The host's time-out is its own default: a time-out set for the
        // deployment (sidi.ini) holds for every client and is already in place.
        if (FSite.ReceiveTimeout > 0 && sidi::SidiConfig::current().receiveTimeout() <= 0)
            client.setReceiveTimeout(FSite.ReceiveTimeout);
        if (!DokSidiLogin::EseguiLogin(*interaction, client,
                                       QString::fromLatin1(DokSidiLogin::kDeveloperFolderEstraiAlu)))
            return TObjResult::Ok(); // cancelled: Null
        const sidi::Value alunni = client.EstraiAlunni(FCodMiur, FAnnoScolastico, QStringLiteral("NORV"));
        dataset::Table cdsDatiAlunni = DokUDatiAlunni::Crea();
        DokUDatiAlunni::Riempi(cdsDatiAlunni, alunni);
        DatiAlunni = cdsDatiAlunni.toPacket();
        return TObjResult::Ok();
    } catch (const std::exception &e) {
        DatiAlunni.clear();
        return TObjResult::Error(QString::fromUtf8(e.what()));
    } catch (...) {
        DatiAlunni.clear();
        return TObjResult::Error(QStringLiteral("Errore imprevisto nell'estrazione degli alunni."));
    }
}
