/*
 * Compares two exports of the same kind record by record. leggi opens a ZIP or the bare scrutini
 * file, recognises the kind from the record files present and loads their bytes. righe splits each
 * file into lines of '|'-separated values and checks them against the layout from tracciati;
 * indicizza keys each record by its key columns. confronta pairs the newer records with the older
 * ones by key, and yields new, removed and changed entries with before and after values per field,
 * plus counts per file. Righe, Csv, RigheConteggi and Json render a Risultato as table rows,
 * semicolon CSV, tab-separated lines and JSON.
 */
#include "TDokConfronto.h"

#include "TZip.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsScrutini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStringDecoder>

#include <stdexcept>

namespace {

// Every failure here reaches the caller as std::runtime_error carrying the operator's message.
[[noreturn]] void fallisci(const QString &Testo)
{
    throw std::runtime_error(Testo.toStdString());
}

// How a record file is read: its columns (those of the record table that
// wrote it), the fields that identify a record, the pupil it belongs to and
// the fields that tell the pupil's class.
struct Tracciato
{
    QString File;
    QStringList Colonne;
    QStringList Chiave;
    QString Alunno;        // empty when the records are not a pupil's
    bool ConNome = false;  // the file holds the pupils' names (Cognome, Nome)
    QStringList Classe;    // empty when the file does not tell the class
};

// The table's fields in order, minus "E" and "CampoScartato". A file line must carry exactly these
// values in this order, as righe checks.
QStringList colonneDi(TDokRecordStore &Store, const QString &Tabella)
{
    const dataset::Table &t = Store.Tabella(Tabella);
    QStringList nomi;
    for (int c = 0; c < t.fieldCount(); ++c) {
        const QString n = t.field(c).name;
        if (n != QLatin1String("E") && n != QLatin1String("CampoScartato"))
            nomi << n;
    }
    return nomi;
}

// Kinds 2 and 3 have one file each; kind 0 has three; the last list, with six files, is returned
// for kind 1 and for any kind not handled above it.
QList<Tracciato> tracciati(int Tipo)
{
    // The layouts come from the record stores that write the files, so the two
    // never drift apart.
    if (Tipo == 2 || Tipo == 3) {
        // The stores are built only to read their tables' layouts.
        TdmDokDataSetsScrutini s;
        if (Tipo == 2)
            return {{QStringLiteral("VANORV20170604"), colonneDi(s, QStringLiteral("cdsScrutiniAnalitici")),
                     {QStringLiteral("Cod_ALU_SIDI"), QStringLiteral("Cod_MAT_SIDI"), QStringLiteral("Cod_MAT_LOC")},
                     QStringLiteral("Cod_ALU_SIDI"), false, {QStringLiteral("AnnoCorso")}}};
        return {{QStringLiteral("001TB_ALU_ESI_FIN"), colonneDi(s, QStringLiteral("cdsScrutini_3_4")),
                 {QStringLiteral("Cod_ALU_SIDI")}, QStringLiteral("Cod_ALU_SIDI"), false,
                 {QStringLiteral("AnnoCorso")}}};
    }
    TdmDokDataSetsAnagrafe a;
    const QString id = QStringLiteral("IDAlunno");
    // A pupil has one situation per school year and progressive number: a
    // class moved is the same situation changed, not one withdrawn and one new.
    const QStringList situazione{id, QStringLiteral("AnnoScolastico"), QStringLiteral("SitProg")};
    if (Tipo == 0)
        return {{QStringLiteral("001TB_USR_USER"), colonneDi(a, QStringLiteral("cdsScuola")),
                 {QStringLiteral("IDScuola")}, QString(), false, {}},
                {QStringLiteral("002TB_ALU_ALUNNI"), colonneDi(a, QStringLiteral("cdsAlunni")), {id}, id, true, {}},
                {QStringLiteral("003TB_ALU_SIT"), colonneDi(a, QStringLiteral("cdsCurriculum")), situazione, id, false,
                 {QStringLiteral("AnnoCorso"), QStringLiteral("Sezione")}}};
    return {{QStringLiteral("001TB_USR_AS"), colonneDi(a, QStringLiteral("cdsAnnoScolastico")),
             {QStringLiteral("AnnoScolastico"), QStringLiteral("OrdineScuola")}, QString(), false, {}},
            {QStringLiteral("004TB_USR_USER"), colonneDi(a, QStringLiteral("cdsScuInf")),
             {QStringLiteral("IdScuola")}, QString(), false, {}},
            {QStringLiteral("005TB_USR_SEDI"), colonneDi(a, QStringLiteral("cdsSediInf")),
             {QStringLiteral("IDSede")}, QString(), false, {}},
            {QStringLiteral("006TB_ALU_SEZ_ANAG"), colonneDi(a, QStringLiteral("cdsSezInf")),
             {QStringLiteral("IDSede"), QStringLiteral("DenominazioneSezione")}, QString(), false, {}},
            {QStringLiteral("007TB_ALU_ALUNNI"), colonneDi(a, QStringLiteral("cdsAluInf")), {id}, id, true, {}},
            {QStringLiteral("008TB_ALU_SIT"), colonneDi(a, QStringLiteral("cdsCurrInf")), situazione, id, false,
             {QStringLiteral("DenominazioneSezione")}}};
}

QString nativo(const QString &Percorso)
{
    return QDir::toNativeSeparators(Percorso);
}

QString danneggiato(const QString &Archivio, const QString &Dettaglio)
{
    return QStringLiteral("L'archivio %1 è danneggiato e non può essere confrontato: %2")
        .arg(nativo(Archivio), Dettaglio);
}

QString estraneo(const QString &Archivio)
{
    return QStringLiteral("Il file %1 non è un archivio esportato da Dok e non può essere confrontato.")
        .arg(nativo(Archivio));
}

// An archive read into memory: the bytes of each record file by its type.
struct Archivio
{
    int Tipo = -1;
    QHash<QString, QByteArray> File;
};

// A ZIP file begins with the bytes "PK". peek leaves the read position at the start, so a later
// readAll still gets the whole file.
bool eZip(const QByteArray &Inizio)
{
    return Inizio.startsWith("PK");
}

// The entry of a ZIP that holds a record file of the given type; the names
// carry the site, the booking code and the time before the type.
QString voceDelTipo(const QStringList &Voci, const QString &File)
{
    // A case-insensitive suffix match: an entry ending in "003TB_ALU_SIT.txt" is that type's file.
    // Entries starting with "##" never match, and the first match wins.
    const QString fine = File + QStringLiteral(".TXT");
    for (const QString &v : Voci)
        if (!v.startsWith(QLatin1String("##")) && v.endsWith(fine, Qt::CaseInsensitive))
            return v;
    return QString();
}

// With ConDati false only the kind is found, and no record file is read.
Archivio leggi(const QString &Percorso, bool ConDati)
{
    const QFileInfo info(Percorso);
    if (Percorso.isEmpty() || !info.exists())
        fallisci(QStringLiteral("L'archivio %1 non esiste.").arg(nativo(Percorso)));
    if (!info.isFile())
        fallisci(estraneo(Percorso));
    QFile f(Percorso);
    if (!f.open(QIODevice::ReadOnly))
        fallisci(QStringLiteral("Impossibile leggere l'archivio %1: %2").arg(nativo(Percorso), f.errorString()));
    Archivio a;
    if (!eZip(f.peek(4))) {
        // The scrutini file is sent as it is, not in a ZIP.
        if (!info.fileName().contains(QLatin1String("VANORV20170604"), Qt::CaseInsensitive))
            fallisci(estraneo(Percorso));
        a.Tipo = 2;
        if (ConDati) {
            a.File.insert(QStringLiteral("VANORV20170604"), f.readAll());
            if (f.error() != QFile::NoError)
                fallisci(danneggiato(Percorso, f.errorString()));
        }
        return a;
    }
    f.close();
    QStringList voci;
    try {
        voci = TZip::Entries(Percorso);
    } catch (const std::exception &e) {
        fallisci(danneggiato(Percorso, QString::fromUtf8(e.what())));
    }
    // The first of kinds 1, 0 and 3 whose every file has an entry gives the archive's kind. A ZIP
    // matching none is rejected as foreign, and a ZIP is never taken as kind 2.
    for (int tipo : {1, 0, 3}) {
        bool tutti = true;
        for (const Tracciato &t : tracciati(tipo))
            tutti = tutti && !voceDelTipo(voci, t.File).isEmpty();
        if (tutti) {
            a.Tipo = tipo;
            break;
        }
    }
    if (a.Tipo < 0)
        fallisci(estraneo(Percorso));
    if (ConDati) {
        for (const Tracciato &t : tracciati(a.Tipo)) {
            try {
                a.File.insert(t.File, TZip::Read(Percorso, voceDelTipo(voci, t.File)));
            } catch (const std::exception &e) {
                fallisci(danneggiato(Percorso, QString::fromUtf8(e.what())));
            }
        }
    }
    return a;
}

// Falls back to Latin-1 when Qt offers no windows-1252 decoder.
QString daWindows1252(const QByteArray &Dati)
{
    QStringDecoder d("windows-1252");
    if (!d.isValid())
        return QString::fromLatin1(Dati);
    return d.decode(Dati);
}

// The records of one file, each a list of values in column order, in file order.
QList<QStringList> righe(const QString &Archivio, const Tracciato &T, const QByteArray &Dati)
{
    const QString testo = daWindows1252(Dati);
    QList<QStringList> out;
    // Lines are split on CR LF only. Missing data, such as a type absent from the hash, decodes to
    // one empty part and yields no records.
    const QStringList linee = testo.split(QStringLiteral("\r\n"));
    for (qsizetype n = 0; n < linee.size(); ++n) {
        const QString &l = linee[n];
        // A final CR LF leaves one empty last part, which is skipped. An empty line anywhere else
        // fails the field count.
        if (l.isEmpty() && n == linee.size() - 1)
            break; // the last line ends like every other
        // For three columns, "a|b|c|" splits into "a", "b", "c" and "", four parts with the last
        // empty.
        QStringList v = l.split(QLatin1Char('|'));
        // Every value is followed by "|": one more part than columns, the last empty.
        if (v.size() != T.Colonne.size() + 1 || !v.constLast().isEmpty())
            fallisci(danneggiato(Archivio, QStringLiteral("la riga %1 del file %2 non ha %3 campi.")
                                               .arg(n + 1)
                                               .arg(T.File)
                                               .arg(T.Colonne.size())));
        v.removeLast();
        out.append(std::move(v));
    }
    return out;
}

struct File
{
    QList<QStringList> Righe;
    QStringList Chiavi; // the key of each record, in file order
    QHash<QString, qsizetype> PerChiave;
};

// Each trimmed value is followed by the separator, so keys ("AB","C") and ("A","BC") differ.
// Values differing only in outer blanks share a key.
QString chiaveDi(const QStringList &Riga, const QList<int> &Colonne)
{
    QString k;
    for (int c : Colonne) {
        k += Riga[c].trimmed();
        k += QChar(0x1F); // a separator no value holds
    }
    return k;
}

// Duplicate keys get a suffix after the last separator: the first keeps k, the second becomes k +
// "2", the third k + "3". The n-th duplicate of one file therefore pairs with the n-th of the
// other.
File indicizza(QList<QStringList> Righe, const QList<int> &Colonne)
{
    File f;
    f.Righe = std::move(Righe);
    f.PerChiave.reserve(f.Righe.size());
    for (qsizetype i = 0; i < f.Righe.size(); ++i) {
        QString k = chiaveDi(f.Righe[i], Colonne);
        // Two records with the same key (never written so, but a file may be
        // edited by hand) are told apart by their order.
        for (int copia = 2; f.PerChiave.contains(k); ++copia)
            k = chiaveDi(f.Righe[i], Colonne) + QString::number(copia);
        f.PerChiave.insert(k, i);
        f.Chiavi.append(k);
    }
    return f;
}

// Nomi runs parallel to Colonne, giving for example "IDAlunno=123, AnnoScolastico=...".
QString testoChiave(const QStringList &Riga, const QList<int> &Colonne, const QStringList &Nomi)
{
    QStringList parti;
    for (qsizetype i = 0; i < Colonne.size(); ++i)
        parti << Nomi[i] + QLatin1Char('=') + Riga[Colonne[i]].trimmed();
    return parti.join(QStringLiteral(", "));
}

// An unknown name is a layout naming a column its table lacks, and throws logic_error rather than
// an operator message.
int colonna(const Tracciato &T, const QString &Nome)
{
    const qsizetype i = T.Colonne.indexOf(Nome);
    if (i < 0)
        throw std::logic_error(("colonna sconosciuta: " + Nome).toStdString());
    return int(i);
}

// Empty values are left out, so AnnoCorso "2" with Sezione "B" gives "2 B", and an empty section
// gives "2".
QString classeDi(const QStringList &Riga, const QList<int> &Colonne)
{
    QStringList parti;
    for (int c : Colonne)
        if (!Riga[c].trimmed().isEmpty())
            parti << Riga[c].trimmed();
    return parti.join(QLatin1Char(' '));
}

} // namespace

