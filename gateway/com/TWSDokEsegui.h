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

// One management operation: its wire code, its name, and the routine that
// creates its SIDI client, runs it on the input and output datasets and
// returns SIDI's answer (an object with esito, listaErrori, listaMessaggi).
struct TWSDokOperazione
{
    int Codice;
    const char *Costante;
    std::function<sidi::Value(const TWSDokContesto &, dataset::Table &cdsInput, dataset::Table &cdsOutput)> Esegui;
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

    // Throws TNefErrore for an unknown code or one this version does not run.
    int Esegui(dataset::Table &cdsInput, dataset::Table &cdsOutput, dataset::Table &cdsMessaggi);

    // Every code from 1 to 13, in code order.
    static const QList<TWSDokOperazione> &Operazioni();
    static const TWSDokOperazione *Operazione(int Oper);

    // Rows of Tipo 1 for the answer's errors, then Tipo 2 for its messages.
    static void AggiungiMessaggi(const sidi::Value &risposta, dataset::Table &cdsMessaggi);
    // After a failed operation: one row of Tipo 2 per output row already
    // appended (each is a record SIDI stored before the error), naming it by
    // the key columns of the operation's layout.
    static void RiportaRegistrati(int Oper, dataset::Table &cdsOutput, dataset::Table &cdsMessaggi);
    static QStringList ColonneChiave(int Oper);

private:
    QString FUtente;
    QString FPAssword;
    int FOper;
    TNefLog *m_logPrincipale;
    TNefLog *m_logDownload;
};
