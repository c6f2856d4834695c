// The infanzia export end to end on a small fixture database: the six builders
// fill the record tables, the writer writes the files, and both are compared
// with what the records must be.

#include "TDokContesto.h"
#include "TDokFlussiInfanzia.h"
#include "TDokLogScarti.h"
#include "TDokUtil.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"
#include "../BasiDiProva.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using dataset::Table;

namespace {

// The infanzia school code; it opens kPrefisso and is passed again to the writer in
// fileDiInfanzia.
const QString kCodMecc = QStringLiteral("XXAA00000X");
const QString kPrenotazione = QStringLiteral("ABCDE");
const QString kAnno = QStringLiteral("2016/2017");
const int kIdSede = 5;
// The names of the files of an infanzia export of XXAA00000X, booking code
// ABCDE, school id 1005, year 2016, on 30 September 2016 at 12:30.
const QString kPrefisso = QStringLiteral("XXAA00000XABCDE1005201600FINORV20160401201609301230");
// The six record types in write order; fileDiInfanzia builds the expected names from them and
// statoEsportazione the expected status sequence, so both rely on this order.
const char *const kTipi[] = {"001TB_USR_AS", "004TB_USR_USER", "005TB_USR_SEDI", "006TB_ALU_SEZ_ANAG",
                             "007TB_ALU_ALUNNI", "008TB_ALU_SIT"};

// The records of t whose Chiave is Valore.
QList<dataset::Record> recordDi(const Table &t, const QString &Chiave, const QString &Valore)
{
    // Unlike esitoDi in the avvio tests, every match is collected, so callers can require exactly
    // one record for a key.
    QList<dataset::Record> trovati;
    const int c = t.fieldIndex(Chiave);
    // Records are numbered from 1, so the loop runs up to recordCount inclusive.
    for (int n = 1; n <= t.recordCount(); ++n)
        if (t.recordAt(n).asString(c) == Valore)
            trovati.append(t.recordAt(n));
    return trovati;
}

// One infanzia run with its own stores.
struct Esecuzione
{
    TQxScriptedInteraction Interazione;
    TdmDokDataSetsAnagrafe Anagrafe;
    TdmDokDataSetsRilevazioni Rilevazioni;
    TDokContesto Ctx;
    QStringList Stati;

    // Explicit, so a database never converts into a run by itself; the school type is fixed to
    // MATERNA and the export kind to 1.
    explicit Esecuzione(const QSqlDatabase &db) : Ctx(db, Interazione, Anagrafe, Rilevazioni)
    {
        Ctx.TipoExport = 1;
        Ctx.AnnoScolastico = kAnno;
        Ctx.TipoScuolaScelto = QStringLiteral("MATERNA");
        // Same format as the avvio runs: the status alone for a negative N, otherwise the status,
        // a space and N; the lambda captures this, so the run must stay where it was built.
        Ctx.MostraStato = [this](const QString &Stato, int N) {
            Stati.append(N >= 0 ? Stato + QLatin1Char(' ') + QString::number(N) : Stato);
        };
    }
    // Builds the record tables only; SalvaFlussiInfanzia writes the files in a separate call.
    void Esegui() { TDokFlussiInfanzia::EseguiInfanzia(Ctx, kIdSede, kCodMecc, kAnno, kPrenotazione); }
};

} // namespace

class TestFlussiInfanzia : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built from m_dir's path, and declared after m_dir so that it is built after it.
    BasiDiProva m_basi{m_dir.path()};

    // Every changed database here starts from the infanzia fixture, with Altro as the SQL that
    // changes it.
    QSqlDatabase database(const QString &Altro) { return m_basi.Nuova(QStringLiteral("infanzia"), Altro); }
    QSqlDatabase infanzia() { return m_basi.Condivisa(QStringLiteral("infanzia")); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fileDiInfanzia();
    void scarti_data();
    void scarti();
    void campi_data();
    void campi();
    void logDegliScarti();
    void logDelleSedi();
    void statoEsportazione();
    void erroriCheFermano_data();
    void erroriCheFermano();
};

