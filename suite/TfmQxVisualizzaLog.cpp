/*
 * Shows one log file read-only in a plain-text editor. Carica() titles the window with the file
 * name and native path, reads the whole file as UTF-8 and scrolls to its end. When the file cannot
 * be opened it puts the reason in the editor instead and returns false. Chiudi accepts the dialog.
 */
#include "TfmQxVisualizzaLog.h"

#include "QxMemoLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmQxVisualizzaLog::TfmQxVisualizzaLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmQxVisualizzaLog"));
    resize(800, 520);
    meLog = QxMemoLog(this, QStringLiteral("meLog"));
    // With no wrapping, each log line stays on a single row.
    meLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    buChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    buChiudi->setObjectName(QStringLiteral("buChiudi"));
    buChiudi->setDefault(true);
    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    riga->addWidget(buChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(meLog, 1);
    layout->addLayout(riga);
    connect(buChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfmQxVisualizzaLog::Carica(const QString &File)
{
    const QString percorso = QDir::toNativeSeparators(File);
    // The title is set before the read, so it names the file even when the read fails.
    setWindowTitle(QFileInfo(File).fileName() + QStringLiteral(" - ") + percorso);
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly)) {
        meLog->setPlainText(QStringLiteral("Impossibile leggere il file %1: %2").arg(percorso, f.errorString()));
        return false;
    }
    meLog->setPlainText(QString::fromUtf8(f.readAll()));
    meLog->moveCursor(QTextCursor::End); // the latest lines first in view
    return true;
}
