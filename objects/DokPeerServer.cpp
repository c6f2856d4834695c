/*
 * Listens on a D-Bus peer-to-peer address. For each accepted connection it exports a new object
 * from the factory at DokSrvBus::kPercorso and records it by connection name. A peer's
 * Disconnected signal runs disconnesso(), which deletes the objects of connections no longer up.
 * Ascolta() must run before any client can connect; the destructor closes the remaining
 * connections and removes the socket file.
 */
#include "DokPeerServer.h"

#include "DokSrvBus.h"
#include "DokWSErrore.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServer>
#include <QFile>

DokPeerServer::DokPeerServer(Fabbrica fabbrica, bool unCliente, QObject *parent)
    : QObject(parent), m_fabbrica(std::move(fabbrica)), m_unCliente(unCliente)
{
}

DokPeerServer::~DokPeerServer()
{
    for (auto it = m_oggetti.begin(); it != m_oggetti.end(); ++it)
        QDBusConnection::disconnectFromPeer(it.key());
    if (!m_percorsoSocket.isEmpty())
        QFile::remove(m_percorsoSocket);
}

void DokPeerServer::Ascolta(const QString &indirizzo)
{
    DokSrvBus::RegistraTipi();
    if (indirizzo.startsWith(QLatin1String("unix:path=")))
        m_percorsoSocket = indirizzo.mid(10).section(QLatin1Char(','), 0, 0);
    m_server = new QDBusServer(indirizzo, this);
    if (!m_server->isConnected()) {
        const QString motivo = m_server->lastError().message();
        // Cleared so that the destructor does not remove a path this server never listened on.
        m_percorsoSocket.clear();
        throw DokWSErrore(QStringLiteral("Impossibile ascoltare su %1: %2").arg(indirizzo, motivo));
    }
    // Only the user may connect: the socket lives in a private folder, and the
    // bus checks the peer's user id.
    m_server->setAnonymousAuthenticationAllowed(false);
    m_indirizzo = m_server->address();
    connect(m_server, &QDBusServer::newConnection, this, &DokPeerServer::nuovaConnessione);
}

void DokPeerServer::nuovaConnessione(const QDBusConnection &connessione)
{
    // registerObject() is not const, so a copy of the given connection is needed.
    QDBusConnection c(connessione);
    if (m_unCliente && m_servito) {
        // One object per process: a second client gets nothing.
        QDBusConnection::disconnectFromPeer(c.name());
        return;
    }
    m_servito = true;
    // The server is the parent of the new object until disconnesso() deletes it.
    QObject *oggetto = m_fabbrica(this);
    c.registerObject(QString::fromLatin1(DokSrvBus::kPercorso), oggetto, QDBusConnection::ExportAdaptors);
    m_oggetti.insert(c.name(), oggetto);
    c.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
              QStringLiteral("Disconnected"), this, SLOT(disconnesso()));
    if (m_unCliente && !m_percorsoSocket.isEmpty()) {
        // Nobody else is to find this object.
        QFile::remove(m_percorsoSocket);
    }
}

void DokPeerServer::disconnesso()
{
    for (auto it = m_oggetti.begin(); it != m_oggetti.end();) {
        // The signal does not say which peer left, so every connection is checked. The QPointer is
        // null when the object is already gone, and deleteLater() leaves the deletion to the event
        // loop.
        if (!QDBusConnection(it.key()).isConnected()) {
            if (it.value())
                it.value()->deleteLater();
            QDBusConnection::disconnectFromPeer(it.key());
            it = m_oggetti.erase(it);
        } else {
            ++it;
        }
    }
    if (m_unCliente)
        emit clienteUscito();
}
