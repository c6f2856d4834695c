// YbAppDokSrv: the gateway server. With --embedding it serves the one object of
// the client that started it, on the address of --listen, and ends when that
// client is gone. Started by hand it shows its tray icon and serves every
// client that connects to its address (printed on standard output) until
// "Esci".
#include "Aiuti.h"
#include "DokPeerServer.h"
#include "DokSrvBus.h"
#include "DokWSErrore.h"
#include "DokWSService.h"
#include "ImpostazioniGateway.h"
#include "SidiConfig.h"
#include "TNefConfig.h"
#include "TQxArresto.h"
#include "TQxConsole.h"
#include "TQxParam.h"
#include "TQxTraduzioni.h"
#include "TfmDokSrvMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr char kUso[] =
    "uso: YbAppDokSrv [--embedding] [--listen INDIRIZZO] [--sidi-config FILE]\n"
    "     YbAppDokSrv --proxy-user NOME --proxy-password-file FILE\n"
    "  --embedding          serve solo il client che l'ha avviato e termina quando se ne va\n"
    "  --listen INDIRIZZO   indirizzo D-Bus su cui ascoltare (unix:path=...);\n"
    "                       senza, un indirizzo nuovo nella cartella privata dell'utente\n"
    "  --sidi-config FILE   configurazione degli indirizzi SIDI (altrimenti DOK_SIDI_INI)\n"
    "  --proxy-user NOME --proxy-password-file FILE\n"
    "                       salva le credenziali del proxy (password: prima riga di FILE,\n"
    "                       - per lo standard input) ed esce\n";

// A client that never connects, or a parent that is gone, must not leave the
// process behind.
constexpr int kAttesaClienteMs = 30000;

int avvia(QCoreApplication &app, bool embedding, bool conFinestre, const QString &indirizzo)
{
    TQxTraduzioni::Carica(app);
    // A stop signal ends the loop; the socket goes with the server object.
    TQxArresto::Installa();
    QObject::connect(TQxArresto::Notifica(), &TQxArresto::Richiesta, &app, &QCoreApplication::quit);
    try {
        sidi::SidiConfig::setCurrent(
            sidi::SidiConfig::load(sidi::SidiConfig::fileFromArguments(app.arguments()), TQxParam::GetMainDir()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "YbAppDokSrv: errore: %s\n", e.what());
        return 1;
    }
    TNefConfig::Init();

    DokPeerServer server([](QObject *parent) { return new DokWSService(parent); }, embedding);
    try {
        server.Ascolta(indirizzo.isEmpty() ? DokSrvBus::NuovoIndirizzo() : indirizzo);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "YbAppDokSrv: errore: %s\n", e.what());
        return 1;
    }

    std::unique_ptr<TfmDokSrvMain> finestra;
    if (embedding) {
        QObject::connect(&server, &DokPeerServer::clienteUscito, &app, &QCoreApplication::quit);
        QTimer::singleShot(kAttesaClienteMs, &app, [&server] {
            if (server.Connessioni() == 0)
                QCoreApplication::quit();
        });
        const pid_t genitore = ::getppid();
        auto *sorveglianza = new QTimer(&app);
        QObject::connect(sorveglianza, &QTimer::timeout, &app, [genitore] {
            if (::getppid() != genitore)
                QCoreApplication::quit();
        });
        sorveglianza->start(500);
    } else if (!conFinestre) {
        std::fprintf(stderr, "YbAppDokSrv: avviso: nessuno schermo disponibile; "
                             "il server funziona senza icona (fermarlo con Ctrl+C)\n");
    } else {
        finestra = std::make_unique<TfmDokSrvMain>();
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            std::fprintf(stderr, "YbAppDokSrv: avviso: nessuna area di notifica disponibile; "
                                 "il server funziona senza icona (fermarlo con Ctrl+C)\n");
    }
    std::printf("%s %s\n", DokSrvBus::kPronto, qPrintable(server.Indirizzo()));
    std::fflush(stdout);
    const int codice = app.exec();
    return TQxArresto::Richiesto() ? TQxArresto::CodiceUscita() : codice;
}

// The first line of a file, or of standard input for "-".
QString primaRiga(const QString &file)
{
    if (file != QLatin1String("-"))
        return TQxSecrets::ReadFirstLine(file);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw std::runtime_error("Impossibile leggere la password dallo standard input");
    QByteArray riga = in.readLine(64 * 1024);
    while (riga.endsWith('\n') || riga.endsWith('\r'))
        riga.chop(1);
    return QString::fromUtf8(riga);
}

// --proxy-user and --proxy-password-file: the proxy credentials stored in the
// user's settings file, for a machine without a display.
int salvaCredenzialiProxy(int argc, char *argv[], const QString &utente, const QString &filePassword)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("YbAppDokSrv"));
    // Written whatever the file holds now: a password stored damaged is
    // what this replaces.
    QString errore;
    try {
        const QString password = primaRiga(filePassword);
        if (sidi::ImpostazioniGateway::MemorizzaCredenziali({utente, password}, &errore)) {
            std::printf("%s\n", qPrintable(sidi::ImpostazioniGateway::FileUtente()));
            return 0;
        }
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    std::fprintf(stderr, "YbAppDokSrv: errore: %s\n", qPrintable(errore));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    bool embedding = false;
    QString indirizzo;
    std::optional<QString> utenteProxy;
    std::optional<QString> filePasswordProxy;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--embedding" || a == "-Embedding") {
            embedding = true;
        } else if (a == "--listen" && i + 1 < argc) {
            indirizzo = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--sidi-config" && i + 1 < argc) {
            ++i;
        } else if (a.startsWith("--sidi-config=")) {
        } else if (a == "--proxy-user" && i + 1 < argc) {
            utenteProxy = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--proxy-password-file" && i + 1 < argc) {
            filePasswordProxy = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--help" || a == "-help" || a == "-h") {
            std::fputs(kYbAppDokSrvAiuto, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "YbAppDokSrv: opzione non valida: %s\n%s", argv[i], kUso);
            return 64;
        }
    }
    if (utenteProxy || filePasswordProxy) {
        if (!utenteProxy || !filePasswordProxy || embedding || !indirizzo.isEmpty()) {
            std::fprintf(stderr, "YbAppDokSrv: --proxy-user e --proxy-password-file vanno indicati insieme, "
                                 "senza altre opzioni\n%s", kUso);
            return 64;
        }
        return salvaCredenzialiProxy(argc, argv, *utenteProxy, *filePasswordProxy);
    }
    // Without a screen there is no tray either: the server still serves.
    const bool schermo = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (embedding || !schermo) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("YbAppDokSrv"));
        return avvia(app, embedding, false, indirizzo);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("YbAppDokSrv"));
    QApplication::setQuitOnLastWindowClosed(false);
    return avvia(app, false, true, indirizzo);
}
