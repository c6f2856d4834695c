#pragma once

#include <QString>

class QSqlError;

// The operator's text of a statement the school database refused. The engine
// speaks English and names tables and error codes: the operator reads first,
// in Italian, what failed and what to do, and the engine's text follows as
// "Dettaglio: ..." for whoever gives support.
namespace TQxErroreSql {

// An Italian sentence (what failed: what to do), then "\r\nDettaglio: " and the
// driver's text. A connection that the engine's own shutdown cut is
// "Connessione al database interrotta." alone; an error with no text at all
// gives an empty text, for the caller to say what it was doing.
QString Testo(const QSqlError &Errore);

// The same for a text a caller already has in hand: Contesto (what the program
// was doing, e.g. "Impossibile avviare la transazione") goes first.
QString Testo(const QString &Contesto, const QSqlError &Errore);

// True when the engine shut the connection down (its own shutdown, a database
// shut down by its administrator, a statement on the connection it cut).
bool InterrottaDalMotore(const QSqlError &Errore);

} // namespace TQxErroreSql
