/*
 * Tests the ways a program talks to its user without windows. TQxScriptedInteraction answers from
 * answers queued beforehand and records every message and question. TQxBatchInteraction writes
 * each message to a stdio stream, labelled with its kind in Italian, and answers from values set
 * on it or fails. Also tested are TQxSecrets::ReadFirstLine, which reads a password file, and
 * TQxWizardPaths, which walks lists of page numbers. Batch output goes to a std::tmpfile and is
 * read back with readBack.
 */
#include "TQxBatchInteraction.h"
#include "TQxScriptedInteraction.h"
#include "TQxWizardPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Returns everything written to f so far. The flush pushes out buffered output, and the rewind is
// needed because the writes left the position at the end.
QString readBack(std::FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray all;
    char buffer[4096];
    size_t n;
    // Reads in 4096-byte chunks until fread returns 0 at end of file.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        all.append(buffer, qsizetype(n));
    return QString::fromLocal8Bit(all);
}

} // namespace

class TestInteraction : public QObject
{
    Q_OBJECT
private slots:
    void scriptedAnswersInOrderAndRecords()
    {
        TQxScriptedInteraction ui;
        // Answers are queued by kind: "message" answers yes/no prompts, "folder" answers
        // BrowseFolder, and a question name answers Ask.
        ui.Answer(QStringLiteral("message"), mrYes);
        ui.Answer(QStringLiteral("folder"), QStringLiteral("/tmp/out"));
        ui.Answer(QStringLiteral("sede"), 7);

        // A message with OK alone takes no queued answer, yet it is still recorded. That is why
        // four questions are counted below although only three answers were queued.
        QCOMPARE(ui.ShowInformation(QStringLiteral("Primo")), int(mrOk)); // OK alone needs no answer
        QVERIFY(ui.Confirm(QStringLiteral("Procedere?")));
        QCOMPARE(ui.BrowseFolder(QStringLiteral("Cartella"), QString()), QStringLiteral("/tmp/out"));
        QCOMPARE(ui.Ask(QStringLiteral("sede"), {{QStringLiteral("text"), QStringLiteral("XXIC00000X")}}).toInt(), 7);

        // Only the texts of ShowInformation and Confirm are listed, in call order.
        QCOMPARE(ui.Messages(), QStringList({"Primo", "Procedere?"}));
        QCOMPARE(ui.AskedQuestions().size(), 4);
        // Index 3 is the Ask call; its Text comes from the "text" entry of the details it was
        // given.
        QCOMPARE(ui.AskedQuestions().at(3).Question, QStringLiteral("sede"));
        QCOMPARE(ui.AskedQuestions().at(3).Text, QStringLiteral("XXIC00000X"));
        // Index 1 is the Confirm call, recorded with buttons set to "YesNo".
        QCOMPARE(ui.AskedQuestions().at(1).Details.value("buttons").toString(), QStringLiteral("YesNo"));
        // All three queued answers were used up.
        QCOMPARE(ui.PendingAnswers(), 0);
    }