// Builds and writes at a fixed moment, then checks the names in write order, that the expected
// folder holds exactly those seven files, and each file's size and lines.
void TestFlussiInfanzia::fileDiInfanzia()
{
    Esecuzione e(infanzia());
    e.Esegui();
    QTemporaryDir cartella;
    QString timbro;
    // The date 20160401 and the final 1 differ from the avvio call; the date lands in the names
    // just before the stamp 201609301230, giving kPrefisso.
    e.Anagrafe.SalvaFlussiInfanzia(timbro, cartella.path() + QLatin1Char('/'), kCodMecc, kPrenotazione,
                                   TDokUtil::FormattaIdScuola(kIdSede), e.Ctx.AnnoInizio(), QStringLiteral("00FI"),
                                   QStringLiteral("NORV"), QStringLiteral("20160401"), 1,
                                   QDateTime(QDate(2016, 9, 30), QTime(12, 30)));
    QCOMPARE(timbro, QStringLiteral("201609301230"));

    // The .DAT name comes first, then one .TXT per record type in kTipi order.
    QStringList attesi{QStringLiteral("##") + kPrefisso + QStringLiteral(".DAT")};
    for (const char *tipo : kTipi)
        attesi.append(kPrefisso + QLatin1String(tipo) + QStringLiteral(".TXT"));
    QStringList scritti;
    for (const QString &f : std::as_const(e.Anagrafe.ElencoFile))
        scritti.append(QFileInfo(f).fileName());
    QCOMPARE(scritti, attesi);

    const QDir attesa(cartellaCasi() + QStringLiteral("infanzia/expected"));
    QStringList ordinati = attesi;
    ordinati.sort();
    // entryList sorts by name, so the expected list is sorted before the comparison.
    QCOMPARE(attesa.entryList(QDir::Files, QDir::Name), ordinati);
    for (const QString &nome : std::as_const(attesi)) {
        const QByteArray fatto = leggi(cartella.filePath(nome));
        const QByteArray voluto = leggi(attesa.filePath(nome));
        QCOMPARE(fatto.size(), voluto.size());
        QCOMPARE(righe(fatto), righe(voluto));
    }
}

// Rows name a store, the key column and its value, the expected E and the expected reason.
void TestFlussiInfanzia::scarti_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<int>("e");
    QTest::addColumn<QString>("campoScartato");

    const QString sezioni = QStringLiteral("cdsSezInf"), alunni = QStringLiteral("cdsAluInf"),
                  curriculum = QStringLiteral("cdsCurrInf");
    const QString nome = QStringLiteral("DenominazioneSezione"), id = QStringLiteral("IDAlunno");

    // Sections: each failed check replaces the reason of the one before.
    QTest::newRow("valid section") << sezioni << nome << "SEZIONE ROSSA" << 0 << "";
    // Names are compared as stored, so the accented letter must come back unchanged.
    QTest::newRow("valid section of the second site") << sezioni << nome << "SEZIONE PERÙ" << 0 << "";
    // The stored name is the first 25 characters, trailing blank included, so the key here ends
    // with a space.
    QTest::newRow("26 characters, kept as 25")
        << sezioni << nome << "SEZIONE DELLE MARGHERITE " << 1 << "La sezione non può essere più lunga di 25 caratteri";
    // SEZIONE VERDE fails more than one check, and only the reason of the last one survives.
    QTest::newRow("financed without primavera, 4 days: the last check wins")
        << sezioni << nome << "SEZIONE VERDE" << 1
        << "Il Nr. di giorni settimanali associati alla classe deve essere 5 o 6";
    QTest::newRow("no school time") << sezioni << nome << "D" << 1 << "Non è associato il \"Tempo Scuola\" alla classe";

    // Pupils: the first check replaces, the others append with ", ", missing
    // mandatory values after them with ",".
    QTest::newRow("valid pupil") << alunni << id << "ABCDE1" << 0 << "";
    QTest::newRow("living abroad needs no postal code") << alunni << id << "ABCDE2" << 0 << "";
    QTest::newRow("born abroad, second citizenship of an ended state") << alunni << id << "ABCDE6" << 0 << "";
    // ABCDE3 lives in Italy, so the missing postal code rejects it, unlike ABCDE2 abroad.
    QTest::newRow("living in Italy without postal code")
        << alunni << id << "ABCDE3" << 1 << "Cap indirizzo di residenza mancante";
    // Two failed checks and the postal code joined with ", ", then the missing Indirizzo after a
    // bare comma.
    QTest::newRow("no birth place, no residence")
        << alunni << id << "ABCDE4" << 1
        << "Codice castastale comune di nascita, Codice castastale comune di residenza, "
           "Cap indirizzo di residenza mancante,Indirizzo";
    QTest::newRow("first citizenship of an ended state")
        << alunni << id << "ABCDE5" << 1 << "Prima cittadinanza non valida";
    QTest::newRow("municipality unknown to SIDI")
        << alunni << id << "ABCDE10" << 1 << "Codice castastale comune di residenza";

    // Situations.
    QTest::newRow("valid situation") << curriculum << id << "ABCDE1" << 0 << "";
    QTest::newRow("withdrawn") << curriculum << id << "ABCDE8" << 0 << "";
    QTest::newRow("transferred") << curriculum << id << "ABCDE11" << 0 << "";
    QTest::newRow("withdrawal date of an attending pupil")
        << curriculum << id << "ABCDE7" << 1
        << "E' inserita una data di ritiro o trasferimento ma lo stato di frequenza nel curriculum non è "
           "Ritiro/Trasferito/Non frequenta";
    QTest::newRow("100 situations") << curriculum << id << "ABCDE9" << 1 << "SitProg";
    // The pupils rejected in cdsAluInf reject their situation with E 2 and the pupil's id after
    // the fixed reference text.
    for (const char *alunno : {"ABCDE3", "ABCDE4", "ABCDE5", "ABCDE10"})
        QTest::addRow("pupil %s rejected", alunno)
            << curriculum << id << alunno << 2 << QStringLiteral(" IDAlunno -  valore: ") + QLatin1String(alunno);
}

