#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class TQxInteraction;

// The translation of the school's religion grades into SIDI's for one scrutini
// run: the operator is asked once per grade (question TDokDomande::kVotoReligione)
// and the answer is remembered until the run ends.
class TDokMappaReligione
{
public:
    explicit TDokMappaReligione(TQxInteraction &Interazione) : m_interazione(Interazione) {}

    // A check run: the question says so, for its stop button.
    bool Verifica = false;

    // The SIDI grade to export for the school grade, or "" when the row must be
    // left out: the operator cancelled ("Mappaggio interrotto" is shown, and the
    // grade is asked again next time), chose not to be asked again for the grade
    // in this run, left the answer empty (asked again), or answered "Non si
    // avvale" / "Non classificato". The operator's "Interrompi esportazione"
    // throws TQxInterruzione, the stop of the whole run.
    QString MappaVotoReligione(const QString &Breve, const QString &Lungo);

    // Religion rows left out because their grade got no SIDI grade (cancel, empty
    // answer, not asked again); "Non si avvale" is an answer, not counted.
    int RigheEscluse() const { return m_righeEscluse; }
    // The end message's line for them; empty when none.
    static QString NotaRigheEscluse(int Righe);

    // The SIDI grades the operator chooses from, in the dialog's order.
    static const QStringList &VotiSidi();

    // The key of a grade: upper case, trimmed short grade, " - ", trimmed long grade.
    static QString Chiave(const QString &Breve, const QString &Lungo);

    // Every (key, grade) pair, one appended per question asked.
    const QList<QPair<QString, QString>> &Cache() const { return m_cache; }

private:
    TQxInteraction &m_interazione;
    QList<QPair<QString, QString>> m_cache;
    QSet<QString> m_annullate;  // grades cancelled at least once
    QSet<QString> m_nonChiedere; // grades the operator chose not to be asked again
    int m_righeEscluse = 0;
};
