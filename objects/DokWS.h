#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QProcess;
class DokSrvIDokWSInterface;

// A client's gateway object: creating it starts a YbAppDokSrv process of its
// own on a private socket and connects to it peer to peer; destroying it
// disconnects, and the process ends. Every failure throws DokWSErrore with the
// error text.
class DokWS
{
public:
    struct Opzioni
    {
        // The server program; empty: YbAppDokSrv beside the running program.
        QString programma;
        // How long the server may take to be ready, in milliseconds.
        int attesaMs = 10000;
        // Milliseconds a call may last; SIDI calls have their own receive
        // time-out on the server side, this only bounds a server that hangs.
        int durataMassimaChiamataMs = 30 * 60 * 1000;
        // The server's environment; empty: the caller's own.
        QProcessEnvironment ambiente;
    };

    DokWS();
    explicit DokWS(const Opzioni &opzioni);
    ~DokWS();
    DokWS(const DokWS &) = delete;
    DokWS &operator=(const DokWS &) = delete;

    QString Utente() const;
    void setUtente(const QString &valore);
    QString Password() const;
    void setPassword(const QString &valore);
    // The message list of the last call; empty bytes (Null) before any.
    QByteArray ListaMessaggi() const;

    int Esegui(int Oper, const QByteArray &InputPar, QByteArray &OutputPar);
    int Download(int Oper, const QString &CodMecc, const QString &AnnoScol, QByteArrayList &Output);

    // The server process, for whoever needs to watch it.
    qint64 pidServer() const;
    QString indirizzo() const { return m_indirizzo; }

    static QString ProgrammaPredefinito();

private:
    QVariant leggiProprieta(const char *nome) const;
    void scriviProprieta(const char *nome, const QVariant &valore);

    std::unique_ptr<QProcess> m_processo;
    std::unique_ptr<DokSrvIDokWSInterface> m_proxy;
    QString m_indirizzo;
    QString m_connessione;
};
