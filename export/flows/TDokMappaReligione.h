#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TQxInteraction;

// The translation of the school's religion grades into SIDI's for one scrutini
// run: the operator is asked once per grade (question TDokDomande::kVotoReligione)
// and the answer is remembered until the run ends.
class TDokMappaReligione
{
public:
    explicit TDokMappaReligione(TQxInteraction &Interazione) : m_interazione(Interazione) {}

    // The SIDI grade to export for the school grade, or "" when the row must be
    // left out: the operator cancelled ("Mappaggio interrotto" is shown, and the
    // grade is asked again next time), left the answer empty (asked again), or
    // answered "Non si avvale" / "Non classificato".
    QString MappaVotoReligione(const QString &Breve, const QString &Lungo);

    // The key of a grade: upper case, trimmed short grade, " - ", trimmed long grade.
    static QString Chiave(const QString &Breve, const QString &Lungo);

    // Every (key, grade) pair, one appended per question asked.
    const QList<QPair<QString, QString>> &Cache() const { return m_cache; }

private:
    TQxInteraction &m_interazione;
    QList<QPair<QString, QString>> m_cache;
};
