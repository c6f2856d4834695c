// The year-end exports end to end on a small fixture database: scrutini
// analitici (kind 2) and esiti finali (kind 3), from the driver's choices to the
// file in the chosen folder, compared byte for byte with files written by hand.

#include "SchoolDatabase.h"
#include "TDokDomande.h"
#include "TDokContesto.h"
#include "TDokDriver.h"
#include "TDokFineAnno.h"
#include "TDokFlussiScrutini.h"
#include "TDokLogScarti.h"
#include "TDokMappaReligione.h"
#include "TDokTipoScuola.h"
#include "TQxArresto.h"
#include "TQxScriptedInteraction.h"
#include "TZip.h"
#include "TdmDokDataSetsScrutini.h"
#include "../BasiDiProva.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// The school year every export and query here runs on; kLiceo and kMedia are the two sites of the
// fixture, and each kind-2 file name starts with the site's code.
const QString kAnno = QStringLiteral("2016/2017");
const QString kLiceo = QStringLiteral("XXPS00000X");
const QString kMedia = QStringLiteral("XXMM00000X");

// Builds the folder of the hand-written files for one case from SIDILINK_SOURCE_DIR. The trailing
// slash lets callers append a file name directly. If the variable is unset, qEnvironmentVariable
// gives an empty string and the path starts at "/tests".
QString attesi(const QString &caso)
{
    return qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/export/scrutini/expected/")
           + caso + QLatin1Char('/');
}

// Builds the answer to the school-type question: confirmed ("Ok" true) with the type to use.
QVariantMap tipoScuola(const QString &tipo)
{
    return {{QStringLiteral("Ok"), true}, {QStringLiteral("Tipo"), tipo}};
}

// The answers of the religion dialog in these tests.
QVariant votoReligione(const QVariantMap &d)
{
    // Only two keys get a grade. Any other key gets a null QVariant, the same answer the tests
    // below script as a cancel.
    const QString chiave = d.value(QStringLiteral("Chiave")).toString();
    if (chiave == QLatin1String("B - BUONO"))
        return QStringLiteral("Buono");
    if (chiave == QLatin1String("NA - NON SI AVVALE"))
        return QStringLiteral("Non si avvale");
    return QVariant();
}

// Builds one row of the outcome summary in the shape the summary question carries: year of course,
// SIDI outcome code, its description from DescrizioneEsito, and the count. The tests compare lists
// of these maps with the summary's "Esiti" list, so order matters.
QVariantMap esito(int anno, int codice, int totale)
{
    return {{QStringLiteral("AnnoCorso"), anno},
            {QStringLiteral("Codice"), codice},
            {QStringLiteral("Esito"), TdmDokDataSetsScrutini::DescrizioneEsito(codice)},
            {QStringLiteral("Totale"), totale}};
}

} // namespace

// The tests share one fixture database opened once. Tests that need other contents get a database
// from m_basi.Nuova with the SQL to apply. The two tests that change m_db itself put it back right
// after the run, before any check.
class TestScrutini : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Opened in initTestCase under the connection name "scrutini" and released in cleanupTestCase.
    QSqlDatabase m_db;
    // Members are built in declaration order, so m_dir exists before m_basi reads its path; moving
    // this field above m_dir would hand it the path of an unbuilt directory.
    BasiDiProva m_basi{m_dir.path()};

    // Finds the driver's site entry whose text starts with the code, as the window would list it
    // for the start year "2016" and the given kind. It returns an empty string when no entry
    // matches. A throwaway scripted interaction is enough because loading the sites asks nothing.
    QString voce(const QString &CodMecc, int Tipo)
    {
        TQxScriptedInteraction io;
        TDokDriver d(m_db, io);
        for (const TDokVoceSede &s : d.CaricaSedi(QStringLiteral("2016"), Tipo))
            if (s.Testo.startsWith(CodMecc))
                return s.Testo;
        return QString();
    }
    // The request a window would build. The default session -1 means "no session chosen":
    // annullaClassi shows it stops a kind-2 run with the chooser's message, while the kind-3 run
    // in esitiFinali passes no session and still succeeds.
    TDokDriver::Richiesta richiesta(const QString &CodMecc, int Tipo, int IdSessione = -1)
    {
        TDokDriver::Richiesta r;
        r.Tipo = Tipo;
        r.VoceSede = voce(CodMecc, Tipo);
        r.AnnoScolastico = kAnno;
        r.IdAnno = 2;
        r.IdSessione = IdSessione;
        return r;
    }

private slots:
    // The fixture file is created inside the temporary directory, so it disappears with m_dir at
    // the end.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("scrutini.fdb"));
        creaDatabaseDiProva(path, QStringLiteral("scrutini"));
        m_db = schooldb::openSchoolDatabase(QStringLiteral("scrutini"), path);
        QVERIFY(m_db.isOpen());
    }
    // m_db is reset before removeDatabase because Qt warns, and keeps the connection in use, while
    // a QSqlDatabase handle to it still exists.
    void cleanupTestCase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("scrutini"));
    }

    void scrutiniAnalitici_data();
    void scrutiniAnalitici();
    void casiLimite_data();
    void casiLimite();
    void codiceMateriaLocale_data();
    void codiceMateriaLocale();
    void esitiFinali();
    void sessioniEClassi();
    void ordineSessioni();
    void tipoScuolaNonPrevisto();
    void tipoScuolaNonRegistrato();
    void annullaClassi();
    void voti_data();
    void voti();
    void codiceEsitoSidi_data();
    void codiceEsitoSidi();
    void votoNegativo_data();
    void votoNegativo();
    void mappaReligione();
    void religioneRisposte_data();
    void religioneRisposte();
    void religioneInterrompiNellaVerifica();
    void annoFile_data();
    void annoFile();
    void scritturaInterrotta();
};

