/*
 * Holds the two outcome tables and the error table of the scrutini export, writes the outcome
 * records as files, and counts outcomes per year of course. SalvaFlussiScrutini uses Tipo to pick
 * the table to write and the names to use, and adds those names to the caller's list only when
 * every file of the call was written. PreparaEsiti reads a flow table once and counts distinct
 * pupils per outcome and year. When it finds any, it sorts the table by pupil. DescrizioneEsito
 * gives each row its text.
 */
#include "TdmDokDataSetsScrutini.h"

#include "TDokUtil.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <stdexcept>

// The error table is not a record file: cdsErr carries its own columns, the E
// of the two flow tables is what the writer reads.
TdmDokDataSetsScrutini::TdmDokDataSetsScrutini()
    : cdsScrutiniAnalitici(AggiungiTabella(QStringLiteral("cdsScrutiniAnalitici"), {
        {"CodMecc", 10},
        {"AnnoScolastico", kRecordInteger},
        {"Cod_FT_SIDI", kRecordInteger},
        {"Cod_ALU_SIDI", kRecordInteger},
        {"AnnoCorso", kRecordInteger},
        {"Cod_IND_SIDI", 4},
        {"Validita", kRecordInteger},
        {"Cod_ESITO_SIDI", kRecordInteger},
        {"Cod_MAT_SIDI", 4},
        {"Cod_MAT_LOC", 4},
        {"DescMateria", 120},
        {"Voto", 255},
        {"Assenze", kRecordInteger},
        {"Esito_Diff", kRecordInteger},
        {"Credito_3", 2}, // a credit has up to two digits, and a cut one is another credit
    }))
    , cdsScrutini_3_4(AggiungiTabella(QStringLiteral("cdsScrutini_3_4"), {
        {"CodMecc", 10},
        {"AnnoScolastico", kRecordInteger},
        {"Cod_ALU_SIDI", kRecordInteger},
        {"AnnoCorso", kRecordInteger},
        {"Validita", kRecordInteger},
        {"Cod_ESITO_SIDI", kRecordInteger},
        {"Esito_Diff", kRecordInteger},
    }))
    , cdsErr(AggiungiTabellaLibera(QStringLiteral("cdsErr"), {
        {"Order", kRecordInteger},
        {"iSitId", kRecordInteger},
        {"Alunno", 255},
        {"Errore", 255},
        {"E", kRecordInteger},
    }))
{
}

QString TdmDokDataSetsScrutini::AnnoFileScrutini(const QString &AnnoInizio)
{
    // The start year's text followed by next year minus 2000: "2030" gives "2030" plus "31", so
    // "203031". A text that is not an integer throws std::runtime_error.
    bool ok = false;
    const int anno = AnnoInizio.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("Anno scolastico non valido: %1").arg(AnnoInizio).toStdString());
    return AnnoInizio + QString::number(anno + 1 - 2000);
}

QString TdmDokDataSetsScrutini::NomeFileScrutini(const QString &CodMecc, const QString &AnnoFile)
{
    // CodMecc, AnnoFile and fixed pieces joined with no separator; AnnoFile is used exactly as
    // given.
    return CodMecc + AnnoFile + QStringLiteral("VA") + QStringLiteral("NORV") + QStringLiteral("20170604")
           + QStringLiteral(".TXT");
}

void TdmDokDataSetsScrutini::SalvaFlussiScrutini(QStringList &ElencoFile, const QString &Cartella,
                                                 const QString &CodMecc, const QString &CodPrenotazione,
                                                 const QString &IdScuola4, const QString &AnnoInizio,
                                                 const QString &CodiceFlusso, const QString &Produttore,
                                                 const QString &DataTracciato, const QString &Timbro, int Tipo)
{
    QStringList scritti;
    // A file of this call already written when a later one fails is deleted
    // here: none of the call's names reaches the list, so nobody else would.
    try {
        // Tipo 2 writes only the analytic table, to one file. Any other Tipo writes
        // cdsScrutini_3_4 twice, the same bytes under a "##" ".dat" name and under the
        // 001TB_ALU_ESI_FIN name.
        if (Tipo == 2) {
            const QString nome = Cartella + NomeFileScrutini(CodMecc, AnnoInizio);
            TDokUtil::SalvaDataSetSuFile(cdsScrutiniAnalitici, nome);
            scritti << nome;
        } else {
            const QString n = CodMecc + CodPrenotazione + IdScuola4 + AnnoInizio + CodiceFlusso + Produttore
                              + DataTracciato + Timbro;
            const QString dat = Cartella + QStringLiteral("##") + n + QStringLiteral(".dat");
            TDokUtil::SalvaDataSetSuFile(cdsScrutini_3_4, dat);
            scritti << dat;
            const QString txt = Cartella + n + QStringLiteral("001TB_ALU_ESI_FIN.TXT");
            TDokUtil::SalvaDataSetSuFile(cdsScrutini_3_4, txt);
            scritti << txt;
        }
    } catch (...) {
        for (const QString &f : std::as_const(scritti))
            QFile::remove(f);
        throw;
    }
    // Reached only when every write succeeded, so the caller's list never holds a name from a
    // failed call.
    ElencoFile << scritti;
}