// Every row builds a fresh run on the shared fixture and checks the store sizes before reading one
// record.
void TestFlussiInfanzia::scarti()
{
    QFETCH(QString, tabella);
    QFETCH(QString, chiave);
    QFETCH(QString, valore);
    QFETCH(int, e);
    QFETCH(QString, campoScartato);

    Esecuzione es(infanzia());
    es.Esegui();
    // Five sections and eleven pupils and situations, rejected ones included, since a rejection
    // marks a record and keeps it.
    QCOMPARE(es.Anagrafe.cdsSezInf.recordCount(), 5);
    QCOMPARE(es.Anagrafe.cdsAluInf.recordCount(), 11);
    QCOMPARE(es.Anagrafe.cdsCurrInf.recordCount(), 11);
    const QList<dataset::Record> r = recordDi(es.Anagrafe.Tabella(tabella), chiave, valore);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first().asInteger(QStringLiteral("E")), e);
    QCOMPARE(r.first().asString(QStringLiteral("CampoScartato")), campoScartato);
}

// Values of records that the files do not show.
void TestFlussiInfanzia::campi_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("colonna");
    QTest::addColumn<QString>("atteso");
    const QString sezioni = QStringLiteral("cdsSezInf"), alunni = QStringLiteral("cdsAluInf"),
                  curriculum = QStringLiteral("cdsCurrInf");
    const QString nome = QStringLiteral("DenominazioneSezione"), id = QStringLiteral("IDAlunno");
    // The school time id is stored without the blank that ends the section's name.
    QTest::newRow("school time without its trailing blank")
        << sezioni << nome << "SEZIONE DELLE MARGHERITE " << "IdTempoFunzionamento" << "ABCDE40";
    QTest::newRow("null flags count as 0") << sezioni << nome << "SEZIONE DELLE MARGHERITE " << "FlgFinanziato" << "0";
    // A count of days that fails the check is still kept as read.
    QTest::newRow("4 days kept") << sezioni << nome << "SEZIONE VERDE" << "NrGiorniSett" << "4";
    QTest::newRow("no school time: empty id") << sezioni << nome << "D" << "IdTempoFunzionamento" << "";
    QTest::newRow("ended state kept in the record") << alunni << id << "ABCDE5" << "CodCittadinanza1" << "#224";
    QTest::newRow("no residence: no address") << alunni << id << "ABCDE4" << "Indirizzo" << "";
    QTest::newRow("100 situations: no SitProg") << curriculum << id << "ABCDE9" << "SitProg" << "";
    QTest::newRow("attending: no transfer flag") << curriculum << id << "ABCDE7" << "FlagTrasferito" << "";
}

void TestFlussiInfanzia::campi()
{
    QFETCH(QString, tabella);
    QFETCH(QString, chiave);
    QFETCH(QString, valore);
    QFETCH(QString, colonna);
    QFETCH(QString, atteso);
    Esecuzione e(infanzia());
    e.Esegui();
    const QList<dataset::Record> r = recordDi(e.Anagrafe.Tabella(tabella), chiave, valore);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first().asString(colonna), atteso);
}