// Each row is one whole kind-2 run on m_db: site, confirmed type, session id, the classes typed in
// the selection, the religion keys expected in order, and the summary's totals and outcomes.
void TestScrutini::scrutiniAnalitici_data()
{
    QTest::addColumn<QString>("sede");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("sessione");
    QTest::addColumn<QString>("classi");
    QTest::addColumn<QStringList>("religione"); // the grades asked, in order
    QTest::addColumn<QVariantList>("totali");
    QTest::addColumn<QVariantList>("esiti");

    // All four classes of the upper-secondary site in the final session. It is the only row with
    // rejected pupils, so only here is the log question answered and the saved log compared.
    QTest::newRow("finale") << kLiceo << "SUPERIORE" << 10 << "1, 2, 6, 7"
                            << QStringList{"B - BUONO", "NA - NON SI AVVALE"} << QVariantList{6, 5, 1}
                            << QVariantList{esito(3, 22, 3), esito(3, 27, 1), esito(4, 22, 2)};
    // Session 11 is the deferred one (votoNegativo checks SessioneDifferita is true only for 11).
    // Only one religion key is asked here.
    QTest::newRow("differita") << kLiceo << "SUPERIORE" << 11 << "1, 2" << QStringList{"NA - NON SI AVVALE"}
                               << QVariantList{2, 0, 1} << QVariantList{esito(3, 22, 1), esito(4, 22, 1)};
    QTest::newRow("classe") << kLiceo << "SUPERIORE" << 10 << "2" << QStringList{} << QVariantList{2, 0, 0}
                            << QVariantList{esito(4, 22, 2)};
    // The lower-secondary site, with its own session 20 and classes; no religion key is asked.
    QTest::newRow("media") << kMedia << "MEDIA" << 20 << "10, 11" << QStringList{} << QVariantList{5, 0, 0}
                           << QVariantList{esito(1, 2, 1), esito(1, 11, 1), esito(3, 10, 1), esito(3, 1, 2)};
}

// The whole kind-2 run: the file replaces one of the same name in the folder,
// the rejected pupils are listed by pupil, each message once.
void TestScrutini::scrutiniAnalitici()
{
    QFETCH(QString, sede);
    QFETCH(QString, tipo);
    QFETCH(int, sessione);
    QFETCH(QString, classi);
    QFETCH(QStringList, religione);
    QFETCH(QVariantList, totali);
    QFETCH(QVariantList, esiti);
    // The data tag names both the folder of expected files and the special handling of "finale".
    const QString caso = QString::fromLatin1(QTest::currentDataTag());

    QTemporaryDir uscita;
    // The name the export is expected to give the file, and the one the earlier export leaves
    // behind.
    const QString nome = sede + QStringLiteral("201617VANORV20170604.TXT");
    {
        QFile vecchio(QDir(uscita.path()).filePath(nome));
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("un file di una esportazione precedente, più lungo di quello nuovo ....................."
                      ".............................................................................\r\n");
    }
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    QStringList stati;
    int ultimo = 0, totale = -1;
    d.Contesto.MostraStato = [&](const QString &s, int n) {
        if (n == TDokContesto::kNuovoStato)
            stati << s;
        ultimo = qMax(ultimo, n);
    };
    // The window's count of the rows, with the same class filter: the file stays as it was.
    d.Contesto.MostraTotale = [&](int n) { totale = n; };
    QVariantMap classiChieste, riepilogo;
    QStringList log;
    // Answers are matched to questions as they are asked. PendingAnswers() == 0 afterwards proves
    // every scripted answer was used, so the number of religion answers must equal the keys
    // expected.
    io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(tipo));
    io.AnswerWith(QString::fromLatin1(TDokDomande::kSelezioneClassi), [&](const QVariantMap &dd) {
        classiChieste = dd;
        return QVariant(classi);
    });
    for (int i = 0; i < religione.size(); ++i)
        io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), votoReligione);
    io.AnswerWith(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), [&](const QVariantMap &dd) {
        riepilogo = dd;
        return QVariant();
    });
    // The log question is scripted only for "finale". The other rows' expected files hold no
    // rejected pupil, and an unused or missing answer would show in the pending count or the run.
    if (caso == QLatin1String("finale"))
        io.AnswerWith(QString::fromLatin1(TDokDomande::kDatiNonImportati), [&](const QVariantMap &dd) {
            log = dd.value(QStringLiteral("Righe")).toStringList();
            return QVariant(true);
        });
    // The folder question receives the temporary output folder as its answer, so the file lands
    // there.
    io.Answer(QStringLiteral("folder"), uscita.path());

    const QString file = d.Esporta(richiesta(sede, 2, sessione));
    QCOMPARE(io.PendingAnswers(), 0);
    QCOMPARE(file, QDir(uscita.path()).filePath(nome));
    QCOMPARE(leggi(file), leggi(attesi(caso) + nome));
    // The driver's working folder holds no file after the run: the file exists only in the chosen
    // folder.
    QVERIFY(QDir(d.CartellaFlussi).entryList(QDir::Files).isEmpty());
    QCOMPARE(stati, (QStringList{"SCRUTINI ANALITICI", "CREAZIONE FILE IN CORSO", "ESPORTAZIONE CONCLUSA"}));
    QVERIFY2(ultimo > 0 && totale >= ultimo, qPrintable(QStringLiteral("%1 di %2").arg(ultimo).arg(totale)));

    // The class selection is told "MM" for a type starting with "M" (MEDIA) and "SS" otherwise;
    // the tests that call the flow directly pass these same codes.
    QCOMPARE(classiChieste.value(QStringLiteral("TipoScuola")).toString(), tipo.left(1) == "M" ? "MM" : "SS");
    QCOMPARE(classiChieste.value(QStringLiteral("IdSessione")).toInt(), sessione);
    QStringList chieste;
    // Collects the key of each religion question in asking order, to compare with the row's
    // expected list.
    for (const auto &a : io.AskedQuestions())
        if (a.Question == QLatin1String(TDokDomande::kVotoReligione))
            chieste << a.Details.value(QStringLiteral("Chiave")).toString();
    QCOMPARE(chieste, religione);
    QCOMPARE(riepilogo.value(QStringLiteral("Totali")).toList(), totali);
    QCOMPARE(riepilogo.value(QStringLiteral("Esiti")).toList(), esiti);

    // The captured log lines are saved the way the program saves them, so the comparison covers
    // the file format as well as the lines.
    if (caso == QLatin1String("finale")) {
        TDokLogScarti salvato;
        salvato.ListaLog = log;
        salvato.SalvaLog(uscita.path());
        QCOMPARE(leggi(QDir(uscita.path()).filePath(TDokLogScarti::NomeFile())),
                 leggi(attesi(caso) + TDokLogScarti::NomeFile()));
    }
}

