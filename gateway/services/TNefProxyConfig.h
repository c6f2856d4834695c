#pragma once

#include <QSettings>
#include <QStringList>

// The proxy section (HTTP) of the gateway's ini file, as name=value texts, with
// PROXY_PASSWORD in clear while loaded; the file holds it scrambled.
class TNefProxyConfig : public QStringList
{
public:
    static constexpr quint16 kChiaveIniziale = 0x5A3C;

    // Every key of section HTTP; PROXY_PASSWORD unscrambled. Throws
    // TNefErrore "Assertion failure" for a stored password that is not
    // upper-case hexadecimal.
    void read(QSettings &data_conf);
    // PROXY_SERVER, PROXY_PORT, PROXY_USER_NAME as held, PROXY_PASSWORD scrambled.
    void save(QSettings &data_conf) const;

    QString Valore(const QString &nome) const;
    void ImpostaValore(const QString &nome, const QString &valore);

    // Two upper-case hex digits per character (its low 8 bits).
    static QString Cripta(const QString &chiaro);
    static QString Decripta(const QString &cifrato);
};
