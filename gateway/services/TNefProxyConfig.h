#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

// The proxy section (HTTP) of the gateway's ini file, as name=value texts, with
// PROXY_PASSWORD in clear while loaded; the file holds it scrambled.
class TNefProxyConfig : public QStringList
{
public:
    // Every key of section HTTP of the settings ("HTTP/key" values);
    // PROXY_PASSWORD unscrambled. Throws TNefErrore "Assertion failure" for a
    // stored password that is not upper-case hexadecimal.
    void read(const QHash<QString, QString> &data_conf);
    // What saving writes: PROXY_SERVER, PROXY_PORT, PROXY_USER_NAME as held,
    // PROXY_PASSWORD scrambled, as "HTTP/key" values.
    QList<QPair<QString, QString>> save() const;

    QString Valore(const QString &nome) const;
    void ImpostaValore(const QString &nome, const QString &valore);

    // Two upper-case hex digits per character (its low 8 bits).
    static QString Cripta(const QString &chiaro);
    static QString Decripta(const QString &cifrato);
};