// Each row changes the fixture with SQL and runs classes of the upper-secondary site. The expected
// files and logs are in the folder named after the row.
void TestScrutini::casiLimite_data()
{
    QTest::addColumn<QString>("altro");       // what the fixture is made to hold
    QTest::addColumn<int>("sessione");
    QTest::addColumn<QString>("classi");
    QTest::addColumn<QStringList>("religione"); // the grades asked, in order
    QTest::addColumn<QStringList>("log");       // the validation log's lines; empty: no rejected pupil

    const QString flusso = QStringLiteral("FLUSSO: SCRUTINI ANALITICI");
    const QString alunno = QStringLiteral("- Campi obbligatori mancanti per l'alunno: ");
    const QString senzaEsito = QStringLiteral("  - ESITO FINALE: associare un esito finale all'alunno");
    // The log the unchanged class 3A gives. Index 8 is the line of VERDI, the last pupil, so the
    // rows below insert a block before him.
    const QStringList scartiClasse1{
        flusso,
        "",
        alunno + "ARANCIO PIETRO della classe 3A LICEO",
        QString::fromUtf8("  - ESITO FINALE: esito non congruente con voti di valutazione, l'alunno non può avere "
                          "materie con voto non classificato"),
        "",
        alunno + "BLU ELENA della classe 3A LICEO",
        QString::fromUtf8("  - VOTO: il voto assegnato alla materia MATEMATICA non è valido"),
        "",
        alunno + "VERDI LUCA della classe 3A LICEO",
        "  - VOTO: Manca il voto per la materia ITALIANO",
        "  - ESITO FINALE: esito non congruente con voti di valutazione, l'alunno deve avere almeno un voto negativo"};

    // NERI, without an Italian vote, has ROSSI's SIDI code (a duplicate in the
    // registry): the log lists her and her lines stay out of the file, ROSSI's go in.
    QStringList accettazione = scartiClasse1;
    // The three inserts at index 8 go in reverse: after them, 8 is the NERI line, 9 her message,
    // 10 the blank line, and VERDI moves to 11.
    accettazione.insert(8, "");
    accettazione.insert(8, "  - VOTO: Manca il voto per la materia ITALIANO");
    accettazione.insert(8, alunno + "NERI PAOLA della classe 3A LICEO");
    QTest::newRow("accettazione")
        << "UPDATE TANA_ANAGRAFICHE SET SANACODALUSIDI = '1001' WHERE IANAID = 4; "
           "DELETE FROM TVOT_VOTI WHERE IVOTID = 401"
        << 10 << "1" << QStringList{"B - BUONO", "NA - NON SI AVVALE"} << accettazione;
    // VIOLA's year does not count (state type 1): one line, no subject checks, and
    // her religion grade (a new one) is not asked.
    QStringList tipoStato1 = scartiClasse1;
    tipoStato1.insert(8, "");
    tipoStato1.insert(8, "  - CODICE ALUNNO SIDI: fare un aggiornamento dati SOGEI dal programma Alunni");
    tipoStato1.insert(8, alunno + "NERI PAOLA della classe 3A LICEO");
    // The same pupil NERI appears with another message, about her SIDI code. Existing comments in
    // this row describe VIOLA, whose situation the SQL changes.
    QTest::newRow("tipostato1")
        << "UPDATE TSIT_SITUAZIONI SET ITPSAID = 1 WHERE ISITID = 8; "
           "UPDATE TVOT_VOTI SET ISCALIVID = 11 WHERE IVOTID = 804"
        << 10 << "1" << QStringList{"B - BUONO", "NA - NON SI AVVALE"} << tipoStato1;
    // CELESTE, suspended, has no deferred outcome: the deferred session does not send her.
    QTest::newRow("differitasenzaesito")
        << "UPDATE TSIT_SITUAZIONI SET IPOSFINID = NULL WHERE ISITID = 10" << 11 << "1, 2"
        << QStringList{"NA - NON SI AVVALE"}
        << QStringList{flusso, "", alunno + "CELESTE MARCO della classe 4B LICEO", senzaEsito};
}

// Whole kind-2 runs on a fixture changed to show one fault each, compared with
// files written by hand, with the validation log they give.
void TestScrutini::casiLimite()
{
    QFETCH(QString, altro);
    QFETCH(int, sessione);
    QFETCH(QString, classi);
    QFETCH(QStringList, religione);
    QFETCH(QStringList, log);
    const QString caso = QString::fromLatin1(QTest::currentDataTag());

    // A database with the fixture plus this row's changes, so m_db stays as the other tests expect
    // it.
    const QSqlDatabase db = m_basi.Nuova(QStringLiteral("scrutini"), altro);
    QTemporaryDir uscita;
    TQxScriptedInteraction io;
    TDokDriver d(db, io);
    QStringList scarti;
    io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(QStringLiteral("SUPERIORE")));
    io.Answer(QString::fromLatin1(TDokDomande::kSelezioneClassi), classi);
    for (int i = 0; i < religione.size(); ++i)
        io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), votoReligione);
    io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
    // When no log is expected, the question gets no scripted answer and scarti stays empty. The
    // final comparison then also requires that nothing was captured.
    if (!log.isEmpty())
        io.AnswerWith(QString::fromLatin1(TDokDomande::kDatiNonImportati), [&](const QVariantMap &dd) {
            scarti = dd.value(QStringLiteral("Righe")).toStringList();
            return QVariant(true);
        });
    io.Answer(QStringLiteral("folder"), uscita.path());

    const QString file = d.Esporta(richiesta(kLiceo, 2, sessione));
    QCOMPARE(io.PendingAnswers(), 0);
    const QString nome = kLiceo + QStringLiteral("201617VANORV20170604.TXT");
    QCOMPARE(leggi(file), leggi(attesi(caso) + nome));
    QStringList chieste;
    for (const auto &a : io.AskedQuestions())
        if (a.Question == QLatin1String(TDokDomande::kVotoReligione))
            chieste << a.Details.value(QStringLiteral("Chiave")).toString();
    QCOMPARE(chieste, religione);
    QCOMPARE(scarti, log);
}

