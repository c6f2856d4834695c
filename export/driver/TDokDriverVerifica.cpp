// The check-only run of the export driver ("&Verifica"): what the export would
// reject, and what SIDI would only say after the upload.
#include "TDokDriver.h"

#include "TDokConfronto.h"
#include "TDokDomande.h"
#include "TDokStorico.h"
#include "TDokUtil.h"
#include "TQxInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <stdexcept>

namespace {

// Pairs a record table with the name the check reports it under; Tabella points into the driver's
// own stores and is not owned here.
struct FileVerifica
{
    dataset::Table *Tabella;
    QString File;
};

// Records of each file and the rejected ones.
TDokRiepilogoFile conta(dataset::Table &t, const QString &File)
{
    // Starts from the table's record count and tallies each record, 1-based, as rejected when its
    // E field is non-null and above zero, else as accepted, so the two tallies always add up to
    // the count. Example: E values null, 0 and 2 give 3 records, 2 accepted, 1 rejected.
    TDokRiepilogoFile r{File, t.recordCount(), 0, 0};
    const int e = t.fieldIndex(QStringLiteral("E"));
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record rec = t.recordAt(n);
        if (!rec.isNull(e) && rec.asInteger(e) > 0)
            ++r.Scartati;
        else
            ++r.Accettati;
    }
    return r;
}

// "- CODICE ALUNNO SIDI: ..." without the indentation of the log.
QString senzaRientro(QString Messaggio)
{
    // Trims first, then drops one leading "- ". Example: "   - CODICE ALUNNO SIDI: x" becomes
    // "CODICE ALUNNO SIDI: x".
    Messaggio = Messaggio.trimmed();
    if (Messaggio.startsWith(QLatin1String("- ")))
        Messaggio.remove(0, 2);
    return Messaggio;
}

// The files of the run's kind, named by the end of their names.
QList<FileVerifica> fileDellaCorsa(TDokDriver &D, const QString &CodMecc)
{
    // Kinds 0 and 1 take every record file of the start-of-year or pre-primary list, named by its
    // type; kind 2 takes its single table; any other kind takes the esiti finali table.
    // FileDellaCorsa pairs this order by position with TDokConfronto::FileDelTipo, so the two must
    // list files in the same order.
    const int Tipo = D.Contesto.TipoExport;
    QList<FileVerifica> file;
    if (Tipo == 0 || Tipo == 1)
        for (const TdmDokDataSetsAnagrafe::Flusso &f : Tipo == 0 ? D.Anagrafe.FlussiAvvio() : D.Anagrafe.FlussiInfanzia())
            file.append({f.Tabella, QString::fromLatin1(f.Tipo)});
    else if (Tipo == 2)
        // The one file of the scrutini has no time stamp: its whole name.
        file = {{&D.Scrutini.cdsScrutiniAnalitici,
                 TdmDokDataSetsScrutini::NomeFileScrutini(
                     CodMecc, TdmDokDataSetsScrutini::AnnoFileScrutini(D.Contesto.AnnoInizio()))}};
    else
        file = {{&D.Scrutini.cdsScrutini_3_4, QStringLiteral("001TB_ALU_ESI_FIN")}};
    return file;
}

} // namespace

QString TDokDriver::CodiceVerifica(const QString &CodMecc)
{
    // No code is asked of SIDI: without a stored one the records carry none,
    // which no check reads.
    const QString codice = Prenota.CodiceMemorizzato(CodMecc, Contesto.AnnoScolastico);
    // Only a code of exactly 5 characters is kept; any other stored value, an empty one included,
    // gives an empty code.
    return codice.size() == 5 ? codice : QString();
}

QList<TDokRiepilogoFile> TDokDriver::RiepilogoFile(const QString &CodMecc)
{
    QList<TDokRiepilogoFile> r;
    // One entry per file, in the order fileDellaCorsa gives them.
    for (const FileVerifica &f : fileDellaCorsa(*this, CodMecc))
        r.append(conta(*f.Tabella, f.File));
    return r;
}

QHash<QString, QByteArray> TDokDriver::FileDellaCorsa()
{
    QHash<QString, QByteArray> dati;
    const QStringList tipi = TDokConfronto::FileDelTipo(Contesto.TipoExport);
    // Uses the site of the last check, kept in Verifica, not a parameter, so it must follow a
    // check of the same kind.
    const QList<FileVerifica> file = fileDellaCorsa(*this, Verifica.Sede);
    // Pairs names and tables by position and stops at the shorter list, so extra entries on either
    // side are dropped silently.
    for (qsizetype i = 0; i < file.size() && i < tipi.size(); ++i)
        dati.insert(tipi[i], TDokUtil::TestoDataSet(*file[i].Tabella));
    return dati;
}

