#include "TNefProxyConfig.h"

#include "TNefErrore.h"

namespace {

const QString kSezione = QStringLiteral("HTTP");
const QString kPassword = QStringLiteral("PROXY_PASSWORD");

quint16 avanza(quint16 chiave, uint chiaro)
{
    return quint16(((chiaro + chiave) * 52845u + 22719u) & 0xFFFFu);
}

int cifraHex(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

QString TNefProxyConfig::Cripta(const QString &chiaro)
{
    quint16 k = kChiaveIniziale;
    QString out;
    out.reserve(chiaro.size() * 2);
    for (QChar c : chiaro) {
        const uint b = c.unicode() & 0xFFu;
        out += QStringLiteral("%1").arg(b ^ (k >> 8), 2, 16, QLatin1Char('0')).toUpper();
        k = avanza(k, b);
    }
    return out;
}

QString TNefProxyConfig::Decripta(const QString &cifrato)
{
    for (QChar c : cifrato) {
        if (cifraHex(c) < 0)
            throw TNefErrore(QStringLiteral("Assertion failure"));
    }
    quint16 k = kChiaveIniziale;
    QString out;
    // A final odd digit has no pair and is ignored.
    for (int i = 0; i + 1 < cifrato.size(); i += 2) {
        const uint c = uint(cifraHex(cifrato[i]) * 16 + cifraHex(cifrato[i + 1]));
        const uint chiaro = (c ^ (k >> 8)) & 0xFFu;
        out += QChar(char16_t(chiaro));
        k = avanza(k, chiaro);
    }
    return out;
}

void TNefProxyConfig::read(QSettings &data_conf)
{
    clear();
    data_conf.beginGroup(kSezione);
    const QStringList chiavi = data_conf.childKeys();
    QHash<QString, QString> valori;
    for (const QString &k : chiavi)
        valori.insert(k, data_conf.value(k).toString());
    data_conf.endGroup();
    for (const QString &k : chiavi)
        append(k + QLatin1Char('=') + (k == kPassword ? Decripta(valori.value(k)) : valori.value(k)));
}

void TNefProxyConfig::save(QSettings &data_conf) const
{
    data_conf.beginGroup(kSezione);
    for (const char *k : {"PROXY_SERVER", "PROXY_PORT", "PROXY_USER_NAME"})
        data_conf.setValue(QString::fromLatin1(k), Valore(QString::fromLatin1(k)));
    data_conf.setValue(kPassword, Cripta(Valore(kPassword)));
    data_conf.endGroup();
    data_conf.sync();
}

QString TNefProxyConfig::Valore(const QString &nome) const
{
    const QString prefisso = nome + QLatin1Char('=');
    for (const QString &riga : *this) {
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
            riga = prefisso + valore;
            return;
        }
    }
    append(prefisso + valore);
}