// The subject's id is given in the row. A non-empty error means no data is checked, only the
// message the run throws.
void TestScrutini::codiceMateriaLocale_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("codice"); // Cod_MAT_LOC of the subject
    QTest::addColumn<QString>("errore"); // or what stops the run
    QTest::newRow("below 1000") << 900 << "1900" << "";
    QTest::newRow("above 1000000, four digits") << 1001234 << "1234" << "";
    QTest::newRow("five digits would be cut") << 1012345 << ""
                                              << "ID Scuola non valido: materia FISICA, id 1012345";
    QTest::newRow("between 1000 and 1000000") << 1012 << "" << "ID Scuola non valido: materia FISICA, id 1012";
}

// A local subject id that does not fit its four characters stops the run: cut,
// it would name another subject.
void TestScrutini::codiceMateriaLocale()
{
    QFETCH(int, id);
    QFETCH(QString, codice);
    QFETCH(QString, errore);
    // Adds a subject with the row's id and points the subject link row 2 at it, so class 2's
    // pupils get that subject.
    const QSqlDatabase db = m_basi.Nuova(
        QStringLiteral("scrutini"),
        QStringLiteral("INSERT INTO TMAT_MATERIE (IMATID, SMATLDESC, SMATCODVELTA) VALUES (%1, 'FISICA', 'FIS'); "
                       "UPDATE TMATRMA SET IMATID = %1 WHERE IMATRMAID = 2")
            .arg(id));
    TQxScriptedInteraction io;
    io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
    // The flow is called directly, without the driver. Type, class filter and session are passed
    // as arguments or set on the context, so only the outcome summary is asked.
    TdmDokDataSetsAnagrafe anagrafe;
    TdmDokDataSetsRilevazioni rilevazioni;
    TdmDokDataSetsScrutini store;
    TDokContesto ctx(db, io, anagrafe, rilevazioni);
    ctx.TipoExport = 2;
    ctx.FiltroClassi = QStringLiteral("2");
    QString messaggio;
    try {
        // The flow reports an id it cannot fit by throwing. The message then ends in messaggio and
        // must match the row's text exactly, and it stays empty when nothing is thrown.
        TDokFlussiScrutini::EseguiScrutiniAnalitici(ctx, store, kLiceo, kAnno, 10, QStringLiteral("SS"));
    } catch (const std::exception &e) {
        messaggio = QString::fromUtf8(e.what());
    }
    QCOMPARE(messaggio, errore);
    if (errore.isEmpty()) {
        // The row of pupil 1009 for subject A002 carries the local code the new subject was given.
        QVERIFY(store.cdsScrutiniAnalitici.locate({"Cod_ALU_SIDI", "Cod_MAT_SIDI"}, {1009, "A002"}));
        QCOMPARE(store.cdsScrutiniAnalitici.asString("Cod_MAT_LOC"), codice);
    }
}

void TestScrutini::esitiFinali()
{
    QTemporaryDir uscita;
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    // A fixed clock: the archive name and the names inside it carry 201706301200, so they can be
    // compared as fixed strings.
    d.Adesso = [] { return QDateTime(QDate(2017, 6, 30), QTime(12, 0)); };
    int totale = -1;
    d.Contesto.MostraTotale = [&](int n) { totale = n; };
    QVariantMap riepilogo;
    QStringList log;
    io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(QStringLiteral("SUPERIORE")));
    io.AnswerWith(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), [&](const QVariantMap &dd) {
        riepilogo = dd;
        return QVariant();
    });
    io.AnswerWith(QString::fromLatin1(TDokDomande::kDatiNonImportati), [&](const QVariantMap &dd) {
        log = dd.value(QStringLiteral("Righe")).toStringList();
        return QVariant(true);
    });
    io.Answer(QStringLiteral("folder"), uscita.path());

    // Kind 3 needs no session: the default -1 is passed and the run still produces an archive.
    const QString archivio = d.Esporta(richiesta(kLiceo, 3));
    QCOMPARE(io.PendingAnswers(), 0);
    QCOMPARE(archivio, QDir(uscita.path()).filePath(QStringLiteral("ESITI_FINALI_XXPS00000X_201706301200.zip")));
    // The common stem of the two entries, compared whole: a "##" header ending in ".dat" and the
    // data file "001TB_ALU_ESI_FIN.TXT".
    const QString radice = QStringLiteral("XXPS00000XABCDE1000201600EFNORV20120626201706301200");
    const QStringList voci{"##" + radice + ".dat", radice + "001TB_ALU_ESI_FIN.TXT"};
    // The entry list must match in content and in order; each entry is then compared byte for byte
    // with its expected file.
    QCOMPARE(TZip::Entries(archivio), voci);
    for (const QString &v : voci)
        QCOMPARE(TZip::Read(archivio, v), leggi(attesi(QStringLiteral("esiti")) + v));
    QVERIFY(QDir(d.CartellaFlussi).entryList(QDir::Files).isEmpty());
    QCOMPARE(totale, d.Scrutini.cdsScrutini_3_4.recordCount()); // one record per row counted
    QCOMPARE(riepilogo.value(QStringLiteral("Totali")).toList(), (QVariantList{4, 1, 1}));
    QCOMPARE(riepilogo.value(QStringLiteral("Esiti")).toList(),
             (QVariantList{esito(1, 27, 2), esito(1, 22, 1), esito(1, 46, 1)}));

    TDokLogScarti salvato;
    salvato.ListaLog = log;
    salvato.SalvaLog(uscita.path());
    QCOMPARE(leggi(QDir(uscita.path()).filePath(TDokLogScarti::NomeFile())),
             leggi(attesi(QStringLiteral("esiti")) + TDokLogScarti::NomeFile()));
}

