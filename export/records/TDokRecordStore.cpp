/*
 * Holds the record tables in a deque, with m_nomi beside it: entry i of m_nomi names table i.
 * Tables are only appended, so positions and references stay valid, and lookups by name go through
 * that list.
 */
#include "TDokRecordStore.h"

#include <stdexcept>

QList<dataset::Table *> TDokRecordStore::Tabelle()
{
    QList<dataset::Table *> tabelle;
    for (auto &t : m_tabelle)
        tabelle.append(&t);
    return tabelle;
}

dataset::Table &TDokRecordStore::Tabella(const QString &nome)
{
    const qsizetype i = m_nomi.indexOf(nome);
    // indexOf returns the first match, so a second table added under the same name can be reached
    // only through Tabelle().
    if (i < 0)
        throw std::runtime_error(QStringLiteral("Tabella sconosciuta: %1").arg(nome).toStdString());
    return m_tabelle[size_t(i)];
}

void TDokRecordStore::SvuotaStore()
{
    for (auto &t : m_tabelle) {
        // The filter goes too, so a table refilled later shows all its new rows.
        t.clearFilter();
        t.clear();
    }
}

dataset::Table &TDokRecordStore::AggiungiTabellaLibera(const QString &nome, std::initializer_list<Colonna> colonne)
{
    dataset::Table &t = m_tabelle.emplace_back();
    for (const Colonna &c : colonne) {
        // A width of kRecordInteger (0) makes an Integer column; any other width makes a String of
        // that size.
        if (c.Larghezza == kRecordInteger)
            t.addField(QString::fromLatin1(c.Nome), dataset::FieldType::Integer);
        else
            t.addField(QString::fromLatin1(c.Nome), dataset::FieldType::String, c.Larghezza);
    }
    m_nomi.append(nome);
    return t;
}

dataset::Table &TDokRecordStore::AggiungiTabella(const QString &nome, std::initializer_list<Colonna> colonne)
{
    dataset::Table &t = AggiungiTabellaLibera(nome, colonne);
    // These two columns come after the record's own, so record columns keep their positions.
    t.addField(QStringLiteral("E"), dataset::FieldType::Integer);
    t.addField(QStringLiteral("CampoScartato"), dataset::FieldType::String, 250);
    return t;
}
