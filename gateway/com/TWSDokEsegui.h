#pragma once

#include <SoapValue.h>
#include <Table.h>

#include <QString>

#include <functional>

class TNefLog;

// What an operation's client gets from the dispatcher.
struct TWSDokContesto
{
    QString Utente;
    QString Password;
    int Oper = 0;
    TNefLog *LogPrincipale = nullptr;
    TNefLog *LogDownload = nullptr;
};

// One management operation: its wire code, its name, the routine that
// creates its SIDI client, runs it on the input and output datasets and
// returns SIDI's answer (an object with esito, listaErrori, listaMessaggi),
// and how a record SIDI stored is named when the operation fails afterwards:
// a word for what it is and the output columns that tell it (every column
// after the two of the header when none are given).
struct TWSDokOperazione
{
    int Codice;
    const char *Costante;
    std::function<sidi::Value(const TWSDokContesto &, dataset::Table &cdsInput, dataset::Table &cdsOutput)> Esegui;
    QStringList Chiavi = {};
    const char *Oggetto = nullptr;
};

// The dispatcher of one Esegui call: finds the operation by its code, runs its
// client, and turns SIDI's answer into the outcome and the message rows.
class TWSDokEsegui
{
public:
    TWSDokEsegui(int Oper, TNefLog *logPrincipale, TNefLog *logDownload);

    void setUtente(const QString &v) { FUtente = v; }
    void setPassword(const QString &v) { FPAssword = v; }
    void setOper(int v) { FOper = v; }

    // Throws TNefErrore for an unknown code.
    int Esegui(dataset::Table &cdsInput, dataset::Table &cdsOutput, dataset::Table &cdsMessaggi);

    // Every code from 1 to 13, in code order.
    static const QList<TWSDokOperazione> &Operazioni();
    static const TWSDokOperazione *Operazione(int Oper);

    // Rows of Tipo 1 for the answer's errors, then Tipo 2 for its messages.
    static void AggiungiMessaggi(const sidi::Value &risposta, dataset::Table &cdsMessaggi);
    // After a failed operation: one row of Tipo 2 per output row already
    // appended (each is a record SIDI stored before the error), naming it by
    // the operation's key columns.
    static void RiportaRegistrati(const TWSDokOperazione &op, dataset::Table &cdsOutput,
                                  dataset::Table &cdsMessaggi);

private:
    QString FUtente;
    QString FPAssword;
    int FOper;
    TNefLog *m_logPrincipale;
    TNefLog *m_logDownload;
};