QString TdmDokDataSetsScrutini::DescrizioneEsito(int Codice)
{
    // Any code not listed gives an empty text, and the row carrying it keeps an empty Esito.
    switch (Codice) {
    case 6: return QStringLiteral("DIPLOMATO/A");
    case 13: return QStringLiteral("NON DIPLOMATO/A");
    case 19: return QStringLiteral("NON QUALIFICATO/A");
    case 22: return QStringLiteral("AMMESSO/A");
    case 27: return QStringLiteral("NON AMMESSO/A");
    case 38: return QStringLiteral("QUALIFICATO/A");
    case 46: return QStringLiteral("SOSPENSIONE DEL GIUDIZIO");
    case 48: return QStringLiteral("AMMESSO/A Qualifica");
    case 49: return QStringLiteral("NON AMMESSO/A Qualifica");
    case 50: return QStringLiteral("AMMESSO/A Esame");
    case 51: return QStringLiteral("NON AMMESSO/A Esame");
    default: return QString();
    }
}

QVariantList TdmDokDataSetsScrutini::PreparaEsiti(dataset::Table &FlowDataSet)
{
    dataset::Table &t = FlowDataSet;
    // Cleared first so the counts cover every record, not only those a filter left visible.
    t.clearFilter();
    const int e = t.fieldIndex(QStringLiteral("E"));
    const int anno = t.fieldIndex(QStringLiteral("ANNOCORSO"));
    const int esito = t.fieldIndex(QStringLiteral("COD_ESITO_SIDI"));
    const int diff = t.fieldIndex(QStringLiteral("Esito_Diff"));
    const int alunno = t.fieldIndex(QStringLiteral("COD_ALU_SIDI"));
    // One pass: per year, the outcomes in order of appearance and their pupils.
    struct Anno
    {
        QList<int> Esiti;
        QHash<int, QSet<QString>> Alunni;
    };
    Anno anni[4];
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record r = t.recordAt(n);
        // Skips records not accepted (E null or not 0) and records without a year; years outside 1
        // to 4 are dropped next.
        if (r.isNull(e) || r.asInteger(e) != 0 || r.isNull(anno))
            continue;
        const int a = r.asInteger(anno);
        if (a < 1 || a > 4)
            continue;
        // Esito_Diff, when set, wins: a record with Cod_ESITO_SIDI 46 and Esito_Diff 22 counts
        // under 22.
        const int codice = r.isNull(diff) ? r.asInteger(esito) : r.asInteger(diff);
        Anno &voce = anni[a - 1];
        // Must be tested before the next line, whose operator[] creates the entry. A code is
        // appended to Esiti only the first time its year meets it, which keeps the order of first
        // appearance.
        if (!voce.Alunni.contains(codice))
            voce.Esiti.append(codice);
        // One set per code, so a pupil on several rows counts once. For year 3, rows A 22, A 22, B
        // 27 and C 22 give Esiti [22, 27] with Totale 2 and 1.
        voce.Alunni[codice].insert(r.asString(alunno));
    }
    QVariantList righe;
    for (int a = 1; a <= 4; ++a)
        for (int codice : std::as_const(anni[a - 1].Esiti))
            righe.append(QVariantMap{{QStringLiteral("AnnoCorso"), a},
                                     {QStringLiteral("Codice"), codice},
                                     {QStringLiteral("Esito"), DescrizioneEsito(codice)},
                                     {QStringLiteral("Totale"), int(anni[a - 1].Alunni.value(codice).size())}});
    // Sorted only when a row exists. With no accepted record in years 1 to 4, the table keeps its
    // order and the result is empty.
    if (!righe.isEmpty())
        t.sortBy({QStringLiteral("Cod_ALU_SIDI")});
    return righe;
}
