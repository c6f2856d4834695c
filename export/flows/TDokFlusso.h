#pragma once

#include "TDokValore.h"
#include "Table.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlQuery;
class QSqlRecord;
class TDokContesto;

// The row-by-row steps every record builder shares: open its query, read each
// row into the values of one record, reject a record with a message.
namespace TDokFlusso {

// Column values are read the one way TDokValore gives.
using TDokValore::InteroOZero;
using TDokValore::Testo;
using TDokValore::Vuoto;

// A database date as DataIso writes it; dates come from the driver as QDate,
// so their ISO text needs no parsing back.
QString DataIso(const QVariant &v);

// The source query of a flow, prepared through the run's PreparaQuery, bound
// and open; database errors throw.
void Apri(TDokContesto &Ctx, QSqlQuery &Query, const QString &Sql, const QList<QPair<QString, QVariant>> &Valori);

// A code or number longer than its column stops the run: cut, it would name
// something else. Di, when given, says whose value it is.
void ControllaLarghezza(const dataset::Table &Tabella, int Colonna, const QString &Valore,
                        const QString &Di = QString());

// A fetch that stopped on an error must not pass for the end of the rows.
void ControllaLettura(const TDokContesto &Ctx, const QSqlQuery &Query);

// Where each column of Tabella (but E and CampoScartato) is in the query's
// rows, found once by name; Alias gives the query's name where it differs.
// A column the query lacks stays -1 and is null.
std::vector<int> Posizioni(const QSqlRecord &Riga, const dataset::Table &Tabella,
                           const QHash<QString, QString> &Alias = {});

// The row's values in the table's column order, E = 0 and CampoScartato
// empty, written over the list of the previous row so that no row allocates it.
void ValoriRiga(const QSqlQuery &Query, const std::vector<int> &Pos, QVariantList &Valori);

// A failed row check on the record just appended: E = 1 and the message, in
// place of the reason so far or after it with ", ".
class Scarto
{
public:
    explicit Scarto(dataset::Table &Tabella);
    void operator()(const QString &Messaggio, bool Accoda);

private:
    dataset::Table &m_t;
    int m_e;
    int m_campo;
};

// The pupil records of both start-of-year exports, from their open query: one
// record per row, Date read as dates, the pupil id after the booking code, the
// address without "|", the school id checked against Scuola; then the row
// checks (birth place, residence, first citizenship, postal code, in this
// order: the first replaces the reason, the others append to it) and the
// mandatory columns.
void RecordAlunni(TDokContesto &Ctx, QSqlQuery &Query, dataset::Table &Tabella, dataset::Table &Scuola,
                  const QString &CodPrenotazione, const QStringList &Date);

// The SIDI school id of a site id. Every row of a flow carries the same site,
// so the text is made once and kept.
class IdScuola
{
public:
    explicit IdScuola(const QString &CodPrenotazione) : m_prenotazione(CodPrenotazione) {}
    const QString &operator()(const QVariant &v);

private:
    QString m_prenotazione;
    QString m_testo;
    int m_id = -1;
    bool m_fatto = false;
};

} // namespace TDokFlusso
