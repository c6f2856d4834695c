// Every place where a flow, a check or a writer reads a column that the school
// database may leave null, one row each: a null integer must not read as "0"
// (nor a "0" as missing), and an "as integer" column must read null as 0.
// A mandatory value that the record writer would write as nothing but blanks
// (blanks, "|") is missing like a null one.
// Each row runs the flow on a fixture made to hold the null and looks at the
// record and the messages the null gives.

#include "TDokContesto.h"
#include "TDokDomande.h"
#include "TDokFlussiAvvio.h"
#include "TDokFlussiInfanzia.h"
#include "TDokFlussiScrutini.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokDataSetsAnagrafe.h"
#include "TdmDokDataSetsRilevazioni.h"
#include "TdmDokDataSetsScrutini.h"
#include "../BasiDiProva.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kAnno = QStringLiteral("2016/2017");
const QString kSenzaEsito = QStringLiteral("  - ESITO FINALE: associare un esito finale all'alunno");

// The interaction of a whole year-end run: every religion grade is "Buono" and
// the summary is closed; anything else is a question the row did not expect.
class Risposte : public TQxScriptedInteraction
{
public:
    QVariant Ask(const QString &question, const QVariantMap &details) override
    {
        if (question == QLatin1String(TDokDomande::kVotoReligione))
            return QStringLiteral("Buono");
        if (question == QLatin1String(TDokDomande::kRiepilogoEsiti))
            return QVariant();
        return TQxScriptedInteraction::Ask(question, details);
    }
};

// What a row shows: the column of the first record whose key holds the value
// ("<nessun record>" without one), its reason, and the year-end messages of
// the situation.
struct Visto
{
    QString Valore;
    QString Motivo;
    QStringList Messaggi;
};

Visto vedi(const dataset::Table &t, const QString &Chiave, const QString &Valore, const QString &Colonna)
{
    Visto v{QStringLiteral("<nessun record>"), QString(), {}};
    const int c = t.fieldIndex(Chiave);
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record r = t.recordAt(n);
        if (r.asString(c) == Valore) {
            v.Valore = r.asString(Colonna);
            v.Motivo = r.asString(QStringLiteral("CampoScartato"));
            break;
        }
    }
    return v;
}

} // namespace

class TestValoriNulli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    BasiDiProva m_basi{m_dir.path()};

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void letture_data();
    void letture();
};