// Lists the sessions as "id description" for the year and a filter value, then the classes of each
// site type for a session.
void TestScrutini::sessioniEClassi()
{
    QStringList sessioni;
    for (const TDokSessione &s : TDokFineAnno::Sessioni(m_db, kAnno, 5))
        sessioni << QString::number(s.Id) + ' ' + s.Descrizione;
    QCOMPARE(sessioni, (QStringList{"10 Scrutinio finale", "11 Sessione differita"}));
    // Another filter value gives a single session, and a year without data gives none.
    QCOMPARE(TDokFineAnno::Sessioni(m_db, kAnno, 6).size(), 1);
    QVERIFY(TDokFineAnno::Sessioni(m_db, QStringLiteral("2017/2018"), 5).isEmpty());

    // Builds "id:text" for each class the chooser would offer for a site, type code and session.
    const auto classi = [this](const QString &sede, const QString &tipo, int sessione) {
        QStringList testi;
        for (const TDokClasse &c : TDokFineAnno::Classi(m_db, sede, kAnno, tipo, 2, sessione))
            testi << QString::number(c.Id) + ':' + c.Testo();
        return testi;
    };
    // Upper secondary: years 1-4 outside the vocational and evening addresses.
    QCOMPARE(classi(kLiceo, "SS", 10), (QStringList{"1:3A - 3A LICEO", "2:4B - 4B LICEO", "6:2C - 2C LICEO",
                                                    "7:2D - 2D LICEO"}));
    // Lower secondary: the classes of the session only.
    QCOMPARE(classi(kMedia, "MM", 20), (QStringList{"10:1M - 1M MEDIA", "11:3M - 3M MEDIA"}));
    // Any other type: every daytime class.
    QCOMPARE(classi(kLiceo, "EE", 10), (QStringList{"1:3A - 3A LICEO", "2:4B - 4B LICEO", "3:1Q - 1Q IEFP",
                                                    "4:3Q - 3Q IEFP", "6:2C - 2C LICEO", "7:2D - 2D LICEO"}));
}

// Final sessions before deferred ones, then by id, whatever order the database
// keeps them in: the first is what the window and a batch run take by default.
void TestScrutini::ordineSessioni()
{
    // Three sessions are added out of id order. The expected list puts 8 and 13, inserted with
    // ISESID 1, together with 10 by id, and 9, inserted with ISESID 2, just before 11.
    const QSqlDatabase db = m_basi.Nuova(
        QStringLiteral("scrutini"),
        QStringLiteral("INSERT INTO TANSSESDWG (IANSSESDWGID, IANSID, IDWGID, ISESID, ISFIID) VALUES (9, 2, 1, 2, 3); "
                       "INSERT INTO TANSSESDWG (IANSSESDWGID, IANSID, IDWGID, ISESID, ISFIID) VALUES (13, 2, 1, 1, 2); "
                       "INSERT INTO TANSSESDWG (IANSSESDWGID, IANSID, IDWGID, ISESID, ISFIID) VALUES (8, 2, 1, 1, 2)"));
    QList<int> ordine;
    for (const TDokSessione &s : TDokFineAnno::Sessioni(db, kAnno, 5))
        ordine << s.Id;
    QCOMPARE(ordine, (QList<int>{8, 10, 13, 9, 11}));
}

// A site of another type ends the run before the class selection, with a
// message that names the type.
void TestScrutini::tipoScuolaNonPrevisto()
{
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    // The answer handler stores ELEMENTARE for the site before confirming it, so the stored type
    // agrees with the answer the flow sees.
    io.AnswerWith(QString::fromLatin1(TDokDomande::kTipoScuola), [this](const QVariantMap &dd) {
        TDokTipoScuola::Salva(m_db, dd.value(QStringLiteral("CodMecc")).toString(), QStringLiteral("ELEMENTARE"));
        return QVariant(tipoScuola(QStringLiteral("ELEMENTARE")));
    });
    const QString file = d.Esporta(richiesta(kLiceo, 2, 10));
    // The stored type is restored before any check, so a failed QVERIFY cannot leave m_db with the
    // wrong type for later tests.
    TDokTipoScuola::Salva(m_db, kLiceo, QStringLiteral("SUPERIORE"));
    QVERIFY(file.isEmpty());
    QCOMPARE(io.PendingAnswers(), 0);
    QCOMPARE(io.Messages(), QStringList{TDokFlussiScrutini::MessaggioTipoScuola(kLiceo, "ELEMENTARE")});
    // The message quotes the type in double quotes.
    QVERIFY(io.Messages().first().contains("\"ELEMENTARE\""));
}

// A site without booking-code rows stores no type: the confirmed one serves.
void TestScrutini::tipoScuolaNonRegistrato()
{
    QSqlQuery q(m_db);
    // Removing the site's booking-code rows leaves its type stored nowhere. The run must take the
    // type from the confirmed answer.
    QVERIFY(q.exec("DELETE FROM TSCOD_CODICETEVO WHERE SSCODMECC = 'XXMM00000X'"));
    QTemporaryDir uscita;
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    QString tipo;
    io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(QStringLiteral("MEDIA")));
    io.AnswerWith(QString::fromLatin1(TDokDomande::kSelezioneClassi), [&tipo](const QVariantMap &dd) {
        tipo = dd.value(QStringLiteral("TipoScuola")).toString();
        return QVariant(QStringLiteral("10, 11"));
    });
    io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
    io.Answer(QStringLiteral("folder"), uscita.path());
    const QString file = d.Esporta(richiesta(kMedia, 2, 20));
    // Puts the rows back before the checks, so later tests see m_db as it was even if a check
    // below fails.
    QVERIFY(q.exec("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, SSCODPRENOTAZIONE, IANSID, SSCODTIPOSCUOLA) "
                   "VALUES (2, 'XXMM00000X', 'FGHIJ', 2, 'MM')"));
    // A confirmed MEDIA becomes the class selection's "MM" code even with no stored type.
    QCOMPARE(tipo, QStringLiteral("MM"));
    const QString nome = kMedia + QStringLiteral("201617VANORV20170604.TXT");
    QCOMPARE(leggi(file), leggi(attesi(QStringLiteral("media")) + nome));
}

