#pragma once

#include <QObject>

#include <functional>
#include <stdexcept>

// Thrown by a run that finds a stop request at its next row or step; it unwinds
// like any error (queries closed, working files removed), but the program ends
// quietly with the signal's exit code instead of reporting a failure.
class TQxInterruzione : public std::runtime_error
{
public:
    TQxInterruzione();
};

// How every program stops. SIGINT, SIGTERM and SIGHUP reach the program only
// through here: the handler just records the signal and writes one byte into a
// pipe, and the event loop hears of it as the signal Richiesta. A second signal
// ends the process at once.
//
// The embedded database engine installs handlers of its own for SIGINT and
// SIGTERM at its first call (attach, even a failed one): they start the engine's
// shutdown and leave the program running on a dead connection. Riafferma puts
// ours back over them; the suite's connection calls it after every attach.
//
// Every exit goes through Termina: the open database connections are closed
// (their attachments detached), the engine is shut down within a time limit and
// the process ends with _exit, so that no exit handler of the engine can hang it.
// An exit handler registered by Installa (and again after every attach, so that
// it runs before those of the engine's libraries) sends a return from main or an
// exit() called elsewhere (the window system's, when the display goes away) the
// same way.
//
// A program calls Installa once, right after creating its application object
// (batch mode, which needs no notifier, before it, so that a stop while the
// program starts is a stop too);
// its long loops call Controlla (or ask Richiesto) at each row or step; it ends
// by returning from main or by calling Termina.
class TQxArresto : public QObject
{
    Q_OBJECT
public:
    // The handlers, the pipe with its notifier (when an application object
    // exists) and the exit handler.
    static void Installa();
    // Our handlers back over those of the database engine; nothing before Installa.
    static void Riafferma();

    // Around an attach of the database engine: SIGINT, SIGTERM and SIGHUP wait
    // (blocked in the calling thread, where the engine starts its own threads)
    // until the attach is over and Riafferma has put our handlers back; then a
    // signal that came meanwhile reaches ours, and never the engine's, which would
    // shut the engine down and make the stop look like a database error.
    class Attacco
    {
    public:
        Attacco();
        ~Attacco();
        Attacco(const Attacco &) = delete;
        Attacco &operator=(const Attacco &) = delete;

    private:
        unsigned char m_maschera[128]; // the thread's signal mask before (a sigset_t)
        bool m_bloccati = false;
    };

    // A stop was requested (by a signal or by Richiedi).
    static bool Richiesto();
    // The signal of the request; 0 when none.
    static int Segnale();
    // The exit code of a program stopped by the request: 128 + the signal.
    static int CodiceUscita();
    // Throws TQxInterruzione when a stop was requested, or the run was stopped.
    static void Controlla();

    // Requests a stop as the signal would (for a program's own reasons).
    static void Richiedi(int segnale);

    // The operator's stop of the run in progress from a window ("Interrompi",
    // the wait window's cancel): the run ends at its next row or step through
    // Controlla, exactly as on a signal, but the program lives on. A new run
    // clears it with RiprendiLavoro.
    static void InterrompiLavoro();
    static bool LavoroInterrotto();
    static void RiprendiLavoro();

    // Emits Richiesta on the main thread's event loop.
    static TQxArresto *Notifica();

    // Work for an exit that does not unwind the stack (the window system's exit()
    // when the display goes away, Termina): removing what a run in progress has
    // half written. It runs on the main thread before the connections close.
    // The object removes the work again when it goes out of scope.
    class Pulizia
    {
    public:
        explicit Pulizia(std::function<void()> Lavoro);
        ~Pulizia();
        Pulizia(const Pulizia &) = delete;
        Pulizia &operator=(const Pulizia &) = delete;

    private:
        int m_id;
    };

    // Runs the Pulizia work, closes every open database connection, shuts the
    // engine down within kLimiteMs and ends the process with Codice. Never
    // returns, never hangs.
    [[noreturn]] static void Termina(int Codice);
    static constexpr int kLimiteMs = 3000;

    // A program on its way out after a stop: whatever still runs (the detach of
    // the database, which the engine has been seen to spin in when a stop came
    // right after the attach) may take at most kLimiteUscitaMs more, then the
    // process ends with Codice. The first call counts.
    static void UscitaEntro(int Codice);
    static constexpr int kLimiteUscitaMs = 2 * kLimiteMs;

signals:
    void Richiesta(int segnale);

private:
    TQxArresto() = default;
    void Leggi();
};
