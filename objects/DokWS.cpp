/*
 * Client side of the gateway object. The constructor starts the YbAppDokSrv program with a fresh
 * socket address, waits for its ready line on standard output, connects to it peer to peer and
 * builds the generated interface proxy on that connection. Esegui() and Download() call the
 * server's methods and block until the reply arrives. Properties are read and written through the
 * standard Properties interface, with the proxy's connection and time-out. Each D-Bus error
 * becomes a DokWSErrore worded by testoErrore().
 */
#include "DokWS.h"

#include "DokSrvBus.h"
#include "DokWSErrore.h"
#include "dokws_interface.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

QString testoErrore(const QDBusError &e)
{
    // Errors the server raises itself under kErrore pass their message unchanged; a lost or silent
    // server gets its own wording.
    if (e.name() == QLatin1String(DokSrvBus::kErrore))
        return e.message();
    if (e.type() == QDBusError::NoReply || e.type() == QDBusError::Disconnected)
        return QStringLiteral("Il server YbAppDokSrv non risponde più (%1)").arg(e.message());
    return QStringLiteral("Errore di comunicazione con il server YbAppDokSrv: %1").arg(e.message());
}

const QString kProprieta = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

QString DokWS::ProgrammaPredefinito()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("YbAppDokSrv"));
}

DokWS::DokWS() : DokWS(Opzioni()) {}

DokWS::DokWS(const Opzioni &opzioni)
{
    DokSrvBus::RegistraTipi();
    const QString programma = opzioni.programma.isEmpty() ? ProgrammaPredefinito() : opzioni.programma;
    const QFileInfo info(programma);
    // Checked first, so a missing or non-executable program is reported before any socket folder
    // is made or process started.
    if (!info.isFile() || !info.isExecutable())
        throw DokWSErrore(QStringLiteral("Programma del server non trovato: %1").arg(programma));
    m_indirizzo = DokSrvBus::NuovoIndirizzo();

    m_processo = std::make_unique<QProcess>();
    if (!opzioni.ambiente.isEmpty())
        m_processo->setProcessEnvironment(opzioni.ambiente);
    // Standard error goes straight to this process's own; only standard output is read, to find
    // kPronto.
    m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo->start(programma, {QStringLiteral("--embedding"), QStringLiteral("--listen"), m_indirizzo});
    if (!m_processo->waitForStarted(opzioni.attesaMs)) {
        const QString motivo = m_processo->errorString();
        m_processo.reset();
        throw DokWSErrore(QStringLiteral("Impossibile avviare il server %1: %2").arg(programma, motivo));
    }

    // Ready when it says so on standard output; bounded, and a server that
    // ends meanwhile is reported as such.
    QDeadlineTimer scadenza(opzioni.attesaMs);
    QByteArray uscita;
    // Output accumulates across reads, so a ready line split between two reads is still found.
    while (!uscita.contains(DokSrvBus::kPronto)) {
        if (m_processo->state() == QProcess::NotRunning || scadenza.hasExpired()) {
            const bool finito = m_processo->state() == QProcess::NotRunning;
            const int codice = m_processo->exitCode();
            m_processo->kill();
            m_processo->waitForFinished(1000);
            m_processo.reset();
            if (finito)
                throw DokWSErrore(QStringLiteral("Il server %1 è terminato all'avvio (codice %2)").arg(programma).arg(codice));
            throw DokWSErrore(QStringLiteral("Il server %1 non è pronto dopo %2 ms").arg(programma).arg(opzioni.attesaMs));
        }
        // Waits at most 100 ms per round, so a server that has ended is noticed. With 40 ms left
        // it waits 40. It never waits less than 1 ms, which is also what a deadline with no end
        // (remainingTime() of -1) gives.
        m_processo->waitForReadyRead(int(qBound(qint64(1), scadenza.remainingTime(), qint64(100))));
        uscita += m_processo->readAllStandardOutput();
    }
    // Nothing reads standard output after this, so closing it keeps later output from piling up.
    m_processo->closeReadChannel(QProcess::StandardOutput);

    static QAtomicInt contatore;
    // Each DokWS gets its own connection name, such as "dokws-0" and then "dokws-1", so two
    // instances in one process never share a connection. The counter is atomic, so this also holds
    // across threads.
    m_connessione = QStringLiteral("dokws-%1").arg(contatore.fetchAndAddRelaxed(1));
    QDBusConnection c = QDBusConnection::connectToPeer(m_indirizzo, m_connessione);
    if (!c.isConnected()) {
        const QString motivo = c.lastError().message();
        // The name is released on failure too, before the server is killed.
        QDBusConnection::disconnectFromPeer(m_connessione);
        m_processo->kill();
        m_processo->waitForFinished(1000);
        m_processo.reset();
        throw DokWSErrore(QStringLiteral("Impossibile collegarsi al server %1: %2").arg(programma, motivo));
    }
    // Empty service name: a peer connection has no bus names.
    m_proxy = std::make_unique<DokSrvIDokWSInterface>(QString(), QString::fromLatin1(DokSrvBus::kPercorso), c);
    // The time-out applies to each call, and leggiProprieta and scriviProprieta reuse it.
    m_proxy->setTimeout(opzioni.durataMassimaChiamataMs);
}