void TestScrutini::annullaClassi()
{
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(QStringLiteral("SUPERIORE")));
    // A null answer to the class selection cancels the run: empty result, one notice, and the
    // cancelled state.
    io.Answer(QString::fromLatin1(TDokDomande::kSelezioneClassi), QVariant());
    QVERIFY(d.Esporta(richiesta(kLiceo, 2, 10)).isEmpty());
    QCOMPARE(io.Messages(), QStringList{"Esportazione annullata."});
    QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("ESPORTAZIONE ANNULLATA"));

    // Without a session the chooser's message, and nothing asked.
    TQxScriptedInteraction io2;
    TDokDriver d2(m_db, io2);
    // With session -1 the run stops before any question. A scripted answer would have stayed
    // pending, and none was given.
    QVERIFY(d2.Esporta(richiesta(kLiceo, 2, -1)).isEmpty());
    QCOMPARE(io2.Messages(), QStringList{TDokFineAnno::MessaggioNessunaSessione()});
}

// Each row locates one pupil's row for a SIDI subject after a run of class 1 and checks the
// wording written in the "Voto" field. The rows include rejected pupils, whose rows are still in
// the store.
void TestScrutini::voti_data()
{
    QTest::addColumn<int>("alunno");
    QTest::addColumn<QString>("materia");
    QTest::addColumn<QString>("voto");
    QTest::newRow("6") << 1001 << "A002" << "SEX";
    QTest::newRow("7") << 1001 << "A001" << "SETTE";
    QTest::newRow("10") << 1008 << "A002" << "DIECI";
    QTest::newRow("0") << 1006 << "A001" << "NON CLASSIFICATO";
    QTest::newRow("nc") << 1007 << "A002" << "NON CLASSIFICATO";
    QTest::newRow("ES") << 1008 << "I025" << "ESONERO";
    QTest::newRow("NA fuori da religione") << 1006 << "I025" << "ESONERO";
    QTest::newRow("X") << 1006 << "A002" << "-1";
    QTest::newRow("religione") << 1001 << "A004" << "Buono";
}

// The votes in SIDI wording, rejected pupils' rows included.
void TestScrutini::voti()
{
    QFETCH(int, alunno);
    QFETCH(QString, materia);
    QFETCH(QString, voto);
    TQxScriptedInteraction io;
    // Class 1 asks two religion keys (as in casiLimite), hence two answers. votoReligione grades
    // the "B - BUONO" row.
    io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), votoReligione);
    io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), votoReligione);
    io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
    TdmDokDataSetsAnagrafe anagrafe;
    TdmDokDataSetsRilevazioni rilevazioni;
    TdmDokDataSetsScrutini store;
    TDokContesto ctx(m_db, io, anagrafe, rilevazioni);
    ctx.TipoExport = 2;
    ctx.FiltroClassi = QStringLiteral("1");
    TDokFlussiScrutini::EseguiScrutiniAnalitici(ctx, store, kLiceo, kAnno, 10, QStringLiteral("SS"));
    QVERIFY(store.cdsScrutiniAnalitici.locate({"Cod_ALU_SIDI", "Cod_MAT_SIDI"}, {alunno, materia}));
    QCOMPARE(store.cdsScrutiniAnalitici.asString("Voto"), voto);
}

// The situation id goes in, the SIDI outcome code comes out, with 0 when the situation has no
// outcome.
void TestScrutini::codiceEsitoSidi_data()
{
    QTest::addColumn<int>("situazione");
    QTest::addColumn<int>("codice");
    QTest::newRow("ammesso") << 11 << 22;
    QTest::newRow("senza esito") << 12 << 0;
    QTest::newRow("non ammesso") << 13 << 27;
    QTest::newRow("frequenza 3") << 14 << 27;
    QTest::newRow("giudizio sospeso") << 17 << 46;
    QTest::newRow("anno non valido") << 5 << 27;
}

void TestScrutini::codiceEsitoSidi()
{
    QFETCH(int, situazione);
    QFETCH(int, codice);
    QCOMPARE(TDokFlussiScrutini::CodiceEsitoSIDI(m_db, situazione), codice);
}

void TestScrutini::votoNegativo_data()
{
    QTest::addColumn<int>("situazione");
    QTest::addColumn<int>("sessione");
    QTest::addColumn<bool>("negativo");
    QTest::newRow("cinque, sufficienza non indicata") << 2 << 10 << true;
    QTest::newRow("promosso nella differita") << 2 << 11 << false;
    QTest::newRow("tutti sufficienti") << 3 << 10 << false;
    QTest::newRow("non classificato") << 7 << 10 << true;
    QTest::newRow("esonerato, non un voto") << 8 << 10 << false;
}

// HaVotoNegativo depends on the session as well: the same situation 2 has a negative vote in
// session 10 but none in the deferred 11. SessioneDifferita is checked at the same time for every
// row.
void TestScrutini::votoNegativo()
{
    QFETCH(int, situazione);
    QFETCH(int, sessione);
    QFETCH(bool, negativo);
    QCOMPARE(TDokFlussiScrutini::HaVotoNegativo(m_db, situazione, sessione), negativo);
    QCOMPARE(TDokFlussiScrutini::SessioneDifferita(m_db, sessione), sessione == 11);
}