void TestValoriNulli::letture_data()
{
    QTest::addColumn<int>("tipo");          // the export kind
    QTest::addColumn<QString>("altro");     // what the fixture is made to hold
    QTest::addColumn<QString>("tabella");   // the record table looked at
    QTest::addColumn<QString>("chiave");    // its key column...
    QTest::addColumn<QString>("valore");    // ...and value
    QTest::addColumn<QString>("colonna");   // the column read back
    QTest::addColumn<QString>("atteso");    // its text
    QTest::addColumn<QString>("motivo");    // kinds 0 and 1: in the reason; kinds 2 and 3: the situation's
                                            // messages, one a line
    QTest::addColumn<int>("situazione");    // kinds 2 and 3: the situation

    // Scrutini analitici, final session 10, class 3A (ROSSI is situation 1, code 1001).
    QTest::newRow("scrutini: ESITO null, check 4 fires")
        << 2 << "UPDATE TSIT_SITUAZIONI SET IPOSFINID = NULL WHERE ISITID = 1" << "cdsScrutiniAnalitici"
        << "Cod_ALU_SIDI" << "1001" << "Cod_ESITO_SIDI" << "" << kSenzaEsito << 1;
    QTest::newRow("scrutini: ESITO_DIFF null in the deferred session, check 4 fires")
        << 2 << "UPDATE TSIT_SITUAZIONI SET IPOSFINID = NULL WHERE ISITID = 10" << "cdsScrutiniAnalitici"
        << "Cod_ALU_SIDI" << "1010" << "Esito_Diff" << "" << kSenzaEsito << 10;
    QTest::newRow("scrutini: ESITO_DIFF null in the final session, no credit, no message")
        << 2 << "" << "cdsScrutiniAnalitici" << "Cod_ALU_SIDI" << "1001" << "Esito_Diff" << "" << "" << 1;
    QTest::newRow("scrutini: IDFT_SIDI null, check 3 fires")
        << 2 << "UPDATE TSES_SESSIONE SET IFTSID = NULL WHERE ISESID = 1" << "cdsScrutiniAnalitici"
        << "Cod_ALU_SIDI" << "1001" << "Cod_FT_SIDI" << ""
        << "  - CODICE SESSIONE SIDI: Associare una sessione SIDI alla sessione: SCRUTINIO FINALE" << 1;
    QTest::newRow("scrutini: COD_ALU_SIDI null, check 1 fires")
        << 2 << "" << "cdsScrutiniAnalitici" << "Cod_ALU_SIDI" << "" << "Cod_ALU_SIDI" << ""
        << "  - CODICE ALUNNO SIDI: fare un aggiornamento dati SOGEI dal programma Alunni" << 4;
    QTest::newRow("scrutini: VALIDITA -1 and COD_MAT_NORV -1 of a row that does not count")
        << 2 << "UPDATE TSIT_SITUAZIONI SET ITPSAID = 1 WHERE ISITID = 8" << "cdsScrutiniAnalitici"
        << "Cod_ALU_SIDI" << "1008" << "Cod_MAT_LOC" << "" << "" << 8;
    QTest::newRow("scrutini: IDOKQOID null, check 8 fires")
        << 2 << "UPDATE TPST_PIANISTUDIO SET IDOKQOID = NULL WHERE IPSTID = 1" << "cdsScrutiniAnalitici"
        << "Cod_ALU_SIDI" << "1001" << "Validita" << "0"
        << "  - PIANO DI STUDI: Manca il quadro orario per il piano di studio LICEO SCIENTIFICO" << 1;
    QTest::newRow("scrutini: ASSENZE null, written 0")
        << 2 << "" << "cdsScrutiniAnalitici" << "Cod_ALU_SIDI" << "1009" << "Assenze" << "0" << "" << 9;
    QTest::newRow("scrutini: IFREQID null, validity 0")
        << 2 << "" << "cdsScrutiniAnalitici" << "Cod_ALU_SIDI" << "1009" << "Validita" << "0" << "" << 9;

    // Esiti finali: MARRONE (11) admitted, GRIGIO (12) without code nor outcome.
    QTest::newRow("esiti: ESITO_INT null, written empty")
        << 3 << "" << "cdsScrutini_3_4" << "Cod_ALU_SIDI" << "1011" << "Esito_Diff" << "" << "" << 11;
    QTest::newRow("esiti: IFREQID and ISTAFINID null, no outcome")
        << 3 << "" << "cdsScrutini_3_4" << "Cod_ALU_SIDI" << "" << "Cod_ESITO_SIDI" << "0"
        << "  - CODICE ALUNNO SIDI: fare un aggiornamento dati SOGEI dal programma Alunni\n" + kSenzaEsito << 12;
    QTest::newRow("esiti: IPOSFINID_SOSP null, the outcome of the final state")
        << 3 << "" << "cdsScrutini_3_4" << "Cod_ALU_SIDI" << "1011" << "Cod_ESITO_SIDI" << "22" << "" << 11;

    // Infanzia: pupil 2 has no weekly hours, pupil 7 a withdrawal date while attending.
    QTest::newRow("infanzia: OreSettimanali null, written 0")
        << 1 << "" << "cdsCurrInf" << "IDAlunno" << "ABCDE2" << "OreSettimanali" << "0" << "" << 0;
    QTest::newRow("infanzia: FlgSezPrimavera null, written 0")
        << 1 << "UPDATE TCLS_CLASSI SET LCLSPRIMAVERA = NULL" << "cdsSezInf" << "DenominazioneSezione"
        << "SEZIONE ROSSA" << "FlgSezPrimavera" << "0" << "" << 0;
    QTest::newRow("infanzia: FlagTrasferito null with a withdrawal date")
        << 1 << "" << "cdsCurrInf" << "IDAlunno" << "ABCDE7" << "FlagTrasferito" << ""
        << "E' inserita una data di ritiro o trasferimento ma lo stato di frequenza nel curriculum non è "
           "Ritiro/Trasferito/Non frequenta"
        << 0;
    QTest::newRow("infanzia: AnnoScolastico of the year record")
        << 1 << "" << "cdsAnnoScolastico" << "AnnoScolastico" << "2016" << "AnnoScolastico" << "2016" << "" << 0;

    // Start of year: pupil 8 has no credit and a plan without hours.
    QTest::newRow("avvio: CreditoScolastico null, written 0")
        << 0 << "" << "cdsCurriculum" << "IDAlunno" << "ABCDE8" << "CreditoScolastico" << "0" << "" << 0;
    QTest::newRow("avvio: OreSettimanali null, written 0")
        << 0 << "" << "cdsCurriculum" << "IDAlunno" << "ABCDE8" << "OreSettimanali" << "0" << "" << 0;
    QTest::newRow("avvio: FlagTrasferito null while attending")
        << 0 << "" << "cdsCurriculum" << "IDAlunno" << "ABCDE1" << "FlagTrasferito" << "" << "" << 0;
    QTest::newRow("avvio: SIDI site code (an integer) null, check 3 fires")
        << 0 << "UPDATE TSEDINF_SEDEINFO SET ISEDINFCODSEDESIDI = NULL" << "cdsCurriculum" << "IDAlunno"
        << "ABCDE1" << "IDSede" << "" << "non ha associata la sede SIDI, eseguire un CONFRONTA DATI SIDI" << 0;

    // Values of blanks, or that the writer empties, are missing values.
    QTest::newRow("avvio: tax code of three blanks is missing")
        << 0 << "UPDATE TANA_ANAGRAFICHE SET SANACODFISCALE = '   ' WHERE IANAID = 1" << "cdsAlunni" << "IDAlunno"
        << "ABCDE1" << "CodFiscAlunno" << "   " << "CodFiscAlunno" << 0;
    QTest::newRow("avvio: first name \"|||\" is missing")
        << 0 << "UPDATE TANA_ANAGRAFICHE SET SANANOME = '|||' WHERE IANAID = 1" << "cdsAlunni" << "IDAlunno"
        << "ABCDE1" << "Nome" << "|||" << "Nome" << 0;
    QTest::newRow("avvio: surname of a blank and a tab is missing")
        << 0 << "UPDATE TANA_ANAGRAFICHE SET SANACOGNOME = ' ' || ASCII_CHAR(9) WHERE IANAID = 1" << "cdsAlunni"
        << "IDAlunno" << "ABCDE1" << "Cognome" << " \t" << "Cognome" << 0;
    QTest::newRow("avvio: CAP \"|\" is missing")
        << 0 << "UPDATE TCAP SET SCAPVALUE = '|'" << "cdsAlunni" << "IDAlunno" << "ABCDE1" << "CodCap" << "|"
        << "Cap indirizzo di residenza mancante" << 0;
    QTest::newRow("infanzia: first name of blanks is missing")
        << 1 << "UPDATE TANA_ANAGRAFICHE SET SANANOME = '  ' WHERE IANAID = 1" << "cdsAluInf" << "IDAlunno"
        << "ABCDE1" << "Nome" << "  " << "Nome" << 0;
    QTest::newRow("scrutini: SIDI subject code \"|\" is missing")
        << 2
        << "UPDATE TDOKMAT_MATERIE SET SDOKMATCODSIDI = '|' WHERE IDOKMATID = 1; "
           "UPDATE TDOKQODS_DOKQODISC SET SDOKQODSCODDISCIMINISTERIALE = '|' WHERE SDOKQODSCODDISCIMINISTERIALE = 'A001'"
        << "cdsScrutiniAnalitici" << "Cod_MAT_SIDI" << "|" << "Cod_MAT_SIDI" << "|"
        << "  - CODICE MATERIA SIDI: Associare una materia SIDI alla materia: ITALIANO del piano di studio: LICEO "
           "SCIENTIFICO\n  - VOTO: Materia non prevista nel quadro orario : ITALIANO cod. min. |"
        << 1;
}

