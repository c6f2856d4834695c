#pragma once

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The gateway's main window, never shown: its tray icon and the icon's menu
// (the two logs, the proxy credentials, the version, "Esci").
class TfmDokSrvMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfmDokSrvMain(QWidget *parent = nullptr);

    // Opens a file with the program the desktop associates with it; tests
    // put their own here.
    static std::function<void(const QString &file)> &ApriFile();
    // "Versione: major.minor.release" of the program.
    static QString TestoVersione();

    QLabel *laCollegamento;
    QSystemTrayIcon *tiTray;
    QMenu *pmOptions;
    QAction *VisualizzaLogDownload1;
    QAction *VisualizzaLog1;
    QAction *Credenzialiproxy1;
    QAction *N1;
    QAction *imVersion;
    QAction *N2;
    QAction *Esci1;

private:
    QTimer *m_animazione;
    int m_fotogramma = 0;
};
