/*
 * Copies SIDI structures into dataset rows through a mapping resolved once. The constructor turns
 * each property name into its index in the SIDI type and each column name into its index in the
 * table. Copia then writes by index into whichever record is open.
 */
#include "DokRighe.h"

#include "TNefDati.h"
#include "TNefErrore.h"

DokRighe::DokRighe(dataset::Table &tabella, const sidi::Type &tipo, std::initializer_list<TDokRIOCampo> voci)
    : m_tabella(tabella)
{
    for (const TDokRIOCampo &v : voci) {
        const QStringView proprieta(v.proprieta);
        const int p = tipo.indexOf(proprieta);
        // A name that is in neither table is a slip of this code, not SIDI's.
        if (p < 0)
            throw TNefErrore(QStringLiteral("Proprietà %1 assente nel tipo %2").arg(proprieta.toString(), tipo.name()));
        m_indici.append({Colonna(v.colonna), p, v.tipo == TDokRIOCampo::Data});
    }
}

const sidi::Value &DokRighe::Campo(const sidi::Value &struttura, QStringView proprieta)
{
    // Static, so the reference returned for a missing property stays valid after the call.
    static const sidi::Value nulla;
    if (struttura.kind() != sidi::Value::Kind::Object)
        return nulla;
    const int i = struttura.type()->indexOf(proprieta);
    return struttura.hasAt(i) ? struttura.at(i) : nulla;
}

int DokRighe::Colonna(const char *nome) const
{
    const int c = m_tabella.fieldIndex(QLatin1String(nome));
    if (c < 0)
        throw TNefErrore(QStringLiteral("Campo '%1' non trovato").arg(QLatin1String(nome)));
    return c;
}

void DokRighe::Copia(const sidi::Value &item)
{
    const bool struttura = item.kind() == sidi::Value::Kind::Object;
    for (const Indici &i : m_indici) {
        // A missing property, or an item that is not a structure, writes the empty text, which a
        // date column turns into Null. Every mapped column of the open record is therefore
        // overwritten.
        const QString testo = struttura && item.hasAt(i.proprieta) ? item.at(i.proprieta).toString() : QString();
        m_tabella.setValue(i.colonna, i.data ? TNefDati::StrToDate(testo) : QVariant(testo));
    }
}
