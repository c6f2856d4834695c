#pragma once

// Window tests answer modal dialogs from a timer, since exec() does not return
// until the dialog closes.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `act` on the next modal window that opens, once it is shown.
inline void onNextModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            onNextModal(act);
            return;
        }
        act(w);
    });
}