// The run's cache: a grade is asked once when answered; an empty answer or a
// cancel asks again; "Non si avvale" leaves the grade out without asking again.
void TestScrutini::mappaReligione()
{
    const QString domanda = QString::fromLatin1(TDokDomande::kVotoReligione);
    TQxScriptedInteraction io;
    TDokMappaReligione mappa(io);
    // Only one answer is scripted for both calls below. The second key differs in case and
    // surrounding spaces but is served from the cache without a question; the key list at the end
    // holds one "B - BUONO".
    io.Answer(domanda, QStringLiteral("Buono"));
    QCOMPARE(mappa.MappaVotoReligione("B", "BUONO"), "Buono");
    QCOMPARE(mappa.MappaVotoReligione(" b ", " buono"), "Buono");

    // An empty answer gives an empty grade and is not cached, so the next call asks again and
    // consumes "Ottimo". The third call is served from the cache.
    io.Answer(domanda, QStringLiteral(""));
    io.Answer(domanda, QStringLiteral("Ottimo"));
    QCOMPARE(mappa.MappaVotoReligione("O", "OTTIMO"), QString());
    QCOMPARE(mappa.MappaVotoReligione("O", "OTTIMO"), "Ottimo");
    QCOMPARE(mappa.MappaVotoReligione("O", "OTTIMO"), "Ottimo");

    // A null answer is a cancel: it shows "Mappaggio interrotto" once and leaves the key
    // unanswered, so the next call asks again.
    io.Answer(domanda, QVariant());
    io.Answer(domanda, QStringLiteral("Distinto"));
    QCOMPARE(mappa.MappaVotoReligione("D", "DISTINTO"), QString());
    QCOMPARE(io.Messages(), QStringList{"Mappaggio interrotto"});
    QCOMPARE(mappa.MappaVotoReligione("D", "DISTINTO"), "Distinto");

    // "Non si avvale" gives an empty grade but is remembered: the lower-case call is not asked
    // again, and the key list has one "NA - NON SI AVVALE".
    io.Answer(domanda, QStringLiteral("Non si avvale"));
    QCOMPARE(mappa.MappaVotoReligione("NA", "NON SI AVVALE"), QString());
    QCOMPARE(mappa.MappaVotoReligione("na", "non si avvale"), QString());
    // The answer "non classificato" also gives an empty grade; it is recorded in the cache like
    // the others.
    io.Answer(domanda, QStringLiteral("non classificato"));
    QCOMPARE(mappa.MappaVotoReligione("NC", "NC"), QString());
    QCOMPARE(io.PendingAnswers(), 0);

    QStringList chiavi;
    // The question's "Chiave" is the code and the description joined by " - ", both upper-cased.
    for (const auto &a : io.AskedQuestions())
        if (a.Question == domanda)
            chiavi << a.Details.value(QStringLiteral("Chiave")).toString();
    QCOMPARE(chiavi, (QStringList{"B - BUONO", "O - OTTIMO", "O - OTTIMO", "D - DISTINTO", "D - DISTINTO",
                                  "NA - NON SI AVVALE", "NC - NC"}));
    // Each question left a pair; the answered ones carry the grade.
    const QList<QPair<QString, QString>> attese{{"B - BUONO", "Buono"},       {"O - OTTIMO", "Ottimo"},
                                                {"O - OTTIMO", "Ottimo"},     {"D - DISTINTO", "Distinto"},
                                                {"D - DISTINTO", "Distinto"}, {"NA - NON SI AVVALE", "Non si avvale"},
                                                {"NC - NC", "non classificato"}};
    QCOMPARE(mappa.Cache(), attese);
}

// The religion dialog's answers through a whole run of the fixture, whose
// grade "B - BUONO" stands on five rows (two of pupils that reach the file): a
// grade; a cancel, then "not again" (offered only after the cancel); a cancel
// at every row; "Interrompi esportazione", which ends the run as any cancel,
// without file. The end message counts the rows left out for want of a grade.
void TestScrutini::religioneRisposte_data()
{
    // A null QVariant is a plain cancel. The two maps are the dialog's extra buttons, told apart
    // by "Azione".
    const QVariant annulla;
    const QVariant nonChiedere =
        QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(TDokDomande::kVotoReligioneNonChiedere)}};
    const QVariant interrompi =
        QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(TDokDomande::kVotoReligioneInterrompi)}};
    QTest::addColumn<QVariantList>("risposte");     // to "B - BUONO", in order
    QTest::addColumn<QList<bool>>("giaAnnullato");  // what each question said
    QTest::addColumn<int>("escluse");               // -1: no file
    QTest::newRow("voto") << QVariantList{QStringLiteral("Buono")} << QList<bool>{false} << 0;
    QTest::newRow("annulla, non chiedere più") << QVariantList{annulla, nonChiedere} << QList<bool>{false, true} << 5;
    QTest::newRow("annulla a ogni riga") << QVariantList{annulla, annulla, annulla, annulla, annulla}
                                         << QList<bool>{false, true, true, true, true} << 5;
    QTest::newRow("interrompi") << QVariantList{interrompi} << QList<bool>{false} << -1;
}

