/*
 * Keeps the HTTP section as a QStringList of "name=value" lines. read() fills it from the flat
 * settings hash. Valore() and ImpostaValore() find entries by name regardless of case. save()
 * turns four fixed keys back into "HTTP/key" pairs, with the password scrambled again by
 * sidi::ImpostazioniGateway.
 */
#include "TNefProxyConfig.h"

#include "TNefErrore.h"

#include <ImpostazioniGateway.h>

namespace {

const QString kSezione = QStringLiteral("HTTP/");
const QString kPassword = QStringLiteral("PROXY_PASSWORD");

} // namespace

QString TNefProxyConfig::Cripta(const QString &chiaro)
{
    return sidi::ImpostazioniGateway::Cripta(chiaro);
}

QString TNefProxyConfig::Decripta(const QString &cifrato)
{
    try {
        return sidi::ImpostazioniGateway::Decripta(cifrato);
    } catch (const std::runtime_error &e) {
        // Rethrown as TNefErrore, so callers of read() deal with one error type.
        throw TNefErrore(QString::fromUtf8(e.what()));
    }
}

void TNefProxyConfig::read(const QHash<QString, QString> &data_conf)
{
    clear();
    QStringList chiavi;
    for (auto i = data_conf.cbegin(); i != data_conf.cend(); ++i) {
        // Keys with a further "/", such as "HTTP/a/b", are left out.
        if (i.key().startsWith(kSezione, Qt::CaseInsensitive) && !i.key().mid(kSezione.size()).contains(QLatin1Char('/')))
            chiavi << i.key();
    }
    // Hash order is arbitrary; sorting gives the same line order on every read.
    chiavi.sort();
    for (const QString &k : chiavi) {
        const QString nome = k.mid(kSezione.size());
        append(nome + QLatin1Char('=') + (nome == kPassword ? Decripta(data_conf.value(k)) : data_conf.value(k)));
    }
}

QList<QPair<QString, QString>> TNefProxyConfig::save() const
{
    QList<QPair<QString, QString>> valori;
    for (const char *k : {"PROXY_SERVER", "PROXY_PORT", "PROXY_USER_NAME"})
        valori.append({kSezione + QString::fromLatin1(k), Valore(QString::fromLatin1(k))});
    valori.append({kSezione + kPassword, Cripta(Valore(kPassword))});
    return valori;
}

QString TNefProxyConfig::Valore(const QString &nome) const
{
    const QString prefisso = nome + QLatin1Char('=');
    for (const QString &riga : *this) {
        // The line "proxy_port=8080" matches Valore("PROXY_PORT"), giving "8080". The first match
        // wins, and an absent name gives an empty QString.
        if (riga.startsWith(prefisso, Qt::CaseInsensitive))
            return riga.mid(prefisso.size());
    }
    return QString();
}

void TNefProxyConfig::ImpostaValore(const QString &nome, const QString &valore)
{
    const QString prefisso = nome + QLatin1Char('=');
    for (QString &riga : *this) {
        if (riga.startsWith(prefisso, Qt::CaseInsensitive)) {
            // The line takes the spelling of nome as passed in.
            riga = prefisso + valore;
            return;
        }
    }
    append(prefisso + valore);
}