// Adds the run's rejected records to an empty log and checks the blocks, their count, the total
// size and a sample of entries.
void TestFlussiInfanzia::logDegliScarti()
{
    Esecuzione e(infanzia());
    e.Esegui();
    TDokLogScarti log;
    log.Intestazione = QStringLiteral("Versione: 1.2.3");
    QStringList avanzamento;
    TDokFlussiInfanzia::AggiungiErroriFlussi(e.Ctx, log, [&](const QString &t) { avanzamento.append(t); });

    // Only the flows with rejected records have a block, in file order.
    QStringList titoli;
    // The test reads the two lines before each title, which must be the log heading and an empty
    // line.
    for (int i = 0; i < log.ListaLog.size(); ++i)
        if (log.ListaLog.at(i).startsWith(QStringLiteral("FLUSSO: "))) {
            titoli.append(log.ListaLog.at(i));
            QCOMPARE(log.ListaLog.at(i - 2), log.Intestazione);
            QCOMPARE(log.ListaLog.at(i - 1), QString());
        }
    QCOMPARE(titoli, (QStringList{"FLUSSO: 006TB_ALU_SEZ_ANAG", "FLUSSO: 007TB_ALU_ALUNNI", "FLUSSO: 008TB_ALU_SIT"}));
    // One separator line of kLunghezzaSeparatore dashes per block.
    QCOMPARE(log.ListaLog.count(QString(TDokLogScarti::kLunghezzaSeparatore, QLatin1Char('-'))), 3);
    // Three blocks of four fixed lines, the heading, the empty line, the title and the separator,
    // plus one line per rejected record: 3 sections, 4 pupils and 6 situations, 25 in all.
    QCOMPARE(log.ListaLog.size(), 3 * 4 + 3 + 4 + 6);

    // Each entry is one string: the kind and reason, then the record's key fields on an indented
    // line after CRLF, ending with CRLF; a rejected pupil lists id, names, birth date and tax
    // code, a section its name, a situation only the pupil id.
    const QString a = QStringLiteral("\r\n        ");
    for (const QString &voce :
         {QStringLiteral("  - Campo obbligatorio mancante: Non è associato il \"Tempo Scuola\" alla classe") + a
              + QStringLiteral("DenominazioneSezione: D\r\n"),
          QStringLiteral("  - Campo obbligatorio mancante: La sezione non può essere più lunga di 25 caratteri") + a
              + QStringLiteral("DenominazioneSezione: SEZIONE DELLE MARGHERITE \r\n"),
          QStringLiteral("  - Campo obbligatorio mancante: Cap indirizzo di residenza mancante") + a
              + QStringLiteral("IDAlunno: ABCDE3 - Cognome: VERDI - Nome: LUCA - DataNascita: 2012-07-07 - "
                               "CodFiscAlunno: VRDLCU12L07H501F\r\n"),
          QStringLiteral("  - Relazioni dipendenza errate:  IDAlunno -  valore: ABCDE10") + a
              + QStringLiteral("IDAlunno: ABCDE10\r\n"),
          QStringLiteral("  - Campo obbligatorio mancante: SitProg") + a + QStringLiteral("IDAlunno: ABCDE9\r\n")})
        QVERIFY2(log.ListaLog.contains(voce), qPrintable(voce));
    // The progress callback hears of the records checked as CONTROLLO FLUSSO, the flow name and
    // the record number.
    QVERIFY(avanzamento.contains(QStringLiteral("CONTROLLO FLUSSO: 008TB_ALU_SIT - Record 6")));
}

// A site record is never rejected by a run that reaches the log (a missing
// value ends the run); should one be, its block names it by DenominazioneSede.
void TestFlussiInfanzia::logDelleSedi()
{
    Esecuzione e(infanzia());
    e.Esegui();
    Table &sedi = e.Anagrafe.cdsSediInf;
    // locate makes PLESSO GIRASOLE the current record, the one SegnalaErrore then marks with E 2
    // and the reference reason.
    QVERIFY(sedi.locate(QStringLiteral("DenominazioneSede"), QStringLiteral("PLESSO GIRASOLE")));
    TDokUtil::SegnalaErrore(sedi, 2, QStringLiteral(" IDScuola -  valore: ABCDE1005"));
    TDokLogScarti log;
    // An empty progress callback is accepted.
    TDokFlussiInfanzia::AggiungiErroriFlussi(e.Ctx, log, {});
    const int i = log.ListaLog.indexOf(QStringLiteral("FLUSSO: 005TB_USR_SEDI"));
    // At index 2 the site block comes first, right after the heading and the empty line, ahead of
    // the section, pupil and situation blocks, since blocks follow file order.
    QCOMPARE(i, 2);
    // A site entry names the record by DenominazioneSede.
    QCOMPARE(log.ListaLog.at(i + 1), QStringLiteral("  - Relazioni dipendenza errate:  IDScuola -  valore: ABCDE1005"
                                                    "\r\n        DenominazioneSede: PLESSO GIRASOLE\r\n"));
}

