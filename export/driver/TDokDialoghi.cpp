/*
 * Binds four question keys of TDokDomande to modal windows on the widget interaction. Each handler
 * gets the asking widget and a map of details, fills a dialog from named keys, runs it and turns
 * the outcome into a QVariant. Three of the four handlers return a null QVariant when the operator
 * cancels. The lambdas copy the QSqlDatabase handle and, where they need it, a pointer to the
 * interaction.
 */
#include "TDokDialoghi.h"

#include "TDokDomande.h"
#include "TDokSedi.h"
#include "TQxWidgetInteraction.h"
#include "TfmDokChiediSede.h"
#include "TfmDokLogIndirizzi.h"
#include "TfmDokSelClassi.h"
#include "TfmDokTipoScuola.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>

void TDokDialoghi::Registra(TQxWidgetInteraction &Interazione, const QSqlDatabase &Db)
{
    // A pointer, so that each lambda can copy it into its capture and dereference it only when the
    // question is asked.
    TQxWidgetInteraction *interazione = &Interazione;

    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kSceltaSede),
                           [interazione, Db](QWidget *owner, const QVariantMap &details) -> QVariant {
                               const QString codMecc = details.value(QStringLiteral("CodMecc")).toString();
                               TfmDokChiediSede dialog(*interazione, owner);
                               // The site list is read again each time the question is asked, for
                               // the code in the details.
                               dialog.Carica(codMecc, TDokSedi::ElencoSedi(Db, codMecc));
                               // A cancel returns a null QVariant, which the caller can tell apart
                               // from a site id.
                               if (dialog.exec() != QDialog::Accepted)
                                   return QVariant();
                               return dialog.IdSede();
                           });

    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kTipoScuola),
                           [interazione, Db](QWidget *owner, const QVariantMap &details) -> QVariant {
                               TfmDokTipoScuola dialog(Db, *interazione, owner);
                               dialog.SetCodMecc(details.value(QStringLiteral("CodMecc")).toString());
                               // The label shows whatever message the caller put in the details.
                               dialog.laTipoScuola->setText(details.value(QStringLiteral("Messaggio")).toString());
                               // Without a "Tipi" key the dialog keeps its own list of types.
                               if (details.contains(QStringLiteral("Tipi")))
                                   dialog.SetTipiAmmessi(details.value(QStringLiteral("Tipi")).toStringList());
                               dialog.SetTipo(details.value(QStringLiteral("Tipo")).toString());
                               const bool ok = dialog.exec() == QDialog::Accepted;
                               // Always a map, also on cancel: the caller must check "Ok" before
                               // using "Tipo", which holds the combo's text either way.
                               return QVariantMap{{QStringLiteral("Ok"), ok},
                                                  {QStringLiteral("Tipo"), dialog.cbTipoScuola->currentText()}};
                           });

    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kLogIndirizzi),
                           [interazione](QWidget *owner, const QVariantMap &details) -> QVariant {
                               TfmDokLogIndirizzi dialog(*interazione, owner);
                               dialog.SetRighe(details.value(QStringLiteral("Righe")).toStringList());
                               // The window only shows the lines; its outcome is ignored and the
                               // answer is always null.
                               dialog.exec();
                               return QVariant();
                           });

    Interazione.SetHandler(QString::fromLatin1(TDokDomande::kSelezioneClassi),
                           [Db](QWidget *owner, const QVariantMap &details) -> QVariant {
                               TfmDokSelClassi dialog(Db, owner);
                               // A missing key leaves an empty string, or 0 for the kind and the
                               // session id, since toString and toInt give those for an invalid
                               // QVariant.
                               dialog.CodMecc = details.value(QStringLiteral("CodMecc")).toString();
                               dialog.AnnoScolastico = details.value(QStringLiteral("AnnoScolastico")).toString();
                               dialog.TipoScuola = details.value(QStringLiteral("TipoScuola")).toString();
                               dialog.TipoExport = details.value(QStringLiteral("Tipo")).toInt();
                               dialog.IdSessione = details.value(QStringLiteral("IdSessione")).toInt();
                               if (dialog.exec() != QDialog::Accepted)
                                   return QVariant();
                               return dialog.Classi();
                           });
}
