#pragma once

#include <SoapValue.h>
#include <Table.h>

#include <QList>
#include <QString>

#include <initializer_list>

// How a property of a SIDI request or answer meets a column of the gateway's
// datasets, for the tables that map one onto the other.
struct TDokRIOCampo
{
    enum Tipo {
        Testo,     // as text
        Rifilato,  // as text without the blanks around it (requests only)
        Data,      // request: "yyyymmdd" or empty; answer: StrToDate
    };
    const char16_t *proprieta;
    const char *colonna;
    Tipo tipo = Testo;
};

// Rows of a gateway dataset filled from SIDI's structures: which property
// goes into which column, looked up once per list rather than once per value,
// since a registry answer carries tens of thousands of them.
class DokRighe
{
public:
    DokRighe(dataset::Table &tabella, const sidi::Type &tipo, std::initializer_list<TDokRIOCampo> voci);

    // The property of a structure without copying it; nil when it is not there.
    static const sidi::Value &Campo(const sidi::Value &struttura, QStringView proprieta);

    // The index of a column, for the values that do not come from the structure.
    int Colonna(const char *nome) const;
    // Writes the mapped properties of item into the open record.
    void Copia(const sidi::Value &item);

private:
    struct Indici
    {
        int colonna;
        int proprieta;
        bool data;
    };
    dataset::Table &m_tabella;
    QList<Indici> m_indici;
};