void TestValoriNulli::letture()
{
    QFETCH(int, tipo);
    QFETCH(QString, altro);
    QFETCH(QString, tabella);
    QFETCH(QString, chiave);
    QFETCH(QString, valore);
    QFETCH(QString, colonna);
    QFETCH(QString, atteso);
    QFETCH(QString, motivo);
    QFETCH(int, situazione);

    static const char *const kCasi[] = {"avvio", "infanzia", "scrutini", "scrutini"};
    const QString caso = QString::fromLatin1(kCasi[tipo]);
    const QSqlDatabase db = altro.isEmpty() ? m_basi.Condivisa(caso) : m_basi.Nuova(caso, altro);
    Risposte io;
    TdmDokDataSetsAnagrafe anagrafe;
    TdmDokDataSetsRilevazioni rilevazioni;
    TdmDokDataSetsScrutini fineAnno;
    TDokContesto ctx(db, io, anagrafe, rilevazioni);
    ctx.TipoExport = tipo;
    ctx.AnnoScolastico = kAnno;
    dataset::Table *t = nullptr;
    switch (tipo) {
    case 0:
        ctx.TipoScuolaScelto = QStringLiteral("MEDIA");
        TDokFlussiAvvio::EseguiAvvio(ctx, 5, QStringLiteral("XXIC00000X"), kAnno, QStringLiteral("ABCDE"));
        t = tabella == QLatin1String("cdsCurriculum") ? &anagrafe.cdsCurriculum : &anagrafe.cdsAlunni;
        break;
    case 1:
        ctx.TipoScuolaScelto = QStringLiteral("MATERNA");
        TDokFlussiInfanzia::EseguiInfanzia(ctx, 5, QStringLiteral("XXAA00000X"), kAnno, QStringLiteral("ABCDE"));
        t = tabella == QLatin1String("cdsCurrInf")  ? &anagrafe.cdsCurrInf
            : tabella == QLatin1String("cdsSezInf") ? &anagrafe.cdsSezInf
            : tabella == QLatin1String("cdsAluInf") ? &anagrafe.cdsAluInf
                                                    : &anagrafe.cdsAnnoScolastico;
        break;
    case 2: {
        // The deferred session for its own row, the final one otherwise.
        const bool differita = QByteArray(QTest::currentDataTag()).contains("deferred");
        ctx.FiltroClassi = differita ? QStringLiteral("1, 2") : QStringLiteral("1, 2, 7");
        TDokFlussiScrutini::EseguiScrutiniAnalitici(ctx, fineAnno, QStringLiteral("XXPS00000X"), kAnno,
                                                    differita ? 11 : 10, QStringLiteral("SS"));
        t = &fineAnno.cdsScrutiniAnalitici;
        break;
    }
    default:
        TDokFlussiScrutini::EseguiEsitiFinali(ctx, fineAnno, QStringLiteral("XXPS00000X"), kAnno);
        t = &fineAnno.cdsScrutini_3_4;
        break;
    }
    QCOMPARE(io.PendingAnswers(), 0);

    const Visto v = vedi(*t, chiave, valore, colonna);
    QCOMPARE(v.Valore, atteso);
    if (tipo <= 1) {
        QVERIFY2(motivo.isEmpty() ? v.Motivo.isEmpty() : v.Motivo.contains(motivo), qPrintable(v.Motivo));
        return;
    }
    QStringList messaggi;
    dataset::Table &err = fineAnno.cdsErr;
    for (int n = 1; n <= err.recordCount(); ++n)
        if (err.recordAt(n).asInteger(QStringLiteral("iSitId")) == situazione)
            messaggi << err.recordAt(n).asString(QStringLiteral("Errore"));
    QCOMPARE(messaggi, motivo.isEmpty() ? QStringList() : motivo.split(QLatin1Char('\n')));
}

QTEST_GUILESS_MAIN(TestValoriNulli)
#include "test_valori_nulli.moc"