void TestFlussiInfanzia::statoEsportazione()
{
    Esecuzione e(infanzia());
    e.Esegui();
    // Each record type's name, then the record number before each row is built.
    QStringList attesi;
    // Records per type: one, one, two sites, five sections, eleven pupils and eleven situations,
    // so the list holds 6 + 31 = 37 entries.
    const int righe[] = {1, 1, 2, 5, 11, 11};
    for (int i = 0; i < 6; ++i) {
        attesi.append(QLatin1String(kTipi[i]));
        for (int n = 0; n < righe[i]; ++n)
            attesi.append(QLatin1String(kTipi[i]) + QLatin1Char(' ') + QString::number(n));
    }
    QCOMPARE(e.Stati, attesi);
}

// The school message also asks for Tipo\Ordine\Grado, the site message does not; ultimaTabella
// names the store of the builder that stops the run.
void TestFlussiInfanzia::erroriCheFermano_data()
{
    const QString scuola = QStringLiteral(
        "Nelle informazioni sulla scuola mancano dei dati obbligatori.\r\r\nControllare di aver inserito: \r\n  - "
        "Comune \r\n  - Denominazione\r\n  - Indirizzo\r\n  - Tipo\\Ordine\\Grado");
    const QString sede = QStringLiteral("Nelle informazioni sulla sede mancano dei dati obbligatori.\r\r\nControllare di "
                                        "aver inserito: \r\n  - Comune \r\n  - Denominazione\r\n  - Indirizzo");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("errore");
    QTest::addColumn<QString>("ultimaTabella");
    QTest::newRow("school without code")
        << "UPDATE TSEDINF_SEDEINFO SET SSEDINFCODMECC = NULL WHERE ISEDID = 5;" << scuola << "cdsScuInf";
    // Either site can stop the run: site 40 for a missing start date or name, site 5 for a missing
    // municipality, which stops at the site builder rather than the school one.
    QTest::newRow("site without start date")
        << "UPDATE TSEDINF_SEDEINFO SET DSTART = NULL WHERE ISEDID = 40;" << sede << "cdsSediInf";
    QTest::newRow("site without municipality")
        << "UPDATE TSEDINF_SEDEINFO SET ICOMCAPID = NULL WHERE ISEDID = 5;" << sede << "cdsSediInf";
    QTest::newRow("site without name")
        << "UPDATE TSEDINF_SEDEINFO SET SSEDINFSDESC = '' WHERE ISEDID = 40;" << sede << "cdsSediInf";
}

void TestFlussiInfanzia::erroriCheFermano()
{
    QFETCH(QString, sql);
    QFETCH(QString, errore);
    QFETCH(QString, ultimaTabella);
    // Each row applies its SQL to a fresh infanzia database.
    Esecuzione e(database(sql));
    try {
        e.Esegui();
        QFAIL("the run went on");
    } catch (const std::runtime_error &err) {
        QCOMPARE(QString::fromUtf8(err.what()), errore);
    }
    // The failing builder keeps its records; nothing after it ran.
    QVERIFY(e.Anagrafe.Tabella(ultimaTabella).recordCount() > 0);
    QCOMPARE(e.Anagrafe.cdsSezInf.recordCount(), 0);
    QCOMPARE(e.Anagrafe.cdsAluInf.recordCount(), 0);
    // The last status names the flow whose builder stopped; section keeps the text before the
    // first space, dropping the row number: 004TB_USR_USER for the school store, 005TB_USR_SEDI
    // for the sites.
    QCOMPARE(e.Stati.last().section(QLatin1Char(' '), 0, 0),
             ultimaTabella == QLatin1String("cdsScuInf") ? QStringLiteral("004TB_USR_USER")
                                                         : QStringLiteral("005TB_USR_SEDI"));
}

QTEST_GUILESS_MAIN(TestFlussiInfanzia)
#include "test_flussi_infanzia.moc"
