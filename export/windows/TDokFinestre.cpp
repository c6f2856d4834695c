/*
 * Binds each question key of TDokDomande to the window that answers it, so the export logic raises
 * a question by key and TQxWidgetInteraction runs the matching handler with the owner widget and
 * the details map. The validation log, check and religion grade handlers return whatever their
 * windows' Ask functions return; the two summary handlers return an empty QVariant once their
 * window closes.
 */
#include "TDokFinestre.h"

#include "TDokDomande.h"
#include "TDokFrequenze.h"
#include "TQxWidgetInteraction.h"
#include "TfmDatiNonImportati.h"
#include "TfmDokMapTipRel.h"
#include "TfmDokRiepilogo.h"

void TDokFinestre::Registra(TQxWidgetInteraction &Interazione)
{
    // Captured by reference: these handlers keep using Interazione, for saving and for
    // comparisons, long after Registra returns.
    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kDatiNonImportati),
                           [&Interazione](QWidget *owner, const QVariantMap &details) {
                               return TfmDatiNonImportati::Ask(Interazione, owner, details);
                           });
    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kVerifica),
                           [&Interazione](QWidget *owner, const QVariantMap &details) {
                               return TfmDatiNonImportati::AskVerifica(Interazione, owner, details);
                           });
    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kRiepilogoFrequenze),
                           [&Interazione](QWidget *owner, const QVariantMap &details) {
                               TfmDokRiepilogo finestra(owner);
                               finestra.MostraFrequenze(TDokFrequenze::DaDettagli(details));
                               // The comparison button is offered only when the details carry a
                               // Confronto map.
                               if (details.contains(QStringLiteral("Confronto")))
                                   finestra.OffriConfronto(Interazione,
                                                           details.value(QStringLiteral("Confronto")).toMap());
                               finestra.exec();
                               return QVariant();
                           });
    // This handler needs no Interazione, so the static function is registered directly.
    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kVotoReligione), &TfmDokMapTipRel::Ask);
    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kRiepilogoEsiti),
                           [](QWidget *owner, const QVariantMap &details) {
                               TfmDokRiepilogo finestra(owner);
                               finestra.MostraEsiti(details);
                               finestra.exec();
                               return QVariant();
                           });
}