// Any kind outside 0 to 3 gives an empty list.
QStringList TDokConfronto::FileDelTipo(int Tipo)
{
    QStringList nomi;
    if (Tipo < 0 || Tipo > 3)
        return nomi;
    for (const Tracciato &t : tracciati(Tipo))
        nomi << t.File;
    return nomi;
}

QStringList TDokConfronto::Intestazione()
{
    return {QStringLiteral("File"),  QStringLiteral("Alunno"), QStringLiteral("Classe"), QStringLiteral("Variazione"),
            QStringLiteral("Campo"), QStringLiteral("Prima"),  QStringLiteral("Dopo")};
}

// One row per changed field. A new or removed record has no fields and gives one row with the last
// three columns empty.
QList<QStringList> TDokConfronto::Righe(const Risultato &R)
{
    QList<QStringList> righe;
    for (const Cambio &c : R.Cambi) {
        // A record with no pupil is named by its key.
        const QString chi = c.Alunno.isEmpty() ? c.Chiave : c.Alunno;
        if (c.Campi.isEmpty())
            righe.append({c.File, chi, c.Classe, c.Tipo, QString(), QString(), QString()});
        for (const Campo &f : c.Campi)
            righe.append({c.File, chi, c.Classe, c.Tipo, f.Nome, f.Prima, f.Dopo});
    }
    return righe;
}

