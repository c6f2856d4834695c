#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What changed between two exports of the same kind: each record file of the
// older archive is set beside the same file of the newer one, records are
// matched by what identifies them in that file (the pupil, the pupil and the
// situation, the pupil and the subject, the school or the site) and each one
// is new, withdrawn or changed, with the fields that differ.
// An archive that is missing, damaged, not made by Dok or of another kind
// throws with the Italian text for the operator: never a partial comparison.
class TDokConfronto
{
public:
    TDokConfronto() = delete;

    struct Campo
    {
        QString Nome; // the record field
        QString Prima;
        QString Dopo;
    };

    struct Cambio
    {
        QString File;   // the record file's type, "002TB_ALU_ALUNNI"
        QString Chiave; // what matched the two records
        QString Alunno; // "Cognome Nome" when the record belongs to a pupil
        QString Classe; // the pupil's class, when the archives tell it
        QString Tipo;   // "nuovo", "tolto" or "modificato"
        QList<Campo> Campi; // only for "modificato"
    };

    struct Conteggio
    {
        QString File;
        int Nuovi = 0;
        int Tolti = 0;
        int Modificati = 0;
    };

    struct Risultato
    {
        int Tipo = -1;               // the export kind of both archives
        QList<Conteggio> Conteggi;   // one per record file, in file order
        QList<Cambio> Cambi;         // file order, then the newer file's record order, withdrawn ones last
    };

    static inline const QString kNuovo = QStringLiteral("nuovo");
    static inline const QString kTolto = QStringLiteral("tolto");
    static inline const QString kModificato = QStringLiteral("modificato");

    // Prima is the archive sent before, Dopo the newer one.
    static Risultato Confronta(const QString &Prima, const QString &Dopo);
    // The same against the record files of a run that wrote none (a check):
    // their bytes by record file type (FileDelTipo), Nome naming them in messages.
    static Risultato Confronta(const QString &Prima, int Tipo, const QHash<QString, QByteArray> &Dopo,
                               const QString &Nome);
    // Reads the whole archive and throws as Confronta would when it is missing,
    // damaged, foreign or not of kind Tipo: for a run to refuse it before it starts.
    static void Controlla(const QString &Archivio, int Tipo);

    // The export kind of an archive (0, 1, 2 or 3), read from its content; throws
    // when it is missing, damaged or not one of Dok's.
    static int TipoArchivio(const QString &Archivio);

    // The record files of a kind, in archive order.
    static QStringList FileDelTipo(int Tipo);

    // The rows of the comparison table: file, pupil, class, change, field,
    // before, after; a changed record gives one row per field that differs.
    static QList<QStringList> Righe(const Risultato &R);
    static QStringList Intestazione();
    // The table as CSV for a spreadsheet: ";" between values, quoted where
    // needed, CR LF, UTF-8 with its mark so that accents survive.
    static QByteArray Csv(const QList<QStringList> &Righe);
    // One line per record file: FILE, NEW, REMOVED, CHANGED separated by tabs.
    static QStringList RigheConteggi(const Risultato &R);
    // {"with","files":[{"file","new","removed","changed"}],"changes":[{"file",
    // "key","pupil","class","change","fields":[{"field","before","after"}]}]}
    static QJsonObject Json(const Risultato &R, const QString &Con);
};
