#pragma once

#include <SoapValue.h>
#include <Table.h>

#include <QDate>
#include <QString>

// The certified-pupil dataset DatiAlunni: 21 columns filled from the AlunnoSogei
// elements of SIDI's answer. COD_FIS takes the tax code the registry certified
// (codFisSog) and COD_FIS_SOG the one the school supplied (codiceFiscale): the
// reconciliation joins on the second and writes the first back.
namespace DokUDatiAlunni {

// The empty dataset with its columns in order.
dataset::Table Crea();

// Appends one row per element of the array, in order; a surname or first name
// longer than its column is cut. Throws std::runtime_error for a date that does
// not convert and for any other value longer than its column, naming the pupil,
// the field and the value.
void Riempi(dataset::Table &DatiAlunni, const sidi::Value &alunni);

// A date of the answer: "dd/mm/yyyy" (the regional form) or "yyyy-mm-dd" (the
// XML form), either optionally followed by a time; empty is null (an invalid
// QDate). Anything else throws std::runtime_error naming the value and the field.
QDate Data(const QString &text, const QString &field);

} // namespace DokUDatiAlunni
