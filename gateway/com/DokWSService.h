#pragma once

#include "TDokWS.h"

#include <QByteArrayList>
#include <QDBusContext>
#include <QObject>

// The gateway object as D-Bus serves it (interface DokSrv.IDokWS, through the
// adaptor generated from the interface description): every failure of the
// object becomes an error reply DokSrv.Error carrying its text.
class DokWSService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_PROPERTY(QString Utente READ Utente WRITE setUtente)
    Q_PROPERTY(QString Password READ Password WRITE setPassword)
    Q_PROPERTY(QByteArray ListaMessaggi READ ListaMessaggi)

public:
    explicit DokWSService(QObject *parent = nullptr);

    QString Utente() const { return m_oggetto.Utente(); }
    void setUtente(const QString &v) { m_oggetto.setUtente(v); }
    QString Password() const { return m_oggetto.Password(); }
    void setPassword(const QString &v) { m_oggetto.setPassword(v); }
    QByteArray ListaMessaggi() const { return m_oggetto.ListaMessaggi(); }

public slots:
    int Esegui(int Oper, const QByteArray &InputPar, QByteArray &OutputPar);
    int Download(int Oper, const QString &CodMecc, const QString &AnnoScol, QByteArrayList &Output);

private:
    void rispondiErrore(const QString &testo);
    // Runs one call at a time; a failure becomes the error reply.
    template <typename Chiamata>
    int protetta(Chiamata chiamata);

    TDokWS m_oggetto;
    bool m_inCorso = false;
};