    void scriptedRefusesUnexpectedQuestions()
    {
        TQxScriptedInteraction ui;
        // With nothing queued, any question that needs an answer throws std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ui.Confirm(QStringLiteral("?")));
        ui.Answer(QStringLiteral("folder"), QString());
        // An answer of the wrong kind is also refused: the queued "folder" answer cannot serve
        // Ask("sede").
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ui.Ask(QStringLiteral("sede"), {}));
    }

    void scriptedLoginCancelAndAnswer()
    {
        TQxScriptedInteraction ui;
        // A null QVariant stands for a cancelled login, so the first Login returns an empty
        // result.
        ui.Answer(QStringLiteral("login"), QVariant());
        // A map answer gives only the Password; Database is kept from the proposal.
        ui.Answer(QStringLiteral("login"), QVariantMap{{"Password", "segreta"}});
        TQxLoginData proposal{QStringLiteral("srv:/db.fdb"), QStringLiteral("SYSDBA"), QString(), true};
        QVERIFY(!ui.Login(proposal));
        const auto login = ui.Login(proposal);
        QVERIFY(login);
        QCOMPARE(login->Database, QStringLiteral("srv:/db.fdb"));
        QCOMPARE(login->Password, QStringLiteral("segreta"));
    }

    void batchPrintsMessagesWithTheirKind()
    {
        std::FILE *out = std::tmpfile();
        {
            // Scoped so the batch object is gone before the file is read back.
            TQxBatchInteraction ui(out);
            // The "\r\n" inside the message comes out as "\n", as the expected text shows.
            ui.ShowError(QStringLiteral("Esportazione annullata.\r\nRiga due"));
            ui.ShowWarning(QStringLiteral("Attenzione"));
            // With no yes/no answer set, Confirm answers No and prints that choice.
            QCOMPARE(ui.Confirm(QStringLiteral("Continuare?")), false);
            ui.SetYesNoAnswer(mrYes);
            QCOMPARE(ui.Confirm(QStringLiteral("Davvero?")), true);
        }
        const QString text = readBack(out);
        std::fclose(out);
        QCOMPARE(text, QStringLiteral("Errore: Esportazione annullata.\nRiga due\n"
                                      "Avviso: Attenzione\n"
                                      "Conferma: Continuare? -> No\n"
                                      "Conferma: Davvero? -> Sì\n"));
    }

    void batchAnswersFromOptions()
    {
        std::FILE *out = std::tmpfile();
        TQxBatchInteraction ui(out);
        // With no folder set, the batch object throws std::runtime_error instead of asking.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ui.BrowseFolder(QStringLiteral("Cartella"), QString()));
        ui.SetFolder(QStringLiteral("/srv/export"));
        QCOMPARE(ui.BrowseFolder(QStringLiteral("Cartella"), QString()), QStringLiteral("/srv/export"));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ui.Ask(QStringLiteral("tipoScuola"), {}));
        // The handler receives the details map given to Ask; here it returns the "iniziale" entry.
        ui.SetHandler(QStringLiteral("tipoScuola"), [](const QVariantMap &d) { return d.value("iniziale"); });
        QCOMPARE(ui.Ask(QStringLiteral("tipoScuola"), {{"iniziale", "MEDIA"}}).toString(), QStringLiteral("MEDIA"));

        // The login set here replaces the proposal: the proposal's database and user name are both
        // ignored.
        ui.SetLogin({QStringLiteral("/db/scuola.fdb"), QStringLiteral("OPERATORE"), QStringLiteral("pw"), false}, true);
        const auto login = ui.Login({QStringLiteral("altro.fdb"), QStringLiteral("SYSDBA"), QString(), false});
        QVERIFY(login);
        QCOMPARE(login->Database, QStringLiteral("/db/scuola.fdb"));
        QCOMPARE(login->UserName, QStringLiteral("OPERATORE"));
        QCOMPARE(login->Password, QStringLiteral("pw"));
        std::fclose(out);
    }

    void batchProgressPrintsPlainThinnedLines()
    {
        std::FILE *out = std::tmpfile();
        {
            TQxBatchInteraction ui(out);
            ui.WaitShow(QStringLiteral("Aggiornamento dati in corso"), 0, 2500);
            // 2500 steps of 1 print only at counts 1, 1000 and 2000; reaching 2500 itself adds no
            // line.
            for (int i = 0; i < 2500; ++i)
                ui.WaitStep(1, QString());
            ui.WaitHide();
        }
        // SkipEmptyParts drops the empty piece after the final newline.
        const QStringList lines = readBack(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::fclose(out);
        // Not a terminal: the status, the first count, then one line per thousand.
        QCOMPARE(lines, QStringList({"Aggiornamento dati in corso", "Aggiornamento dati in corso 1/2500",
                                     "Aggiornamento dati in corso 1000/2500", "Aggiornamento dati in corso 2000/2500"}));
    }

    void secretFileGivesItsFirstLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("secret");
        QTest::newRow("unix line end") << QByteArray("s3greta\nseconda\n") << "s3greta";
        QTest::newRow("windows line end") << QByteArray("s3greta\r\nseconda") << "s3greta";
        QTest::newRow("no line end") << QByteArray("s3greta") << "s3greta";
        // Blanks are not trimmed; only the line end is cut, whether it is "\n" or "\r\n".
        QTest::newRow("blanks kept") << QByteArray(" a b \n") << " a b ";
        // An empty file gives an empty string, not an error, unlike a missing file below.
        QTest::newRow("empty file") << QByteArray() << "";
    }
    void secretFileGivesItsFirstLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, secret);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("pw")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(TQxSecrets::ReadFirstLine(f.fileName()), secret);
    }

    void missingSecretFileIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TQxSecrets::ReadFirstLine(QStringLiteral("/nonesiste/pw")));
    }

    void wizardPathsMoveAlongTheActivePath()
    {
        TQxWizardPaths paths;
        // A path is a list of page numbers separated by ';'. Activating a path starts the walk at
        // its first page.
        paths.AddPath(QStringLiteral("DEFAULT"), QStringLiteral("0;1"));
        paths.AddPath(QStringLiteral("TRE"), QStringLiteral("0;1;2"));
        paths.AddPath(QStringLiteral("SALTO"), QStringLiteral("0;2;5"));
        paths.Activate(QStringLiteral("TRE"));
        QCOMPARE(paths.CurrentPage(), 0);
        // Back on the first page returns false and leaves the page unchanged.
        QVERIFY(!paths.Back());
        QVERIFY(paths.Next());
        QCOMPARE(paths.CurrentPage(), 1);
        QVERIFY(paths.Next());
        QCOMPARE(paths.CurrentPage(), 2);
        // Next on the last page returns false and stays on page 2.
        QVERIFY(!paths.Next());
        QCOMPARE(paths.CurrentPage(), 2);
        QVERIFY(paths.Back());
        QCOMPARE(paths.CurrentPage(), 1);

        // Activating another path resets to that path's first page, even though TRE was at page 1.
        paths.Activate(QStringLiteral("SALTO"));
        QCOMPARE(paths.CurrentPage(), 0);
        // NextPage and PreviousPage read the neighbours on the active path without moving. On
        // "0;2;5", standing at 2, they give 5 and 0.
        QCOMPARE(paths.NextPage(), 2);
        QVERIFY(paths.Next());
        QCOMPARE(paths.NextPage(), 5);
        QCOMPARE(paths.PreviousPage(), 0);

        paths.Activate(QStringLiteral("DEFAULT"));
        QVERIFY(paths.Next());
        // On "0;1", page 1 is the last page, so CanGoNext turns false.
        QVERIFY(!paths.CanGoNext());
        QCOMPARE(paths.CurrentPage(), 1);
    }

    void wizardPathsRefuseBadDefinitions()
    {
        TQxWizardPaths paths;
        // A non-number, an empty definition and an unknown path name all throw std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, paths.AddPath(QStringLiteral("X"), QStringLiteral("0;a")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, paths.AddPath(QStringLiteral("X"), QString()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, paths.Activate(QStringLiteral("NESSUNO")));
    }
};

QTEST_GUILESS_MAIN(TestInteraction)
#include "test_interaction.moc"
