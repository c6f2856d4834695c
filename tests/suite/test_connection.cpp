/*
 * Opens TQxSQLConnection against Firebird databases that each test builds on the fly, and checks
 * both when it opens and what it says when it refuses. TQxScriptedInteraction answers the "login"
 * question in advance and records the questions asked and the messages shown, so the tests can
 * inspect the dialogue without a window. Open compares the row for code KA in TVER_VERSIONE
 * against DatabaseVersion; the rows cover an equal, a higher and a lower version, a missing row, a
 * missing file, an unreachable server, a database without the table and a cancelled login.
 * LoadSettings is checked on its own, against a small ini file.
 */
#include "DemoData.h"
#include "FirebirdDatabase.h"
#include "LoadEnumValues.h"
#include "TQxScriptedInteraction.h"
#include "TQxSQLConnection.h"

#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Versions = QList<QPair<QString, QString>>;

namespace {

// A database whose version table holds the given rows (code, version).
QString makeDatabase(const QTemporaryDir &dir, const QList<QPair<QString, QString>> &versions)
{
    // The counter is shared by every call, so each database and setup connection gets its own name
    // even in different folders: the second call makes scuola2.fdb and setup2.
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("scuola%1.fdb").arg(++n));
    schooldb::createDatabaseFile(path);
    const QString name = QStringLiteral("setup%1").arg(n);
    {
        QSqlDatabase db = schooldb::addConnection(name, path);
        schooldb::openOrThrow(db);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE TVER_VERSIONE (SVERCODDB VARCHAR(10) NOT NULL, "
                                   "SVERNUMERO VARCHAR(20) NOT NULL)")))
            qFatal("create");
        for (const auto &v : versions) {
            q.prepare(QStringLiteral("INSERT INTO TVER_VERSIONE VALUES (:C, :V)"));
            q.bindValue(QStringLiteral(":C"), v.first);
            q.bindValue(QStringLiteral(":V"), v.second);
            if (!q.exec())
                qFatal("insert");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return path;
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void opensWhenTheVersionIsHighEnough_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same as Dok") << "6.95.13" << "6.95.13";
        QTest::newRow("newer than Zup") << "6.95.13" << "5.36.0";
        // The versions compare by number, not as text: 6.95.100 is higher than 6.95.13, although
        // "100" sorts before "13".
        QTest::newRow("newer release") << "6.95.100" << "6.95.13";
    }
    void opensWhenTheVersionIsHighEnough()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Only the KA row is compared; XX is a row under another code that Open must pass over.
        const QString path = makeDatabase(dir, {{"XX", "1.0"}, {"KA", stored}});
        TQxSQLConnection conn;
        conn.DatabaseVersion = expected;
        conn.Database = path;
        TQxScriptedInteraction ui;
        // An empty answer accepts the login with the connection's own values.
        ui.Answer(QStringLiteral("login"), QVariantMap{});
        QVERIFY(conn.Open(ui));
        QVERIFY(conn.Connected());
        QSqlQuery q(conn.Connection());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM TVER_VERSIONE")));
        QVERIFY(q.next());
        // Both rows are still there, so opening left the version table untouched.
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(ui.Messages().isEmpty());
        // The embedded engine needs no password: the login says so.
        QCOMPARE(ui.AskedQuestions().first().Details.value("PasswordNeeded").toBool(), false);
    }

    // The demo institute opens for both programs and serves the school years.
    void opensTheDemoDatabase_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::newRow("Dok") << "6.95.13";
        QTest::newRow("Zup") << "5.36.0";
    }
    void opensTheDemoDatabase()
    {
        QFETCH(QString, expected);
        // Static, so both rows share a single demo database, which is built only on the first run.
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.fdb"));
        if (!QFile::exists(path))
            schooldb::createDemoDatabase(path, schooldb::DemoOptions{40, 1});
        TQxSQLConnection conn;
        conn.DatabaseVersion = expected;
        conn.Database = path;
        TQxScriptedInteraction ui;
        ui.Answer(QStringLiteral("login"), QVariantMap{});
        QVERIFY(conn.Open(ui));
        const auto years = LoadEnumValues(conn.Connection(),
                                          QStringLiteral("SELECT DISTINCT VAns.iAnsId, VAns.sAnsAnnoDesc  FROM "
                                                         "VAns_AnniScolast VAns ORDER BY VAns.iAnsValore"));
        QStringList labels;
        for (const auto &y : years)
            labels << y.Text + QLatin1Char('=') + QString::number(y.Id);
        // The ids follow the iAnsValore order, shown as text=id.
        QCOMPARE(labels, QStringList({"2015/2016=1", "2016/2017=2", "2021/2022=3"}));
    }

    void refusesWithAMessage_data()
    {
        QTest::addColumn<Versions>("versions");
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<QString>("message");
        // 6.95.9 is lower than 6.95.13, because 9 < 13 when compared as numbers.
        QTest::newRow("lower version") << Versions{{"KA", "6.95.9"}} << false
                                       << "La versione del database (6.95.9) è inferiore a quella richiesta dal "
                                          "programma (6.95.13).\r\nAggiornare il database prima di proseguire.";
        // A row exists, but not under code KA.
        QTest::newRow("no row for the code") << Versions{{"KB", "9.0"}} << false
                                             << "non riporta la propria versione (codice KA).";
        // The versions are not used here: no file is created.
        QTest::newRow("missing file") << Versions{} << true << "non esiste.";
    }
    void refusesWithAMessage()
    {
        QFETCH(Versions, versions);
        QFETCH(bool, missingFile);
        QFETCH(QString, message);
        QTemporaryDir dir;
        TQxSQLConnection conn;
        conn.DatabaseVersion = QStringLiteral("6.95.13");
        conn.Database = missingFile ? dir.filePath(QStringLiteral("manca.fdb")) : makeDatabase(dir, versions);
        TQxScriptedInteraction ui;
        ui.Answer(QStringLiteral("login"), QVariantMap{});
        QVERIFY(!conn.Open(ui));
        QVERIFY(!conn.Connected());
        QCOMPARE(ui.Messages().size(), 1);
        // Only the end of the message is compared; the first line is printed if it fails.
        QVERIFY2(ui.Messages().first().endsWith(message), qPrintable(ui.Messages().first()));
        // The refusal is the last question asked, and it is of type "Errore".
        QCOMPARE(ui.AskedQuestions().last().Details.value("type").toString(), QStringLiteral("Errore"));
        // LastError keeps the same text that was shown.
        QCOMPARE(conn.LastError(), ui.Messages().first());
    }

    void failedServerLoginIsReported()
    {
        // Nothing listens on this port: the login fails and says why.
        TQxSQLConnection conn;
        conn.DatabaseVersion = QStringLiteral("6.95.13");
        // A server address at port 1 of the local host, where nothing answers.
        conn.Database = QStringLiteral("127.0.0.1/1:/nessuno/scuola.fdb");
        TQxScriptedInteraction ui;
        // A server address asks for a password, so the scripted answer provides one.
        ui.Answer(QStringLiteral("login"), QVariantMap{{"Password", "x"}});
        QVERIFY(!conn.Open(ui));
        QVERIFY(!conn.Connected());
        QCOMPARE(ui.AskedQuestions().first().Details.value("PasswordNeeded").toBool(), true);
        QVERIFY2(ui.Messages().first().startsWith(QStringLiteral("Il server del database non risponde all'indirizzo "
                                                                 "127.0.0.1/1:/nessuno/scuola.fdb")),
                 qPrintable(ui.Messages().first()));
    }

    // A database without the version table: one plain sentence, and no warning of
    // the SQL driver on the way.
    void foreignDatabaseIsNotOurs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("altro.fdb"));
        schooldb::createDatabaseFile(path);
        // From here on, any warning, including ones from the SQL driver, fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        TQxSQLConnection conn;
        conn.DatabaseVersion = QStringLiteral("6.95.13");
        conn.Database = path;
        TQxScriptedInteraction ui;
        ui.Answer(QStringLiteral("login"), QVariantMap{});
        QVERIFY(!conn.Open(ui));
        QCOMPARE(ui.Messages(), QStringList{QStringLiteral("Il database %1 non è un database della scuola oppure è "
                                                           "di una versione troppo vecchia.")
                                                .arg(path)});
    }

    void cancelledLoginStaysClosedSilently()
    {
        TQxSQLConnection conn;
        conn.DatabaseVersion = QStringLiteral("6.95.13");
        TQxScriptedInteraction ui;
        // A null answer cancels the login: Open fails and shows no message.
        ui.Answer(QStringLiteral("login"), QVariant());
        QVERIFY(!conn.Open(ui));
        QVERIFY(!conn.Connected());
        QVERIFY(ui.Messages().isEmpty());
    }

    void settingsComeFromTheIniFile()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("database.ini"));
        {
            // The settings are written to the file when s is destroyed at the end of this block,
            // before LoadSettings reads them.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Database/Database"), QStringLiteral("server/3051:/dati/scuola.fdb"));
            // The ini key User fills UserName.
            s.setValue(QStringLiteral("Database/User"), QStringLiteral("SEGRETERIA"));
        }
        TQxSQLConnection conn;
        conn.LoadSettings(ini);
        QCOMPARE(conn.Database, QStringLiteral("server/3051:/dati/scuola.fdb"));
        QCOMPARE(conn.UserName, QStringLiteral("SEGRETERIA"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
