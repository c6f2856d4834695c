/*
 * Maps a religion vote, keyed by its short and long descriptions, to a SIDI vote by asking the
 * user once per key and caching the answer. Keys marked not to be asked, cancelled questions and
 * empty answers give an empty vote and each such row raises m_righeEscluse, which NotaRigheEscluse
 * turns into a note. A cancelled key is asked again on its next row, flagged GiaAnnullato.
 */
#include "TDokMappaReligione.h"

#include "TDokDomande.h"
#include "TQxArresto.h"
#include "TQxInteraction.h"

#include <stdexcept>

QString TDokMappaReligione::Chiave(const QString &Breve, const QString &Lungo)
{
    // Both parts are trimmed, joined and upper-cased: " a " and "b" give "A - B", so descriptions
    // differing only in case or outer spaces share one answer.
    return (Breve.trimmed() + QStringLiteral(" - ") + Lungo.trimmed()).toUpper();
}

const QStringList &TDokMappaReligione::VotiSidi()
{
    static const QStringList voti{QStringLiteral("Insufficiente"), QStringLiteral("Sufficiente"),
                                  QStringLiteral("Buono"),         QStringLiteral("Molto"),
                                  QStringLiteral("Distinto"),      QStringLiteral("Moltissimo"),
                                  QStringLiteral("Ottimo"),        QStringLiteral("Non si avvale")};
    return voti;
}

QString TDokMappaReligione::NotaRigheEscluse(int Righe)
{
    if (Righe <= 0)
        return QString();
    return QStringLiteral("Righe di religione escluse: %1 (voto non associato)").arg(Righe);
}

QString TDokMappaReligione::MappaVotoReligione(const QString &Breve, const QString &Lungo)
{
    const QString chiave = Chiave(Breve, Lungo);
    if (m_nonChiedere.contains(chiave)) {
        ++m_righeEscluse;
        return QString();
    }
    QString voto;
    // A cached entry with an empty vote counts as not found, so the question is asked again.
    for (const auto &coppia : std::as_const(m_cache))
        if (coppia.first == chiave) {
            voto = coppia.second;
            break;
        }
    if (voto.isEmpty()) {
        // The placeholder stays empty when the question is cancelled or answered empty; the loop
        // below writes the vote into every entry with this key.
        m_cache.append({chiave, QString()});
        const QVariant risposta =
            m_interazione.Ask(QString::fromLatin1(TDokDomande::kVotoReligione),
                              {{QStringLiteral("Chiave"), chiave},
                               {QStringLiteral("GiaAnnullato"), m_annullate.contains(chiave)},
                               {QStringLiteral("Verifica"), Verifica}});
        // A map answer carries an action, not a vote; an action other than the stop or the
        // do-not-ask one throws logic_error.
        if (risposta.typeId() == QMetaType::QVariantMap) {
            const QString azione = risposta.toMap().value(QStringLiteral("Azione")).toString();
            if (azione == QLatin1String(TDokDomande::kVotoReligioneInterrompi)) {
                // The same stop as every other: no file, no archive.
                TQxArresto::InterrompiLavoro();
                TQxArresto::Controlla();
            }
            if (azione == QLatin1String(TDokDomande::kVotoReligioneNonChiedere)) {
                m_nonChiedere.insert(chiave);
                ++m_righeEscluse;
                return QString();
            }
            throw std::logic_error("Risposta non prevista alla domanda del voto di religione");
        }
        if (!risposta.isValid()) {
            // Leaving one row out is not the end of the export: a notice, not an error.
            m_annullate.insert(chiave);
            ++m_righeEscluse;
            m_interazione.ShowInformation(QStringLiteral("Mappaggio interrotto"));
            return QString();
        }
        voto = risposta.toString();
        for (auto &coppia : m_cache)
            if (coppia.first == chiave)
                coppia.second = voto;
    }
    if (voto.isEmpty()) {
        ++m_righeEscluse;
        return QString();
    }
    const QString maiuscolo = voto.toUpper();
    // These two votes give an empty result but, unlike the exclusions above, do not raise the
    // excluded-row count.
    if (maiuscolo == QLatin1String("NON SI AVVALE") || maiuscolo == QLatin1String("NON CLASSIFICATO"))
        return QString();
    return voto;
}
