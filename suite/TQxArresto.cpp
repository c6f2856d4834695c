#include "TQxArresto.h"

#include "HttpTransport.h"

#include <QCoreApplication>
#include <QMap>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

TQxInterruzione::TQxInterruzione()
    : std::runtime_error("Operazione interrotta dall'utente.")
{
}

namespace {

std::atomic<int> s_segnale{0};
std::atomic<bool> s_installato{false};
std::atomic<bool> s_inUscita{false};
std::atomic<bool> s_lavoroInterrotto{false};
std::thread::id s_principale;
int s_pipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void scriviNellaPipe(int segnale)
{
#ifdef Q_OS_UNIX
    if (s_pipe[1] >= 0) {
        const char c = char(segnale);
        [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &c, 1);
    }
#else
    Q_UNUSED(segnale);
#endif
}

#ifdef Q_OS_UNIX
constexpr int kSegnali[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe work here: an atomic flag, write() and _exit().
extern "C" void gestore(int segnale)
{
    const int errnoSalvato = errno;
    int nessuno = 0;
    if (!s_segnale.compare_exchange_strong(nessuno, segnale))
        ::_exit(128 + segnale); // the second signal: the operator insists
    scriviNellaPipe(segnale);
    errno = errnoSalvato;
}

void installaGestori()
{
    struct sigaction a = {};
    a.sa_handler = gestore;
    sigemptyset(&a.sa_mask);
    for (int s : kSegnali)
        sigaddset(&a.sa_mask, s);
    a.sa_flags = SA_RESTART;
    for (int s : kSegnali)
        sigaction(s, &a, nullptr);
}
#endif

// The Pulizia work by id, touched only on the main thread.
QMap<int, std::function<void()>> &pulizie()
{
    static QMap<int, std::function<void()>> *const p = new QMap<int, std::function<void()>>;
    return *p;
}

// A connection belongs to the thread that opened it: the main one.
void chiudiConnessioni()
{
    if (std::this_thread::get_id() != s_principale)
        return;
    const QList<std::function<void()>> lavori = pulizie().values();
    for (auto it = lavori.crbegin(); it != lavori.crend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // on the way out: the rest still runs
        }
    }
    for (const QString &nome : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        if (db.isOpen())
            db.close(); // detaches; an attachment that refuses is left to fb_shutdown
    }
}

// The engine's shutdown on a thread of its own, waited for at most kLimiteMs.
void spegniMotore()
{
    struct Attesa
    {
        std::mutex m;
        std::condition_variable cv;
        bool fatto = false;
    };
    auto attesa = std::make_shared<Attesa>();
    try {
        std::thread([attesa] {
            fb_shutdown(TQxArresto::kLimiteMs - 500, fb_shutrsn_app_stopped);
            std::lock_guard<std::mutex> l(attesa->m);
            attesa->fatto = true;
            attesa->cv.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return; // no thread to spare: end without the engine's cleanup, it copes
    }
    std::unique_lock<std::mutex> l(attesa->m);
    attesa->cv.wait_for(l, std::chrono::milliseconds(TQxArresto::kLimiteMs), [&] { return attesa->fatto; });
}

std::atomic<bool> s_uscitaGarantita{false};

void uscitaEntro(int codice)
{
    if (s_uscitaGarantita.exchange(true))
        return;
    try {
        std::thread([codice] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TQxArresto::kLimiteUscitaMs));
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(codice);
        }).detach();
    } catch (const std::system_error &) {
        // no thread to spare: the exit goes on unguarded
    }
}

[[noreturn]] void termina(int codice)
{
    uscitaEntro(codice);
    s_inUscita = true;
    chiudiConnessioni();
    std::fflush(stdout);
    std::fflush(stderr);
    spegniMotore();
    std::_Exit(codice);
}

#ifdef Q_OS_UNIX
// Runs before the exit handlers registered earlier, the engine's among them.
extern "C" void allUscita(int stato, void *)
{
    bool no = false;
    if (s_inUscita.compare_exchange_strong(no, true))
        termina(stato);
}