DokWS::~DokWS()
{
    // The proxy is dropped before the connection it uses is closed.
    m_proxy.reset();
    if (!m_connessione.isEmpty())
        QDBusConnection::disconnectFromPeer(m_connessione);
    if (m_processo) {
        // It ends by itself once its client is gone.
        if (!m_processo->waitForFinished(3000)) {
            m_processo->kill();
            m_processo->waitForFinished(1000);
        }
    }
}

qint64 DokWS::pidServer() const
{
    // 0 when no process is held.
    return m_processo ? m_processo->processId() : 0;
}

QVariant DokWS::leggiProprieta(const char *nome) const
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(DokSrvBus::kPercorso), kProprieta,
                                                    QStringLiteral("Get"));
    m << QString::fromLatin1(DokSrvBus::kInterfaccia) << QString::fromLatin1(nome);
    const QDBusMessage r = m_proxy->connection().call(m, QDBus::Block, m_proxy->timeout());
    if (r.type() == QDBusMessage::ErrorMessage)
        throw DokWSErrore(testoErrore(QDBusError(r)));
    // The Get reply holds the value wrapped in a QDBusVariant; unwrapping gives the plain
    // QVariant, which is invalid when the reply has no arguments.
    return r.arguments().value(0).value<QDBusVariant>().variant();
}

void DokWS::scriviProprieta(const char *nome, const QVariant &valore)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(DokSrvBus::kPercorso), kProprieta,
                                                    QStringLiteral("Set"));
    m << QString::fromLatin1(DokSrvBus::kInterfaccia) << QString::fromLatin1(nome)
      << QVariant::fromValue(QDBusVariant(valore));
    const QDBusMessage r = m_proxy->connection().call(m, QDBus::Block, m_proxy->timeout());
    if (r.type() == QDBusMessage::ErrorMessage)
        throw DokWSErrore(testoErrore(QDBusError(r)));
}

QString DokWS::Utente() const
{
    return leggiProprieta("Utente").toString();
}

void DokWS::setUtente(const QString &valore)
{
    scriviProprieta("Utente", valore);
}

QString DokWS::Password() const
{
    return leggiProprieta("Password").toString();
}

void DokWS::setPassword(const QString &valore)
{
    scriviProprieta("Password", valore);
}

QByteArray DokWS::ListaMessaggi() const
{
    return leggiProprieta("ListaMessaggi").toByteArray();
}

int DokWS::Esegui(int Oper, const QByteArray &InputPar, QByteArray &OutputPar)
{
    QDBusPendingReply<int, QByteArray> r = m_proxy->Esegui(Oper, InputPar);
    // Blocks until the reply arrives or the proxy's time-out expires.
    r.waitForFinished();
    if (r.isError())
        throw DokWSErrore(testoErrore(r.error()));
    // Because the throw comes first, OutputPar is left unchanged on error; the result code is the
    // reply's first argument.
    OutputPar = r.argumentAt<1>();
    return r.argumentAt<0>();
}

int DokWS::Download(int Oper, const QString &CodMecc, const QString &AnnoScol, QByteArrayList &Output)
{
    QDBusPendingReply<int, QByteArrayList> r = m_proxy->Download(Oper, CodMecc, AnnoScol);
    r.waitForFinished();
    if (r.isError())
        throw DokWSErrore(testoErrore(r.error()));
    // Output is likewise left unchanged on error.
    Output = r.argumentAt<1>();
    return r.argumentAt<0>();
}
