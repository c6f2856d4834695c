/*
 * Defines the interface's out-of-line destructor and maps each message kind to the Italian name
 * printed by batch mode and logs.
 */
#include "TQxInteraction.h"

TQxInteraction::~TQxInteraction() = default;

QString MsgDlgTypeText(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtError: return QStringLiteral("Errore");
    case TMsgDlgType::mtWarning: return QStringLiteral("Avviso");
    case TMsgDlgType::mtInformation: return QStringLiteral("Informazione");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Conferma");
    }
    return QString();
}
