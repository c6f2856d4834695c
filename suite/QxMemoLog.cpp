/*
 * Builds a read-only log editor owned by parent, with bold blue text and an always-visible
 * vertical scroll bar.
 */
#include "QxMemoLog.h"

#include <QPlainTextEdit>

QPlainTextEdit *QxMemoLog(QWidget *parent, const QString &objectName)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont grassetto = memo->font();
    grassetto.setBold(true);
    memo->setFont(grassetto);
    // Only the Text role changes; the other colours still follow the style.
    QPalette blu = memo->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    memo->setPalette(blu);
    return memo;
}