// Semicolon-separated, with CR LF line ends. A value holding ';', '"', CR or LF is quoted and its
// quotes doubled, so a;b becomes "a;b".
QByteArray TDokConfronto::Csv(const QList<QStringList> &Righe)
{
    const auto campo = [](QString v) {
        // A leading = + - @ would be a formula to a spreadsheet: a quote keeps it text.
        if (!v.isEmpty() && QStringLiteral("=+-@").contains(v.front()))
            v.prepend(QLatin1Char('\''));
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n'))
            || v.contains(QLatin1Char('\r')))
            v = QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return v;
    };
    QString testo;
    QList<QStringList> tutte{Intestazione()};
    tutte += Righe;
    for (const QStringList &r : std::as_const(tutte)) {
        QStringList valori;
        for (const QString &v : r)
            valori << campo(v);
        testo += valori.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark leads the text, so spreadsheets read the file as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + testo.toUtf8();
}

QStringList TDokConfronto::RigheConteggi(const Risultato &R)
{
    QStringList righe;
    for (const Conteggio &c : R.Conteggi)
        righe << QStringLiteral("%1\t%2\t%3\t%4").arg(c.File).arg(c.Nuovi).arg(c.Tolti).arg(c.Modificati);
    return righe;
}

QJsonObject TDokConfronto::Json(const Risultato &R, const QString &Con)
{
    QJsonArray file;
    for (const Conteggio &c : R.Conteggi)
        file.append(QJsonObject{{QStringLiteral("file"), c.File},
                                {QStringLiteral("new"), c.Nuovi},
                                {QStringLiteral("removed"), c.Tolti},
                                {QStringLiteral("changed"), c.Modificati}});
    QJsonArray cambi;
    for (const Cambio &c : R.Cambi) {
        QJsonArray campi;
        for (const Campo &f : c.Campi)
            campi.append(QJsonObject{{QStringLiteral("field"), f.Nome},
                                     {QStringLiteral("before"), f.Prima},
                                     {QStringLiteral("after"), f.Dopo}});
        cambi.append(QJsonObject{{QStringLiteral("file"), c.File},
                                 {QStringLiteral("key"), c.Chiave},
                                 {QStringLiteral("pupil"), c.Alunno},
                                 {QStringLiteral("class"), c.Classe},
                                 {QStringLiteral("change"), c.Tipo},
                                 {QStringLiteral("fields"), campi}});
    }
    // Con is written with the platform's separators under "with".
    return {{QStringLiteral("with"), QDir::toNativeSeparators(Con)},
            {QStringLiteral("files"), file},
            {QStringLiteral("changes"), cambi}};
}

