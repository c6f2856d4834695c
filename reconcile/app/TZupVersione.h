#pragma once

#include <QString>

class TQxSQLConnection;

// Zup's own version and the database it needs.
namespace TZupVersione {
// "Versione: major.minor.release" of the program.
QString Testo();
// The connection's settings: database code "KA", at least version 5.36.0.
void Imposta(TQxSQLConnection &xqoMain);
}