QHash<QString, QByteArray> TDokDriver::FileScritti() const
{
    QHash<QString, QByteArray> dati;
    for (const QString &tipo : TDokConfronto::FileDelTipo(Contesto.TipoExport))
        for (const QString &percorso : Anagrafe.ElencoFile)
            if (QFileInfo(percorso).fileName().endsWith(tipo + QStringLiteral(".TXT"), Qt::CaseInsensitive)) {
                QFile f(percorso);
                // An unreadable file ends the run with an exception naming the path and the
                // reason.
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error(QStringLiteral("Impossibile leggere il file %1: %2")
                                                 .arg(QDir::toNativeSeparators(percorso), f.errorString())
                                                 .toStdString());
                dati.insert(tipo, f.readAll());
                break;
            }
    return dati;
}

QVariantMap TDokDriver::ConfrontoConUltimoInvio(const QString &CodMecc,
                                                const std::function<QHash<QString, QByteArray>()> &Dopo,
                                                const QString &NomeDopo)
{
    const int Tipo = Contesto.TipoExport;
    TDokStorico::Voce ultimo; // the newest send whose copy is kept
    // The history list is taken newest first, and the first entry that kept a copy wins; with
    // OffriConfronto false nothing is searched and the result is empty.
    if (OffriConfronto)
        for (const TDokStorico::Voce &voce : TDokStorico::Elenco(CodMecc, Tipo, Contesto.AnnoScolastico))
            if (!voce.Copia.isEmpty()) {
                ultimo = voce;
                break;
            }
    if (ultimo.Copia.isEmpty())
        return QVariantMap();
    try {
        // Dopo is called only here, so the files of the run are built only when there is a send to
        // compare with.
        const TDokConfronto::Risultato r = TDokConfronto::Confronta(ultimo.Copia, Tipo, Dopo(), NomeDopo);
        QVariantList righe;
        for (const QStringList &riga : TDokConfronto::Righe(r))
            righe.append(riga);
        QStringList conteggi;
        for (const TDokConfronto::Conteggio &c : r.Conteggi)
            conteggi << QStringLiteral("%1: %2 nuovi, %3 tolti, %4 modificati")
                            .arg(c.File)
                            .arg(c.Nuovi)
                            .arg(c.Tolti)
                            .arg(c.Modificati);
        return {{QStringLiteral("Titolo"), QStringLiteral("Ultimo invio (%1) → %2").arg(ultimo.Archivio, NomeDopo)},
                {QStringLiteral("Righe"), righe},
                {QStringLiteral("Conteggi"), conteggi}};
    } catch (const std::exception &e) {
        // A failed comparison is not thrown: the window gets its text under "Errore" and the check
        // still ends normally.
        return {{QStringLiteral("Errore"), QString::fromUtf8(e.what())}};
    }
}