// Reads only enough to know the kind; an unreadable or foreign file throws as in a full read.
int TDokConfronto::TipoArchivio(const QString &Archivio)
{
    return leggi(Archivio, false).Tipo;
}

namespace {

QString altroTipo(const QString &Prima, const QString &Dopo)
{
    return QStringLiteral("Gli archivi %1 e %2 non sono dello stesso tipo di esportazione e non possono "
                          "essere confrontati.")
        .arg(nativo(Prima), nativo(Dopo));
}

TDokConfronto::Risultato confronta(const QString &Prima, const Archivio &vecchio, const QString &Dopo,
                                   const Archivio &nuovo);

} // namespace

TDokConfronto::Risultato TDokConfronto::Confronta(const QString &Prima, const QString &Dopo)
{
    // Both archives are read whole before their kinds are compared, so a damaged second archive
    // fails even when the kinds differ.
    const Archivio vecchio = leggi(Prima, true);
    const Archivio nuovo = leggi(Dopo, true);
    if (vecchio.Tipo != nuovo.Tipo)
        fallisci(altroTipo(Prima, Dopo));
    return confronta(Prima, vecchio, Dopo, nuovo);
}

TDokConfronto::Risultato TDokConfronto::Confronta(const QString &Prima, int Tipo,
                                                  const QHash<QString, QByteArray> &Dopo, const QString &Nome)
{
    // Dopo maps each file type to the new export's bytes, and Nome names it in messages. A type
    // missing from Dopo reads as an empty file, so all its old records come out as removed.
    const Archivio vecchio = leggi(Prima, true);
    if (vecchio.Tipo != Tipo)
        fallisci(QStringLiteral("L'archivio %1 non è dello stesso tipo di esportazione (%2) e non può essere "
                                "confrontato.")
                     .arg(nativo(Prima))
                     .arg(Tipo));
    Archivio nuovo;
    nuovo.Tipo = Tipo;
    nuovo.File = Dopo;
    return confronta(Prima, vecchio, Nome, nuovo);
}