void registraUscita()
{
#ifdef __GLIBC__
    on_exit(allUscita, nullptr);
#else
    std::atexit([] { allUscita(1, nullptr); }); // the status is not known here
#endif
}
#endif

} // namespace

void TQxArresto::Installa()
{
    if (s_installato.exchange(true))
        return;
    s_principale = std::this_thread::get_id();
    // Qt SQL's list of connections is made on first use and destroyed by an exit
    // handler of its own: made now, it outlives ours, which still reads it.
    QSqlDatabase::connectionNames();
#ifdef Q_OS_UNIX
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        s_pipe[0] = s_pipe[1] = -1;
    if (s_pipe[0] >= 0 && QCoreApplication::instance()) {
        auto *notificatore = new QSocketNotifier(qintptr(s_pipe[0]), QSocketNotifier::Read, Notifica());
        connect(notificatore, &QSocketNotifier::activated, Notifica(), &TQxArresto::Leggi);
    }
    installaGestori();
    registraUscita();
#endif
}

void TQxArresto::Riafferma()
{
    if (!s_installato)
        return;
#ifdef Q_OS_UNIX
    installaGestori();
    registraUscita();
#endif
}

TQxArresto::Attacco::Attacco()
{
#ifdef Q_OS_UNIX
    static_assert(sizeof(sigset_t) <= sizeof m_maschera, "a sigset_t must fit");
    sigset_t segnali;
    sigemptyset(&segnali);
    for (int s : kSegnali)
        sigaddset(&segnali, s);
    m_bloccati = pthread_sigmask(SIG_BLOCK, &segnali, reinterpret_cast<sigset_t *>(m_maschera)) == 0;
#endif
}

TQxArresto::Attacco::~Attacco()
{
    Riafferma();
#ifdef Q_OS_UNIX
    if (m_bloccati)
        pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t *>(m_maschera), nullptr);
#endif
}

bool TQxArresto::Richiesto()
{
    return s_segnale.load() != 0;
}

int TQxArresto::Segnale()
{
    return s_segnale.load();
}

int TQxArresto::CodiceUscita()
{
    const int s = s_segnale.load();
    return s ? 128 + s : 0;
}

void TQxArresto::Controlla()
{
    if (Richiesto() || LavoroInterrotto())
        throw TQxInterruzione();
}

void TQxArresto::Richiedi(int segnale)
{
    int nessuno = 0;
    if (s_segnale.compare_exchange_strong(nessuno, segnale))
        scriviNellaPipe(segnale);
}

namespace {
// Mirrored on the application object, which the whole process shares: a plugin
// linked with its own copy of this class (and the SIDI transport, which waits
// for answers) sees the same stop.
void rifletti(bool interrotto)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(sidi::kProprietaLavoroInterrotto, interrotto);
}
} // namespace

void TQxArresto::InterrompiLavoro()
{
    s_lavoroInterrotto = true;
    rifletti(true);
}

bool TQxArresto::LavoroInterrotto()
{
    if (s_lavoroInterrotto.load())
        return true;
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(sidi::kProprietaLavoroInterrotto).toBool();
}

void TQxArresto::RiprendiLavoro()
{
    s_lavoroInterrotto = false;
    rifletti(false);
}

TQxArresto *TQxArresto::Notifica()
{
    static TQxArresto *const istanza = new TQxArresto; // lives until the process ends
    return istanza;
}

TQxArresto::Pulizia::Pulizia(std::function<void()> Lavoro)
{
    static int prossimo = 0;
    m_id = ++prossimo;
    pulizie().insert(m_id, std::move(Lavoro));
}

TQxArresto::Pulizia::~Pulizia()
{
    pulizie().remove(m_id);
}

void TQxArresto::Termina(int Codice)
{
    termina(Codice);
}

void TQxArresto::UscitaEntro(int Codice)
{
    uscitaEntro(Codice);
}

void TQxArresto::Leggi()
{
#ifdef Q_OS_UNIX
    char buf[16];
    bool letto = false;
    while (::read(s_pipe[0], buf, sizeof buf) > 0)
        letto = true;
    if (letto)
        emit Richiesta(Segnale());
#endif
}