// Runs the four classes of the upper-secondary site in the final session, answering each "B -
// BUONO" question from risposte in order. When risposte runs out, value() gives a null answer.
void TestScrutini::religioneRisposte()
{
    QFETCH(QVariantList, risposte);
    QFETCH(QList<bool>, giaAnnullato);
    QFETCH(int, escluse);
    QTemporaryDir uscita;
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    const QString domanda = QString::fromLatin1(TDokDomande::kVotoReligione);
    QList<bool> detto;
    io.Answer(QString::fromLatin1(TDokDomande::kTipoScuola), tipoScuola(QStringLiteral("SUPERIORE")));
    io.Answer(QString::fromLatin1(TDokDomande::kSelezioneClassi), QStringLiteral("1, 2, 6, 7"));
    int prossima = 0;
    // Other keys get "Non si avvale" at once and are not recorded in detto, so detto holds exactly
    // one entry per "B - BUONO" question.
    const auto rispondi = [&](const QVariantMap &dd) -> QVariant {
        if (dd.value(QStringLiteral("Chiave")).toString() != QLatin1String("B - BUONO"))
            return QStringLiteral("Non si avvale");
        detto << dd.value(QStringLiteral("GiaAnnullato")).toBool();
        if (!dd.contains(QStringLiteral("Verifica")) || dd.value(QStringLiteral("Verifica")).toBool())
            return QVariant(); // an export is not a check: the answers then no longer match
        return risposte.value(prossima++);
    };
    for (int i = 0; i < risposte.size(); ++i)
        io.AnswerWith(domanda, rispondi);
    if (escluse >= 0) {
        // The extra answer covers the other religion key, asked after "B - BUONO". In the
        // "interrompi" row the run stops at the first question, so that answer and the rest are
        // not scripted.
        io.AnswerWith(domanda, rispondi);
        io.Answer(QString::fromLatin1(TDokDomande::kRiepilogoEsiti), QVariant());
        io.Answer(QString::fromLatin1(TDokDomande::kDatiNonImportati), true);
        io.Answer(QStringLiteral("folder"), uscita.path());
    }

    const QString file = d.Esporta(richiesta(kLiceo, 2, 10));
    QCOMPARE(io.PendingAnswers(), 0);
    QCOMPARE(detto, giaAnnullato);
    // Even a stopped run leaves no file in the driver's working folder.
    QVERIFY(QDir(d.CartellaFlussi).entryList(QDir::Files).isEmpty());
    const QStringList messaggi = io.Messages();
    if (escluse < 0) {
        QVERIFY(file.isEmpty());
        QVERIFY(QDir(uscita.path()).isEmpty());
        QCOMPARE(messaggi, QStringList{"Esportazione annullata."});
        QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("ESPORTAZIONE ANNULLATA"));
        // The last question the run asked is the notice, with type "Informazione".
        QCOMPARE(io.AskedQuestions().last().Details.value(QStringLiteral("type")).toString(), QStringLiteral("Informazione"));
        // The stop was this run's only: the next one starts clean.
        QVERIFY(!TQxArresto::LavoroInterrotto());
        return;
    }
    QVERIFY(!file.isEmpty());
    const QByteArray scritto = leggi(file);
    // Two of the five "B - BUONO" rows reach the file, so a grade gives two matches. Any exclusion
    // removes both.
    QCOMPARE(scritto.count("|RELIGIONE|Buono|"), escluse == 0 ? 2 : 0);
    QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("ESPORTAZIONE CONCLUSA"));
    QVERIFY(messaggi.last().startsWith(QStringLiteral("Esportazione conclusa correttamente.")));
    // With an exclusion the end message appends the count after "\r\r\n", e.g. "Righe di religione
    // escluse: 5 (voto non associato)"; with none, no note is appended.
    const QString nota = QStringLiteral("Righe di religione escluse: %1 (voto non associato)").arg(escluse);
    QCOMPARE(messaggi.last().endsWith(QStringLiteral("\r\r\n") + nota), escluse > 0);
    // Each plain cancel in risposte shows one "Mappaggio interrotto": one in the second row, five
    // in the third, none in the others.
    QCOMPARE(int(messaggi.count(QStringLiteral("Mappaggio interrotto"))), int(risposte.count(QVariant())));
}

// "Interrompi esportazione" during a check-only run ends it as any cancel,
// and the notice says what was cancelled: the check, not an export.
void TestScrutini::religioneInterrompiNellaVerifica()
{
    TQxScriptedInteraction io;
    TDokDriver d(m_db, io);
    // The request below carries TipoScuolaVerifica, so the type question is not asked, and a check
    // writes nothing, so no folder is asked.
    io.Answer(QString::fromLatin1(TDokDomande::kSelezioneClassi), QStringLiteral("1, 2, 6, 7"));
    bool verifica = false; // the question tells the dialog it is a check, for its stop button
    io.AnswerWith(QString::fromLatin1(TDokDomande::kVotoReligione), [&verifica](const QVariantMap &dd) -> QVariant {
        verifica = dd.value(QStringLiteral("Verifica")).toBool();
        return QVariantMap{{QStringLiteral("Azione"), QString::fromLatin1(TDokDomande::kVotoReligioneInterrompi)}};
    });
    TDokDriver::Richiesta r = richiesta(kLiceo, 2, 10);
    r.SoloVerifica = true;
    // The check takes its school type from the request instead of a question.
    r.TipoScuolaVerifica = QStringLiteral("SUPERIORE");
    QCOMPARE(d.Esporta(r), QString());
    QCOMPARE(io.PendingAnswers(), 0);
    QCOMPARE(io.Messages(), QStringList{"Verifica annullata."});
    QCOMPARE(d.Contesto.StatoEsportazione, QStringLiteral("VERIFICA ANNULLATA"));
    QVERIFY(verifica);
    QCOMPARE(io.AskedQuestions().last().Details.value(QStringLiteral("type")).toString(), QStringLiteral("Informazione"));
}

void TestScrutini::annoFile_data()
{
    // The start year goes in, and the year part of a kind-2 file name comes out: the start year
    // followed by the last two digits of the next year read as a number. So 2005 gives "2005" +
    // "6" from 06, not "200506".
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QString>("parte");
    QTest::newRow("2016") << "2016" << "201617";
    QTest::newRow("2009") << "2009" << "200910";
    QTest::newRow("2005") << "2005" << "20056";
}

void TestScrutini::annoFile()
{
    QFETCH(QString, inizio);
    QFETCH(QString, parte);
    QCOMPARE(TdmDokDataSetsScrutini::AnnoFileScrutini(inizio), parte);
}

// A kind-3 writer that fails on its second file takes the first one away too and
// lists neither, so that nothing of the call is left behind or packed.
void TestScrutini::scritturaInterrotta()
{
    // Calls the store's writer directly with one outcome record, into a folder prepared so that
    // writing the data file fails.
    QTemporaryDir cartella;
    TdmDokDataSetsScrutini store;
    store.cdsScrutini_3_4.append({"XXPS00000X", 2016, 1011, 1, 0, 22, QVariant(), 0, QString()});
    const QString n = QStringLiteral("XXPS00000XABCDE1000201600EFNORV20120626201706301200");
    // A directory already holding the data file's name cannot be opened as a file, so the second
    // file's write fails after the ".dat" header has been written.
    QVERIFY(QDir(cartella.path()).mkdir(n + "001TB_ALU_ESI_FIN.TXT")); // a folder in the file's place
    // The list already holds an entry, to show a failure leaves it exactly as it was, with nothing
    // added.
    QStringList elenco{QStringLiteral("gia-in-elenco")};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             store.SalvaFlussiScrutini(elenco, cartella.path() + '/', "XXPS00000X", "ABCDE", "1000",
                                                       "2016", "00EF", "NORV", "20120626", "201706301200", 3));
    QCOMPARE(elenco, QStringList{"gia-in-elenco"});
    // The header written before the failure is removed, so nothing of the call is left in the
    // folder.
    QVERIFY(!QFile::exists(cartella.filePath("##" + n + ".dat")));
}

// The test runs with a QCoreApplication, without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestScrutini)
#include "test_scrutini.moc"
