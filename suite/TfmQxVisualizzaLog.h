#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The program's own read-only viewer of a log file: the logs are shown whether
// or not the desktop has a program for text files.
class TfmQxVisualizzaLog : public QDialog
{
    Q_OBJECT
public:
    explicit TfmQxVisualizzaLog(QWidget *parent = nullptr);

    // Loads the file; false (and a line saying so in the viewer) when it cannot be read.
    bool Carica(const QString &File);

    QPlainTextEdit *meLog;
    QPushButton *buChiudi;
};
