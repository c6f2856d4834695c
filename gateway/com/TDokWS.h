#pragma once

#include <Table.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

// The gateway object: the caller's SIDI credentials, one management operation
// (Esegui) or download (Download) per call, and the message list of the last
// call that made one. Datasets travel as data packets; empty bytes are Null.
// Every failure throws an exception whose what() is the text for the caller.
class TDokWS
{
public:
    static constexpr char kAnnoGestito[] = "2021";

    QString Utente() const { return FUtente; }
    void setUtente(const QString &v) { FUtente = v; }
    QString Password() const { return FPassword; }
    void setPassword(const QString &v) { FPassword = v; }
    // The packet of the message list; empty bytes before the first call that made one.
    QByteArray ListaMessaggi() const;

    int Esegui(int Oper, const QByteArray &InputPar, QByteArray &OutputPar);
    int Download(int Oper, const QString &CodMecc, const QString &AnnoScol, QByteArrayList &Output);

private:
    QString FUtente;
    QString FPassword;
    std::optional<dataset::Table> FcdsMessaggi;
};
