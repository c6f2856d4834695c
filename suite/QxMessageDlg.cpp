/*
 * Runs a modal QMessageBox whose icon and title come from the message kind, with Italian-labelled
 * OK or Yes/No buttons, and maps the button pressed to the suite's modal results.
 */
#include "QxMessageDlg.h"

#include <QMessageBox>
#include <QPushButton>

int QxMessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("QxMessageDlg"));
    switch (type) {
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(MsgDlgTypeText(type));
    QString shown = text;
    // CRLF is replaced first so one line break stays one: "a\r\nb" becomes "a\nb", and a lone "\r"
    // becomes "\n".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    if (buttons == TMsgDlgButtons::mbOK) {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    } else {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sì"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
        // No is the default, so pressing Enter does not confirm.
        box.setDefaultButton(QMessageBox::No);
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    // Closing the box without pressing a button counts as OK for an OK box and as No for a Yes/No
    // box.
    default: return buttons == TMsgDlgButtons::mbOK ? mrOk : mrNo;
    }
}
