#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The wait window: it shows an operation text and a progress bar that the
// caller sets up with a range and advances by steps. A range of 0..0 is a busy
// bar (a wait of unknown length, such as an answer from SIDI); a range of rows
// reads "n di N". While it is up it is the only window that takes input, and
// "&Interrompi" stops the work in progress the way a signal does.
class TfmQxWait : public QWidget
{
    Q_OBJECT
public:
    explicit TfmQxWait(QWidget *parent = nullptr);

    void SetRange(int minimum, int maximum);
    void ShowOperation(const QString &text);   // shows the window with the text
    void Step(int by, const QString &text = QString());

    QLabel *laOperazione;
    QProgressBar *pbProgress;
    QPushButton *buInterrompi;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buInterrompiClick();
};
