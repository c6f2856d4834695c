#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What Dok has sent: every archive (and scrutini file) an export writes is
// copied into "Storico/" under the main directory, with a line in the index
// "Storico/storico.txt" telling what it was. Only the newest copies of each
// site, kind and school year are kept ([Storico] Conserva in Dok's settings,
// 10 when unset); the lines of the removed copies stay.
class TDokStorico
{
public:
    TDokStorico() = delete;

    struct Voce
    {
        QDateTime Quando;
        int Tipo = -1;
        QString CodMecc;
        QString Sede;
        QString AnnoScolastico;
        QString Sessione;       // kinds 2 and 3
        QString CodPrenotazione;
        QString Archivio;       // the name of the archive sent
        QString Sha256;         // of the archive, hex
        QString Conteggi;       // per record file: "FILE=built/accepted/rejected", ";" between files
        QString Utente;         // the operating-system user
        QString Versione;       // the program's version
        QString Copia;          // the copy's path; empty once rotated out (or never made)
    };

    static constexpr int kConservaPredefinito = 10;

    // The history folder, "Storico/" under the main directory, with a final separator.
    static QString Cartella();
    // [Storico] Conserva from Dok's settings; kConservaPredefinito when unset or
    // not a whole number from 1 up.
    static int Conserva();

    // Copies Archivio into the history, adds its line (the hash, the user and
    // the version are filled here) and removes the copies of the same site,
    // kind and year beyond the newest Conserva. Returns the copy's path.
    // Throws with the Italian text when the copy or the index cannot be written.
    static QString Registra(const QString &Archivio, Voce V, int Conserva);

    // The lines of the index for a site, newest first; Tipo -1 and an empty Anno
    // take every kind and year.
    static QList<Voce> Elenco(const QString &CodMecc, int Tipo = -1, const QString &AnnoScolastico = QString());
    // The newest copy still kept of the site, kind and year; empty when none.
    static QString Ultimo(const QString &CodMecc, int Tipo, const QString &AnnoScolastico);

    // The index lines as stored, oldest first (for tests and the batch listing).
    static QList<Voce> Tutte();
};
