#include "TDokMappaReligione.h"

#include "TDokDomande.h"
#include "TQxInteraction.h"

QString TDokMappaReligione::Chiave(const QString &Breve, const QString &Lungo)
{
    return (Breve.trimmed() + QStringLiteral(" - ") + Lungo.trimmed()).toUpper();
}

QString TDokMappaReligione::MappaVotoReligione(const QString &Breve, const QString &Lungo)
{
    const QString chiave = Chiave(Breve, Lungo);
    QString voto;
    for (const auto &coppia : std::as_const(m_cache))
        if (coppia.first == chiave) {
            voto = coppia.second;
            break;
        }
    if (voto.isEmpty()) {
        m_cache.append({chiave, QString()});
        const QVariant risposta = m_interazione.Ask(QString::fromLatin1(TDokDomande::kVotoReligione),
                                                    {{QStringLiteral("Chiave"), chiave}});
        if (!risposta.isValid()) {
            m_interazione.ShowError(QStringLiteral("Mappaggio interrotto"));
            return QString();
        }
        voto = risposta.toString();
        for (auto &coppia : m_cache)
            if (coppia.first == chiave)
                coppia.second = voto;
    }
    const QString maiuscolo = voto.toUpper();
    if (maiuscolo == QLatin1String("NON SI AVVALE") || maiuscolo == QLatin1String("NON CLASSIFICATO"))
        return QString();
    return voto;
}
