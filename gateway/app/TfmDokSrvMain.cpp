/*
 * Builds the gateway's main window with a bold caption, an options menu and a tray icon, and wires
 * each menu entry to its action: the two log viewers, the proxy credentials dialog and quitting.
 * The tray icon blinks between two painted frames on a timer, but only where the desktop has a
 * system tray. ApriFile is a static hook the log entries go through, so it can be replaced.
 */
#include "TfmDokSrvMain.h"

#include "TNefLog.h"
#include "TfmNefProxyAuth.h"
#include "TfmQxVisualizzaLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <exception>

namespace {

// Two frames of the tray icon: a link that blinks while the server runs.
QIcon fotogramma(bool acceso)
{
    // A fresh 32 by 32 pixmap on each call: two circles joined by a white line on a rounded
    // square, green when acceso is true, grey otherwise.
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(0, 90, 160));
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(2, 2, 28, 28, 6, 6);
    g.setBrush(acceso ? QColor(120, 220, 90) : QColor(200, 200, 200));
    g.drawEllipse(QPoint(10, 16), 5, 5);
    g.drawEllipse(QPoint(22, 16), 5, 5);
    g.setPen(QPen(Qt::white, 3));
    g.drawLine(12, 16, 20, 16);
    return QIcon(p);
}

} // namespace

std::function<void(const QString &)> &TfmDokSrvMain::ApriFile()
{
    // In our own viewer: the desktop may have no program for text files.
    static std::function<void(const QString &)> apri = [](const QString &file) {
        TfmQxVisualizzaLog finestra;
        finestra.Carica(file);
        finestra.exec();
    };
    return apri;
}

QString TfmDokSrvMain::TestoVersione()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(SIDILINK_VERSION));
    // A version that QVersionNumber cannot parse gives an empty text, and the menu entry built
    // from it then has no caption.
    if (v.isNull())
        return QString();
    // Missing parts count as zero: a version of 2.1 shows as 2.1.0.
    return QStringLiteral("Versione: %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

TfmDokSrvMain::TfmDokSrvMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmDokSrvMain"));
    setWindowTitle(QStringLiteral("Application Server"));
    auto *centro = new QWidget(this);
    auto *layout = new QVBoxLayout(centro);
    laCollegamento = new QLabel(QStringLiteral("Collegamento al SIDI"), centro);
    laCollegamento->setObjectName(QStringLiteral("laCollegamento"));
    QFont grassetto = laCollegamento->font();
    grassetto.setBold(true);
    laCollegamento->setFont(grassetto);
    layout->addWidget(laCollegamento);
    setCentralWidget(centro);

    pmOptions = new QMenu(this);
    pmOptions->setObjectName(QStringLiteral("pmOptions"));
    auto voce = [this](const char *nome, const QString &testo) {
        QAction *a = pmOptions->addAction(testo);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    VisualizzaLogDownload1 = voce("VisualizzaLogDownload1", QStringLiteral("Visualizza Log Download"));
    VisualizzaLog1 = voce("VisualizzaLog1", QStringLiteral("Visualizza Log"));
    Credenzialiproxy1 = voce("Credenzialiproxy1", QStringLiteral("Credenziali proxy"));
    N1 = pmOptions->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    imVersion = voce("imVersion", TestoVersione());
    N2 = pmOptions->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Esci1 = voce("Esci1", QStringLiteral("Esci"));

    // The editor reports a log that does not exist yet.
    const auto apriLog = [this](const QString &nome) {
        // The log name is joined to GetTempPath() with no separator added; an exception from the
        // viewer is shown in a message box instead of leaving the slot.
        try {
            ApriFile()(TNefLog::GetTempPath() + nome);
        } catch (const std::exception &e) {
            QMessageBox::critical(nullptr, windowTitle(), QString::fromUtf8(e.what()));
        }
    };
    connect(VisualizzaLogDownload1, &QAction::triggered, this,
            [apriLog] { apriLog(QStringLiteral("YbAppDownload.log")); });
    connect(VisualizzaLog1, &QAction::triggered, this, [apriLog] { apriLog(QStringLiteral("YbAppDokSrv.log")); });
    connect(Credenzialiproxy1, &QAction::triggered, this, [this] {
        try {
            TfmNefProxyAuth::Esegui();
        } catch (const std::exception &e) {
            QMessageBox::critical(nullptr, windowTitle(), QString::fromUtf8(e.what()));
        }
    });
    // Closes the window and also ends the event loop, so the program leaves.
    connect(Esci1, &QAction::triggered, this, [this] {
        close();
        QApplication::quit();
    });

    tiTray = new QSystemTrayIcon(fotogramma(true), this);
    tiTray->setObjectName(QStringLiteral("tiTray"));
    tiTray->setToolTip(QStringLiteral("Application Server"));
    tiTray->setContextMenu(pmOptions);
    m_animazione = new QTimer(this);
    m_animazione->setInterval(600);
    // The icon starts lit and m_fotogramma counts ticks: odd counts show the grey frame, even the
    // lit one, so at 600 ms a full blink takes 1.2 seconds.
    connect(m_animazione, &QTimer::timeout, this, [this] { tiTray->setIcon(fotogramma(++m_fotogramma % 2 == 0)); });
    // Without a tray the icon stays hidden and the timer never starts, so no frame is painted for
    // a desktop that cannot show it.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tiTray->show();
        m_animazione->start();
    }
}