QString TDokDriver::ConcludiVerifica(const QString &CodMecc, const QString &CodPrenotazione)
{
    const int Tipo = Contesto.TipoExport;
    TDokVerifica &v = Verifica; // its kind and site set when the run began
    v.Record = RiepilogoFile(CodMecc);
    const QList<FileVerifica> file = fileDellaCorsa(*this, CodMecc);
    const QList<TDokAlunnoVerifica> alunni = TDokVerifica::AlunniSede(Contesto, CodMecc);
    QHash<QString, int> perIdSidi; // the pupil id of the records
    QHash<int, int> perSituazione;
    for (int i = 0; i < alunni.size(); ++i) {
        // Keys each pupil by the SIDI id built from its pupil id and the booking code, the value
        // the start-of-year records carry in IDAlunno; kinds 2 and 3 look pupils up by situation
        // id instead.
        perIdSidi.insert(TDokUtil::IdSidi(QString::number(alunni.at(i).IdAlunno), CodPrenotazione), i);
        perSituazione.insert(alunni.at(i).IdSituazione, i);
    }

    if (Tipo == 0 || Tipo == 1) {
        for (const FileVerifica &f : std::as_const(file)) {
            dataset::Table &t = *f.Tabella;
            const int e = t.fieldIndex(QStringLiteral("E"));
            const int campo = t.fieldIndex(QStringLiteral("CampoScartato"));
            const int idAlunno = t.fieldIndex(QStringLiteral("IDAlunno"));
            const int sezione = t.fieldIndex(QStringLiteral("DenominazioneSezione"));
            for (int n = 1; n <= t.recordCount(); ++n) {
                const dataset::Record r = t.recordAt(n);
                // Only records with a positive E are rejected; null or zero means accepted.
                if (r.isNull(e) || r.asInteger(e) <= 0)
                    continue;
                TDokScartoVerifica s;
                s.File = f.File;
                // A file without an IDAlunno field, or a record whose id matches no pupil, leaves
                // pupil and class empty.
                if (idAlunno >= 0) {
                    const int i = perIdSidi.value(r.asString(idAlunno), -1);
                    if (i >= 0) {
                        s.Alunno = alunni.at(i).Alunno;
                        s.Classe = alunni.at(i).Classe;
                    }
                }
                // Only the pre-primary sections table falls back to the section name as the class.
                if (s.Classe.isEmpty() && sezione >= 0 && f.Tabella == &Anagrafe.cdsSezInf)
                    s.Classe = r.asString(sezione);
                // E equal to 1 reports a missing required field; any other positive value reports
                // wrong dependencies, followed by the field named in CampoScartato.
                s.Messaggi << (r.asInteger(e) == 1 ? QStringLiteral("Campo obbligatorio mancante: ")
                                                   : QStringLiteral("Relazioni dipendenza errate: "))
                                  + r.asString(campo);
                v.Scartati.append(s);
            }
        }
    } else {
        // One entry per pupil, its messages in the order the log lists them.
        dataset::Table &err = Scrutini.cdsErr;
        // Sorting puts each pupil's messages in the order the log lists them before they are
        // grouped.
        err.sortBy({QStringLiteral("Order"), QStringLiteral("Errore")});
        const int sit = err.fieldIndex(QStringLiteral("iSitId"));
        const int errore = err.fieldIndex(QStringLiteral("Errore"));
        QHash<int, int> voce;
        for (int n = 1; n <= err.recordCount(); ++n) {
            const dataset::Record r = err.recordAt(n);
            const int id = r.asInteger(sit);
            // The first error of a situation creates its entry and stores the entry's index in
            // voce; later errors of the same situation append their messages to it.
            if (!voce.contains(id)) {
                TDokScartoVerifica s;
                // Kinds 2 and 3 have exactly one file, so every entry gets its name.
                s.File = file.first().File;
                const int i = perSituazione.value(id, -1);
                if (i >= 0) {
                    s.Alunno = alunni.at(i).Alunno;
                    s.Classe = alunni.at(i).Classe;
                }
                voce.insert(id, int(v.Scartati.size()));
                v.Scartati.append(s);
            }
            v.Scartati[voce.value(id)].Messaggi << senzaRientro(r.asString(errore));
        }
    }

    // The validation log as the export shows it, only when something was rejected.
    const bool senzaErrori = Tipo >= 2 ? TDokUtil::SenzaErrori(Scrutini) : TDokUtil::SenzaErrori(Anagrafe);
    if (!senzaErrori)
        v.ListaLog = LogScarti();

    // No age to expect at a pre-primary site.
    const QString ordine = CodMecc.mid(2, 2).toUpper();
    const bool infanzia = Tipo == 1 || ordine == QLatin1String("AA") || ordine == QLatin1String("1A");
    v.Avvisi = TDokVerifica::CalcolaAvvisi(alunni, Contesto.AnnoInizio().toInt(),
                                           infanzia ? QString() : TDokUtil::CodiceTipoScuola(Contesto.TipoScuolaScelto));
    // Set only here, after the summary, the rejected records and the warnings are all built.
    v.Conclusa = true;

    Contesto.ImpostaStato(QStringLiteral("VERIFICA CONCLUSA"));
    QVariantMap dettagli{{QStringLiteral("Righe"), v.ListaLog},
                         {QStringLiteral("Riepilogo"), v.RigheRiepilogo()},
                         {QStringLiteral("Avvisi"), v.RigheAvvisi()}};
    const QVariantMap confronto =
        ConfrontoConUltimoInvio(CodMecc, [this] { return FileDellaCorsa(); }, QStringLiteral("questa verifica"));
    if (!confronto.isEmpty())
        dettagli.insert(QStringLiteral("Confronto"), confronto);
    // The answer is ignored; a check writes no archive, so the result is always empty.
    Contesto.Interazione.Ask(QString::fromLatin1(TDokDomande::kVerifica), dettagli);
    return QString();
}
