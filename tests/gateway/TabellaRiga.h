#pragma once

#include <Table.h>

#include <QList>
#include <QString>
#include <utility>

// An input dataset of text columns with one row, positioned on it.
inline dataset::Table tabellaRiga(const QList<std::pair<QString, QString>> &colonne)
{
    dataset::Table t;
    QVariantList valori;
    for (const auto &[nome, valore] : colonne) {
        t.addField(nome, dataset::FieldType::String, 100);
        valori << valore;
    }
    t.append(valori);
    t.first();
    return t;
}