// Reads and splits every file of the kind only to raise damage as an error; the records are
// discarded.
void TDokConfronto::Controlla(const QString &Archivio, int Tipo)
{
    const auto a = leggi(Archivio, true);
    if (a.Tipo != Tipo)
        fallisci(QStringLiteral("L'archivio %1 non è dello stesso tipo di esportazione (%2) e non può essere "
                                "confrontato.")
                     .arg(nativo(Archivio))
                     .arg(Tipo));
    for (const Tracciato &t : tracciati(Tipo))
        righe(Archivio, t, a.File.value(t.File));
}

namespace {

TDokConfronto::Risultato confronta(const QString &Prima, const Archivio &vecchio, const QString &Dopo,
                                   const Archivio &nuovo)
{
    using Risultato = TDokConfronto::Risultato;
    using Cambio = TDokConfronto::Cambio;
    using Conteggio = TDokConfronto::Conteggio;
    const QString &kNuovo = TDokConfronto::kNuovo;
    const QString &kTolto = TDokConfronto::kTolto;
    const QString &kModificato = TDokConfronto::kModificato;
    // The layouts come from the newer kind, which both public entry points have already made equal
    // to the older one.
    const QList<Tracciato> elenco = tracciati(nuovo.Tipo);

    // Everything is read and checked before anything is compared: a damaged
    // file later in the archive leaves no half result behind.
    QList<File> vecchi, nuovi;
    for (const Tracciato &t : elenco) {
        QList<int> chiave;
        for (const QString &c : t.Chiave)
            chiave << colonna(t, c);
        vecchi.append(indicizza(righe(Prima, t, vecchio.File.value(t.File)), chiave));
        nuovi.append(indicizza(righe(Dopo, t, nuovo.File.value(t.File)), chiave));
    }

    // Names and classes of the pupils, from either archive, the newer first.
    QHash<QString, QString> nomi, classi;
    // The newer file is scanned first, and a pupil's name or class is inserted only when absent,
    // so newer values win. Pupils found only in the older archive still get a name.
    for (qsizetype i = 0; i < elenco.size(); ++i) {
        const Tracciato &t = elenco[i];
        // Files of no pupil, or with neither names nor class columns, add nothing to the maps.
        if (t.Alunno.isEmpty() || (!t.ConNome && t.Classe.isEmpty()))
            continue;
        const int id = colonna(t, t.Alunno);
        QList<int> cl;
        for (const QString &c : t.Classe)
            cl << colonna(t, c);
        const int cognome = t.ConNome ? colonna(t, QStringLiteral("Cognome")) : -1;
        const int nome = t.ConNome ? colonna(t, QStringLiteral("Nome")) : -1;
        for (const File *f : {&nuovi[i], &vecchi[i]}) {
            for (const QStringList &r : f->Righe) {
                const QString k = r[id].trimmed();
                if (t.ConNome && !nomi.contains(k))
                    nomi.insert(k, (r[cognome].trimmed() + QLatin1Char(' ') + r[nome].trimmed()).trimmed());
                if (!cl.isEmpty() && !classi.contains(k))
                    classi.insert(k, classeDi(r, cl));
            }
        }
    }

    Risultato ris;
    ris.Tipo = nuovo.Tipo;
    for (qsizetype i = 0; i < elenco.size(); ++i) {
        const Tracciato &t = elenco[i];
        const File &v = vecchi[i];
        const File &n = nuovi[i];
        QList<int> chiave, cl;
        for (const QString &c : t.Chiave)
            chiave << colonna(t, c);
        for (const QString &c : t.Classe)
            cl << colonna(t, c);
        const int id = t.Alunno.isEmpty() ? -1 : colonna(t, t.Alunno);
        Conteggio conta;
        conta.File = t.File;

        auto cambio = [&](const QStringList &Riga, const QString &Tipo) {
            Cambio c;
            c.File = t.File;
            c.Tipo = Tipo;
            c.Chiave = testoChiave(Riga, chiave, t.Chiave);
            if (id >= 0) {
                const QString k = Riga[id].trimmed();
                c.Alunno = nomi.value(k);
                // A pupil with no known name is shown as "codice " followed by its identifier.
                if (c.Alunno.isEmpty())
                    c.Alunno = QStringLiteral("codice %1").arg(k);
                // The record's own class columns win when the file has them. Otherwise, as in the
                // names file, the class comes from the map filled above.
                c.Classe = cl.isEmpty() ? classi.value(k) : classeDi(Riga, cl);
            }
            return c;
        };

        // The newer file's order, so the list reads like the file sent now.
        QSet<qsizetype> abbinati;
        abbinati.reserve(v.Righe.size());
        for (qsizetype r = 0; r < n.Righe.size(); ++r) {
            const QStringList &riga = n.Righe[r];
            const auto trovato = v.PerChiave.constFind(n.Chiavi[r]);
            if (trovato == v.PerChiave.cend()) {
                ris.Cambi.append(cambio(riga, kNuovo));
                ++conta.Nuovi;
                continue;
            }
            abbinati.insert(trovato.value());
            const QStringList &prima = v.Righe[trovato.value()];
            // Values are compared untrimmed, while keys are trimmed, so a record whose only
            // difference is blanks counts as changed.
            if (prima == riga)
                continue;
            Cambio c = cambio(riga, kModificato);
            // righe has already checked that both records have as many values as the layout has
            // columns, so the same index is valid in both.
            for (qsizetype col = 0; col < riga.size(); ++col)
                if (prima[col] != riga[col])
                    c.Campi.append({t.Colonne[col], prima[col], riga[col]});
            ris.Cambi.append(std::move(c));
            ++conta.Modificati;
        }
        // Removed records follow all new and changed ones of the same file, in the older file's
        // order.
        for (qsizetype r = 0; r < v.Righe.size(); ++r) {
            if (abbinati.contains(r))
                continue;
            ris.Cambi.append(cambio(v.Righe[r], kTolto));
            ++conta.Tolti;
        }
        ris.Conteggi.append(conta);
    }
    return ris;
}

} // namespace
