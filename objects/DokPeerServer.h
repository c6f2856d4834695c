#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDBusServer;
class QDBusConnection;

// The server side of an object served peer to peer: listens on a private
// socket address and gives every client connection an object of its own at
// the object path, created by the factory. With unCliente (the program was
// started for one client object) only the first connection is served, and
// clienteUscito() is emitted when it is gone, killed client included.
class DokPeerServer : public QObject
{
    Q_OBJECT

public:
    using Fabbrica = std::function<QObject *(QObject *parent)>;

    DokPeerServer(Fabbrica fabbrica, bool unCliente, QObject *parent = nullptr);
    ~DokPeerServer() override;

    // Throws DokWSErrore when the address cannot be listened on.
    void Ascolta(const QString &indirizzo);
    QString Indirizzo() const { return m_indirizzo; }
    int Connessioni() const { return int(m_oggetti.size()); }

signals:
    void clienteUscito();

private slots:
    void nuovaConnessione(const QDBusConnection &connessione);
    void disconnesso();

private:
    Fabbrica m_fabbrica;
    bool m_unCliente;
    bool m_servito = false;
    QDBusServer *m_server = nullptr;
    QString m_indirizzo;
    QString m_percorsoSocket;
    QHash<QString, QPointer<QObject>> m_oggetti;  // by connection name
};
