/*
 * Turns a database error into an Italian sentence for the operator, followed by the driver's
 * detail. The engine's text is matched case-insensitively against groups of phrases in table
 * order. The first group with any phrase present chooses the sentence; no match gives the generic
 * sentence. Errors from the engine's own shutdown are recognised before any of this and get a
 * fixed short text with no detail. The two-argument Testo puts the caller's context in front.
 */
#include "TQxErroreSql.h"

#include <QSqlError>

#include <initializer_list>

namespace TQxErroreSql {

namespace {

struct Caso
{
    // Within a group the order does not matter: any single phrase found is enough.
    std::initializer_list<const char *> parole; // any of them in the engine's text
    const char *frase;
};

// The first case whose words the engine's text holds gives the sentence. The
// engine's words are stable across its versions; its numeric codes are shared by
// unrelated faults (-902 is a lost server and a full disk alike).
const Caso kCasi[] = {
    {{"reading data from the connection", "writing data to the connection", "Unable to complete network request",
      "connection lost", "connection rejected by remote interface"},
     "Il collegamento al database si è interrotto (server fermo o rete assente). Controllare che il server del "
     "database sia acceso e raggiungibile, poi ripetere l'operazione."},
    {{"Table unknown", "Column unknown", "Procedure unknown", "Function unknown"},
     "Nel database della scuola manca una tabella o una colonna che il programma usa: aggiornare il database alla "
     "versione richiesta dal programma o rivolgersi all'assistenza."},
    {{"lock conflict", "deadlock", "update conflicts with concurrent update", "concurrent transaction"},
     "I dati sono bloccati da un altro utente o programma che li sta modificando: ripetere l'operazione quando "
     "l'altro ha finito."},
    {{"no permission for"},
     "L'utente del database non ha i permessi per questa operazione: rivolgersi all'amministratore del database."},
    {{"read-only database", "read-only transaction", "read only database"},
     "Il database è in sola lettura: controllare i permessi del file del database e della sua cartella, poi "
     "ripetere l'operazione."},
    {{"violation of PRIMARY or UNIQUE KEY", "attempt to store duplicate value"},
     "Nel database c'è già una riga con la stessa chiave: i dati non sono stati scritti; controllare i dati "
     "duplicati e ripetere l'operazione."},
    {{"violation of FOREIGN KEY"},
     "I dati si riferiscono a righe che nel database mancano, o altre righe li usano: i dati non sono stati "
     "scritti; controllare i dati collegati e ripetere l'operazione."},
    {{"Cannot transliterate", "Malformed string"},
     "Un testo contiene caratteri che il database non può memorizzare: correggere il testo e ripetere "
     "l'operazione."},
    {{"string right truncation", "numeric value is out of range", "numeric overflow", "arithmetic exception"},
     "Un valore è troppo lungo o troppo grande per la sua colonna del database: i dati non sono stati scritti; "
     "correggere il valore e ripetere l'operazione."},
    {{"validation error for column", "CHECK constraint"},
     "Un valore manca o non è tra quelli che il database ammette: i dati non sono stati scritti; controllare i "
     "dati e ripetere l'operazione."},
    {{"conversion error from string"},
     "Un valore non è nel formato che il database attende (un numero o una data non validi): correggere il valore "
     "e ripetere l'operazione."},
    {{"I/O error", "disk full", "No space left", "database file appears corrupt", "not a valid database",
      "Unable to allocate memory", "Insufficient memory"},
     "Il database non si può leggere o scrivere (disco pieno, permessi o file danneggiato): controllare il disco e "
     "il file del database, poi ripetere l'operazione."},
};

// Also serves Testo as the marker for "no group matched yet", compared by pointer.
const char *kGenerica = "Un'operazione sul database della scuola non è riuscita: ripetere l'operazione e, se "
                        "l'errore resta, rivolgersi all'assistenza riportando il dettaglio.";

} // namespace

bool InterrottaDalMotore(const QSqlError &Errore)
{
    // Matched on the engine's text alone, case-insensitively; any one of the three phrases counts.
    const QString testo = Errore.databaseText();
    return testo.contains(QLatin1String("shutdown"), Qt::CaseInsensitive)
        || testo.contains(QLatin1String("no active connection"), Qt::CaseInsensitive)
        || testo.contains(QLatin1String("Killed by database administrator"), Qt::CaseInsensitive);
}

QString Testo(const QSqlError &Errore)
{
    // Checked before the empty-text case, so a shutdown error always gets its fixed sentence and
    // never the detail.
    if (InterrottaDalMotore(Errore))
        return QStringLiteral("Connessione al database interrotta.");
    // Errore.text() joins the engine's and the driver's texts and is what the detail shows. The
    // matching below uses databaseText only.
    const QString dettaglio = Errore.text().trimmed();
    // No text at all gives an empty result, so the two-argument form leaves the caller's context
    // alone.
    if (dettaglio.isEmpty())
        return QString();
    const QString motore = Errore.databaseText();
    const char *frase = kGenerica;
    // Groups are tried in table order, so an earlier group wins. Example: "lock conflict on no
    // wait transaction" matches nothing in the first two groups, then "lock conflict" in the
    // third, giving the sentence about data locked by another user.
    for (const Caso &c : kCasi) {
        for (const char *parola : c.parole)
            if (motore.contains(QLatin1String(parola), Qt::CaseInsensitive)) {
                frase = c.frase;
                break;
            }
        // The inner loop only changes frase on a match, so comparing it with kGenerica tells
        // whether this group matched and stops the search at the first one that did.
        if (frase != kGenerica)
            break;
    }
    // CR LF separates the sentence from the detail; the batch console's Message turns it into a
    // plain newline.
    return QString::fromUtf8(frase) + QStringLiteral("\r\nDettaglio: ") + dettaglio;
}

QString Testo(const QString &Contesto, const QSqlError &Errore)
{
    const QString testo = Testo(Errore);
    // Example: the context "Impossibile avviare la transazione" with an error of no text gives
    // "Impossibile avviare la transazione."; with a matched error it gives the context, ". ", then
    // the sentence and the detail.
    return testo.isEmpty() ? Contesto + QLatin1Char('.') : Contesto + QStringLiteral(". ") + testo;
}

} // namespace TQxErroreSql
