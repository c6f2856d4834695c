#include "QxChiudiAllArresto.h"

#include "TQxArresto.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

void QxChiudiAllArresto()
{
    QObject::connect(TQxArresto::Notifica(), &TQxArresto::Richiesta, qApp, [] {
        // Innermost first; a dialog that refuses to go is not waited for forever.
        for (int i = 0; i < 32 && QApplication::activeModalWidget(); ++i) {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
        // Once the dialogs' own loops have returned; the loop ends also in a
        // program that lives on without windows (a tray icon).
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    });
}
