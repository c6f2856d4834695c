/*
 * Drives the booking-code request of TdmDokPrenota against a simulated SIDI service over HTTPS.
 * Login answers come from a scripted interaction instead of the dialog. initTestCase builds one
 * demo school database, moves the working and main directories into a temporary folder and starts
 * the simulator once for the whole run. init empties the booking table and resets the simulator's
 * request log, its injected faults and the transport's extra header, so each test starts with no
 * stored code and no recorded request. Tests seed codes with store, call the service, then compare
 * the table read by rows and the request count.
 */
#include "Base64.h"
#include "DemoData.h"
#include "DokSidiLogin.h"
#include "TQxParam.h"
#include "HttpTransport.h"
#include "SchoolDatabase.h"
#include "SidiConfig.h"
#include "SidiSimulator.h"
#include "TDokRIOPrenota.h"
#include "TQxScriptedInteraction.h"
#include "TdmDokPrenota.h"
#include "SoapError.h"
#include "TfmDokLogin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using sidisim::SidiSimulator;
using sidisim::SimInjection;

namespace {

// The site the simulator answers with the five-character code K7Q2M; this is the only site here
// whose answer is a usable code.
const QString kSite = QStringLiteral("XXIC00000X");
// Label of demo year id 2, so a row stored with year "2" reads back through rows under this label.
const QString kYear = QStringLiteral("2016/2017");

// Stored rows of the booking table: (site, year label or "-", code).
using Rows = QList<QStringList>;

// Builds the map that a login answer carries, with keys Utente and Password; the defaults are an
// account the simulator accepts, and the batch-answer test compares its result with this map.
QVariantMap credentials(const QString &user = QStringLiteral("segreteria"),
                        const QString &password = QStringLiteral("Pw.2016"))
{
    return {{QStringLiteral("Utente"), user}, {QStringLiteral("Password"), password}};
}

} // namespace

class TestBooking : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the demo database file inside the temporary folder.
    QString m_db;
    // Started once and shared by every test; its request log shows whether a call reached the
    // service, and therefore whether a login happened.
    std::unique_ptr<SidiSimulator> m_sim;
    // Connection named "booking"; cleanupTestCase closes it and removes it under that name.
    QSqlDatabase m_conn;

    // Runs one unprepared statement on the test connection; a failure ends the current test, with
    // the SQL as the message.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_conn);
        if (!q.exec(sql))
            QFAIL(qPrintable(sql));
    }

    // Inserts one booking row with an id taken from PYSETGETID; an empty yearId stores a row
    // without a year, which rows shows with "-" as its label.
    void store(const QString &site, const QString &yearId, const QString &code)
    {
        QSqlQuery q(m_conn);
        q.prepare(QStringLiteral("INSERT INTO TSCOD_CODICETEVO (ISCODID, SSCODMECC, SSCODPRENOTAZIONE, IANSID) "
                                 "VALUES ((SELECT L_ICNTID FROM PYSETGETID('TSCOD_CODICETEVO', 0)), :M, :C, :Y)"));
        q.bindValue(QStringLiteral(":M"), site);
        q.bindValue(QStringLiteral(":C"), code);
        // A null QVariant of type Int binds SQL NULL; otherwise the text goes through toInt, so
        // "2" binds year id 2.
        q.bindValue(QStringLiteral(":Y"), yearId.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(yearId.toInt()));
        QVERIFY(q.exec());
    }

    // Returns every booking row as site, year label and code, ordered by site and then label; a
    // null code becomes "<null>", so it stays distinct from an empty code.
    Rows rows()
    {
        QSqlQuery q(m_conn);
        // The LEFT JOIN keeps rows whose year id is null or has no label, and COALESCE turns their
        // label into "-".
        q.exec(QStringLiteral("SELECT s.SSCODMECC, COALESCE(a.SANSANNODESC, '-'), s.SSCODPRENOTAZIONE "
                              "FROM TSCOD_CODICETEVO s LEFT JOIN VANS_ANNISCOLAST a ON a.IANSID = s.IANSID "
                              "ORDER BY 1, 2"));
        Rows r;
        while (q.next())
            r.append({q.value(0).toString(), q.value(1).toString(),
                      q.value(2).isNull() ? QStringLiteral("<null>") : q.value(2).toString()});
        return r;
    }

private slots:
    void initTestCase()
    {
        // The response dump goes to usr/Tevo/SogeiCert/ in the main directory, never
        // beside the working folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        // The working folder becomes bin inside the temporary folder and the main directory
        // becomes its sibling main; responseIsDumpedPrivately expects the dump under main and
        // nothing at usr in the temporary folder itself.
        QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("bin"))));
        TQxParam::SetMainDir(m_dir.filePath(QStringLiteral("main")));

        m_db = m_dir.filePath(QStringLiteral("scuola.fdb"));
        // The demo institute: years 1 = 2015/2016 and 2 = 2016/2017.
        schooldb::createDemoDatabase(m_db, schooldb::DemoOptions{40, 1});
        // The named connection lets cleanupTestCase remove exactly this one.
        m_conn = schooldb::openSchoolDatabase(QStringLiteral("booking"), m_db);

        sidisim::SimFixture fixture;
        // Two accounts that the simulator accepts; credentialsLineOnTheWire logs in with each of
        // them in turn.
        fixture.users.insert(QStringLiteral("segreteria"), QStringLiteral("Pw.2016"));
        fixture.users.insert(QStringLiteral("dirigente"), QStringLiteral("Altra.Pw"));
        // Answers per site: kSite gets a five-character code, and the three XXEE sites get four
        // characters, six characters or a message, which the odd-answer tests expect to be stored
        // but not returned.
        fixture.bookingCodes.insert(kSite, QStringLiteral("K7Q2M"));
        fixture.bookingCodes.insert(QStringLiteral("XXEE00004X"), QStringLiteral("ABCD"));
        fixture.bookingCodes.insert(QStringLiteral("XXEE00006X"), QStringLiteral("ABCDEF"));
        fixture.bookingCodes.insert(QStringLiteral("XXEE0000MX"), QStringLiteral("Scuola non abilitata"));
        m_sim = std::make_unique<SidiSimulator>(fixture);
        SidiSimulator::Options options;
        // HTTPS, with certificates under cert in the temporary folder;
        // obtainsStoresAndReusesTheCode checks the scheme of the base URL.
        options.https = true;
        options.certDir = m_dir.filePath(QStringLiteral("cert"));
        m_sim->start(options);
        // Makes the simulator's configuration the current one on the client side for the rest of
        // the run.
        sidi::SidiConfig::setCurrent(m_sim->config());
    }

    void init()
    {
        // Every test starts with an empty booking table, so only store and the service decide what
        // rows returns.
        exec(QStringLiteral("DELETE FROM TSCOD_CODICETEVO"));
        // Clearing the log makes request counts count per test, and clearing injections keeps a
        // fault from an earlier test out of this one.
        m_sim->clearRequests();
        m_sim->clearInjections();
        sidi::HttpTransport::setExtraHeader(QString());
    }

    void cleanupTestCase()
    {
        // The connection handle is closed and released before removeDatabase, because Qt warns
        // when a connection is removed while still in use.
        m_conn.close();
        m_conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("booking"));
        // Leaves the temporary folder before QTemporaryDir deletes it.
        QDir::setCurrent(QDir::tempPath());
    }

    // Login over HTTPS, a code from SIDI stored, then reused without a login.
    void obtainsStoresAndReusesTheCode()
    {
        TQxScriptedInteraction ui;
        // One prepared answer to the login question. The interaction records each question it is
        // asked, so the URL shown at login can be checked below.
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials());
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        // Nothing is stored and the call is not forced, so it asks the service once, returns K7Q2M
        // and stores it under kYear.
        prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), false, kYear, code);
        QCOMPARE(code, QStringLiteral("K7Q2M"));
        QCOMPARE(rows(), (Rows{{kSite, kYear, "K7Q2M"}}));
        QCOMPARE(m_sim->requests().size(), 1);
        QVERIFY(m_sim->baseUrl().scheme() == QLatin1String("https"));
        // The login question carries the service address: the simulator's base URL without its
        // trailing slash, followed by the booking service path.
        QCOMPARE(ui.AskedQuestions().first().Details.value("URL").toString(),
                 m_sim->baseUrl().toString(QUrl::StripTrailingSlash)
                     + QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort"));

        TQxScriptedInteraction silent; // no prepared answer: a login would fail the test
        TdmDokPrenota again(m_conn, silent);
        // The code stored by the first call is valid, so this call reads it from the table and the
        // request count stays at one.
        prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), false, kYear, code);
        QCOMPARE(code, QStringLiteral("K7Q2M"));
        QCOMPARE(m_sim->requests().size(), 1);
    }

    void storedCodeDecidesWhetherToAsk_data()
    {
        // The stored code for kSite decides the outcome. Five characters is valid and is reused
        // unless the call is forced. Four, six or no characters make the call ask the service
        // again.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("asks");
        QTest::newRow("valid code kept") << "ZZZZZ" << false << false;
        QTest::newRow("valid code, forced") << "ZZZZZ" << true << true;
        QTest::newRow("4 characters") << "ZZZZ" << false << true;
        QTest::newRow("6 characters") << "ZZZZZZ" << false << true;
        QTest::newRow("empty") << "" << false << true;
    }
    void storedCodeDecidesWhetherToAsk()
    {
        QFETCH(QString, stored);
        QFETCH(bool, force);
        QFETCH(bool, asks);
        // Year id 2 is kYear in the demo database, so this is the row the call reads.
        store(kSite, QStringLiteral("2"), stored);
        TQxScriptedInteraction ui;
        // Only cases that should reach the service get a login answer, so a login in any other
        // case finds none.
        if (asks)
            ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials());
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), force, kYear, code);
        QCOMPARE(code, asks ? QStringLiteral("K7Q2M") : stored);
        QCOMPARE(m_sim->requests().size(), asks ? 1 : 0);
        // Either way exactly one row remains: the kept code, or the new code replacing it in the
        // same year.
        QCOMPARE(rows(), (Rows{{kSite, kYear, code}}));
    }

    // A cancel changes nothing stored: the next export reuses a valid code.
    void cancelKeepsTheStoredCode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("after");
        QTest::newRow("forced: valid stored code kept") << "ZZZZZ" << true << "ZZZZZ";
        QTest::newRow("invalid stored code kept") << "ZZZZ" << false << "ZZZZ";
        QTest::newRow("no code stored: none stored") << "<none>" << true << "<none>";
    }
    void cancelKeepsTheStoredCode()
    {
        QFETCH(QString, stored);
        QFETCH(bool, force);
        QFETCH(QString, after);
        if (stored != QLatin1String("<none>"))
            store(kSite, QStringLiteral("2"), stored);
        TQxScriptedInteraction ui;
        // A null answer to the login means the user cancelled: no request is sent and code is
        // emptied.
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), QVariant());
        TdmDokPrenota prenota(m_conn, ui);
        // Starts non-empty, so the check below shows that the cancel clears it.
        QString code = QStringLiteral("prima");
        prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), force, kYear, code);
        QVERIFY(code.isEmpty());
        QCOMPARE(m_sim->requests().size(), 0);
        QCOMPARE(rows(), (after == QLatin1String("<none>") ? Rows{} : Rows{{kSite, kYear, after}}));
    }

    void oddAnswersAreStoredButNotReturned_data()
    {
        // Each site in these rows is answered with something other than a five-character code.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("answer");
        QTest::newRow("4 characters") << "XXEE00004X" << "ABCD";
        QTest::newRow("6 characters") << "XXEE00006X" << "ABCDEF";
        QTest::newRow("a message") << "XXEE0000MX" << "Scuola non abilitata";
    }
    void oddAnswersAreStoredButNotReturned()
    {
        QFETCH(QString, site);
        QFETCH(QString, answer);
        TQxScriptedInteraction ui;
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials());
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        // The answer is written to the table as it came, but code stays empty: here only
        // K7Q2M-like five-character answers are handed back.
        prenota.RichiediCodicePrenotazione(site, QStringLiteral("3"), false, kYear, code);
        QVERIFY(code.isEmpty());
        QCOMPARE(rows(), (Rows{{site, kYear, answer}}));
    }

    // A forced request answered with no code keeps the valid code stored before;
    // over an invalid one the answer is stored as it came.
    void oddAnswerKeepsAValidStoredCode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::newRow("valid code kept") << "ZZZZZ" << "ZZZZZ";
        QTest::newRow("invalid code replaced") << "ZZZZ" << "Scuola non abilitata";
    }
    void oddAnswerKeepsAValidStoredCode()
    {
        QFETCH(QString, stored);
        QFETCH(QString, after);
        // The fixture answers this site with a message, never with a code.
        const QString site = QStringLiteral("XXEE0000MX");
        store(site, QStringLiteral("2"), stored);
        TQxScriptedInteraction ui;
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials());
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        // Forced, so the service is asked even over a valid stored code; the single request is
        // checked below.
        prenota.RichiediCodicePrenotazione(site, QStringLiteral("3"), true, kYear, code);
        QVERIFY(code.isEmpty());
        QCOMPARE(m_sim->requests().size(), 1);
        QCOMPARE(rows(), (Rows{{site, kYear, after}}));
    }

    // A first code for the site replaces the site's rows of every other year, a
    // row without year included; other sites keep theirs.
    void firstCodeDeletesTheSiteOtherYears()
    {
        // Rows of kSite for year 1 and for no year, plus a year-1 row of another site.
        store(kSite, QStringLiteral("1"), QStringLiteral("OLD15"));
        store(kSite, QString(), QStringLiteral("NOYEA"));
        store(QStringLiteral("XXEE000001"), QStringLiteral("1"), QStringLiteral("OTHER"));
        TQxScriptedInteraction ui;
        TdmDokPrenota prenota(m_conn, ui);
        // SalvaCodicePrenotazione writes directly, with no request and no login, so the
        // interaction gets no answer.
        prenota.SalvaCodicePrenotazione(kSite, QStringLiteral("NEW16"), kYear);
        // XXEE000001 sorts before XXIC00000X in rows; both the year-1 row and the no-year row of
        // kSite are gone.
        QCOMPARE(rows(), (Rows{{"XXEE000001", "2015/2016", "OTHER"}, {kSite, kYear, "NEW16"}}));
    }

    // When a row of kYear already exists, the save updates it and the site's year-1 row stays,
    // unlike firstCodeDeletesTheSiteOtherYears.
    void updateKeepsOtherYears()
    {
        store(kSite, QStringLiteral("1"), QStringLiteral("OLD15"));
        store(kSite, QStringLiteral("2"), QStringLiteral("OLD16"));
        TQxScriptedInteraction ui;
        TdmDokPrenota prenota(m_conn, ui);
        prenota.SalvaCodicePrenotazione(kSite, QStringLiteral("NEW16"), kYear);
        QCOMPARE(rows(), (Rows{{kSite, "2015/2016", "OLD15"}, {kSite, kYear, "NEW16"}}));
    }

    void soapFaultKeepsTheStoredCodeAndReachesTheCaller_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("force");
        // Both rows make the call reach the service: one because the stored code is invalid, the
        // other because the call is forced.
        QTest::newRow("invalid stored code") << "ZZZZ" << false;
        QTest::newRow("valid stored code, forced") << "ZZZZZ" << true;
    }
    void soapFaultKeepsTheStoredCodeAndReachesTheCaller()
    {
        QFETCH(QString, stored);
        QFETCH(bool, force);
        store(kSite, QStringLiteral("2"), stored);
        SimInjection fault;
        fault.kind = SimInjection::Kind::SoapFault;
        fault.text = QStringLiteral("Servizio momentaneamente non disponibile");
        fault.times = 1;
        // The next request gets a SOAP fault carrying this text instead of a code.
        m_sim->inject(fault);
        TQxScriptedInteraction ui;
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials());
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        // The fault must leave RichiediCodicePrenotazione as an exception whose message contains
        // the fault text; a normal return fails the test.
        try {
            prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), force, kYear, code);
            QFAIL("a SOAP fault must reach the caller");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(fault.text), e.what());
        }
        // The fault leaves the stored row exactly as it was.
        QCOMPARE(rows(), (Rows{{kSite, kYear, stored}}));
    }

    // Exactly one credentials line, between SOAPAction and Content-Type; a second
    // login replaces it; the SOAPAction has two slashes before the operation.
    void credentialsLineOnTheWire()
    {
        // Two forced logins in sequence with different accounts, each sending one request that the
        // checks below inspect.
        for (const auto &[user, password] : {std::pair{QStringLiteral("segreteria"), QStringLiteral("Pw.2016")},
                                             std::pair{QStringLiteral("dirigente"), QStringLiteral("Altra.Pw")}}) {
            TQxScriptedInteraction ui;
            ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials(user, password));
            TdmDokPrenota prenota(m_conn, ui);
            QString code;
            prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), true, kYear, code);
            QCOMPARE(code, QStringLiteral("K7Q2M"));
            const sidisim::RecordedRequest r = m_sim->requests().last();
            // indicesOf gives the positions of a header in recorded order, so the adjacency checks
            // use index arithmetic: Authorization must come right after SOAPAction and right
            // before Content-Type.
            const QList<int> auth = r.indicesOf("Authorization");
            QCOMPARE(auth.size(), 1);
            // value(0, -1) turns a missing header into -1, which the check below rejects.
            const int action = r.indicesOf("SOAPAction").value(0, -1);
            const int type = r.indicesOf("Content-Type").value(0, -1);
            QVERIFY(action >= 0 && type >= 0);
            QCOMPARE(auth.first(), action + 1);
            QCOMPARE(type, auth.first() + 1);
            // The Basic value is user, a colon and password in Latin-1, then Base64; for the
            // second pass that is the encoding of "dirigente:Altra.Pw".
            QCOMPARE(r.headers.at(auth.first()).second,
                     "Basic " + (user + ":" + password).toLatin1().toBase64());
            QCOMPARE(r.user, user);
            const QByteArray soapAction = r.header("SOAPAction");
            // The two slashes before the operation name must appear in the SOAPAction as sent.
            QVERIFY2(soapAction.contains("//getCodicePrenotazione"), soapAction.constData());
        }
    }

    void responseIsDumpedPrivately()
    {
        TQxScriptedInteraction ui;
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials());
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), true, kYear, code);
        // The dump folder lies under the main directory set in initTestCase.
        const QString folder = m_dir.filePath(QStringLiteral("main/usr/Tevo/SogeiCert"));
        // Nothing may be created at usr directly in the temporary folder.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("usr"))));
        QFile dump(folder + QStringLiteral("/getCodicePrenotazione_SOAPResponse.xml"));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QVERIFY(dump.readAll().contains("K7Q2M"));
        // Group and other bits. The dump file must be owner read and write only, mode 0600, and
        // its folder must grant nothing to group or others.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The mask keeps only owner, group and other bits, which leaves out Qt's separate user
        // bits, so the comparison ignores them.
        QCOMPARE(dump.permissions() & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
    }

    void base64OfTheCredentials_data()
    {
        // 57 bytes encode to exactly 76 characters, one full line, and then CR LF: 78 in all. 58
        // bytes encode to 80 characters, broken after 76: 76 + 2 + 4 = 82, with no CR LF at the
        // end.
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("breakAtEnd");
        QTest::newRow("57 bytes") << 57 << 78 << true;
        QTest::newRow("58 bytes") << 58 << 82 << false;
    }
    void base64OfTheCredentials()
    {
        QFETCH(int, bytes);
        QFETCH(int, length);
        QFETCH(bool, breakAtEnd);
        // Bytes of 'a' only, so just the length matters.
        const QString encoded = sidi::Base64Encode(QByteArray(bytes, 'a'));
        QCOMPARE(encoded.size(), length);
        // In both cases the break comes after the 76th character.
        QCOMPARE(encoded.mid(76, 2), QStringLiteral("\r\n"));
        QCOMPARE(encoded.endsWith(QStringLiteral("\r\n")), breakAtEnd);
    }

    // Long credentials break the Base64 text; they still reach SIDI as one line.
    void longCredentialsStillLogIn()
    {
        // User, colon and password make 47 + 1 + 32 = 80 bytes, more than the 57 that fit one
        // 76-character Base64 line.
        const QString user = QStringLiteral("utente.con.un.nome.molto.lungo.della.segreteria");
        const QString password = QStringLiteral("UnaPasswordAltrettantoLunga.2016");
        // Adds the long account to the accounts of the running simulator.
        m_sim->fixture().users.insert(user, password);
        TQxScriptedInteraction ui;
        ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials(user, password));
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), true, kYear, code);
        QCOMPARE(code, QStringLiteral("K7Q2M"));
        // The simulator decoded the header back to this user, so the broken Base64 was sent as one
        // header line.
        QCOMPARE(m_sim->requests().last().user, user);
    }

    // A refused password gets the login again with SIDI's answer in it, up to
    // three tries; the third refusal ends the request with that answer.
    void wrongPasswordAsksAgain_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("obtained");
        QTest::newRow("right at the second try") << QStringList{"sbagliata", "Pw.2016"} << true;
        QTest::newRow("refused three times") << QStringList{"a", "b", "c"} << false;
    }
    void wrongPasswordAsksAgain()
    {
        QFETCH(QStringList, passwords);
        QFETCH(bool, obtained);
        // A valid stored code; each call below is forced, so the service is still asked.
        store(kSite, QStringLiteral("2"), QStringLiteral("ZZZZZ"));
        TQxScriptedInteraction ui;
        // One prepared answer per try, in order; PendingAnswers 0 below shows that every answer
        // was used.
        for (const QString &p : passwords)
            ui.Answer(QString::fromLatin1(DokSidiLogin::kQuestion), credentials(QStringLiteral("segreteria"), p));
        TdmDokPrenota prenota(m_conn, ui);
        QString code;
        if (obtained) {
            prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), true, kYear, code);
            QCOMPARE(code, QStringLiteral("K7Q2M"));
        } else {
            // The third refusal reaches the caller as sidi::SoapError.
            QVERIFY_THROWS_EXCEPTION(sidi::SoapError,
                                     prenota.RichiediCodicePrenotazione(kSite, QStringLiteral("3"), true, kYear, code));
        }
        // A refused login leaves the stored code as it was.
        QCOMPARE(rows(), (Rows{{kSite, kYear, obtained ? "K7Q2M" : "ZZZZZ"}}));
        QCOMPARE(ui.PendingAnswers(), 0);
        const auto asked = ui.AskedQuestions();
        QCOMPARE(asked.size(), passwords.size());
        // The first login carries no error. Each later one carries the 401 refusal, the refused
        // user and its try number; the second question, for example, says "Tentativo 2 di 3".
        QVERIFY(!asked.first().Details.contains(QStringLiteral("Errore")));
        for (int i = 1; i < asked.size(); ++i) {
            QVERIFY2(asked.at(i).Details.value(QStringLiteral("Errore")).toString().contains(QStringLiteral("401")),
                     qPrintable(asked.at(i).Details.value(QStringLiteral("Errore")).toString()));
            // The user of the refused try is offered again, and the try is counted.
            QCOMPARE(asked.at(i).Details.value(QStringLiteral("Utente")).toString(), QStringLiteral("segreteria"));
            QCOMPARE(asked.at(i).Details.value(QStringLiteral("Tentativo")).toString(),
                     QStringLiteral("Tentativo %1 di 3").arg(i + 1));
        }
        // Batch mode cannot answer differently: the refusal ends the run.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DokSidiLogin::BatchAnswer(QStringLiteral("segreteria"), QString())(
                                                         {{QStringLiteral("Errore"), QStringLiteral("HTTP 401")}}));
    }

    void batchAnswerNeedsAUserAndReadsThePasswordFile()
    {
        // With no user, the batch answer throws as soon as it is called.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DokSidiLogin::BatchAnswer(QString(), QString())({}));
        QFile pw(m_dir.filePath(QStringLiteral("sidi.pw")));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        // Two CR LF lines. Only the first becomes the password, without its line end, so the
        // answer equals credentials().
        pw.write("Pw.2016\r\naltro\r\n");
        pw.close();
        QCOMPARE(DokSidiLogin::BatchAnswer(QStringLiteral("segreteria"), pw.fileName())({}).toMap(), credentials());
    }

    void loginWindowShowsTheServiceAddress()
    {
        // Ask shows the dialog modally. The single-shot lambda runs inside its event loop,
        // inspects the active modal dialog and then closes it, which lets Ask return.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TfmDokLogin *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Login a SIDI"));
            QCOMPARE(dialog->Label4->text(), QStringLiteral("Utilizzare l'utente SIDI abilitato a \"Anagrafe Nazionale\""));
            QVERIFY(dialog->edURL->isReadOnly());
            QCOMPARE(dialog->edURL->text(), sidi::TDokRIOPrenota::productionAddress());
            QCOMPARE(dialog->edPassword->echoMode(), QLineEdit::Password);
            // With no Errore detail, the error label stays hidden.
            QVERIFY(!dialog->laErrore->isVisible());
            // OK waits for both user and password.
            QVERIFY(!dialog->buOk->isEnabled());
            QTest::keyClicks(dialog->edUtente, QStringLiteral("segreteria"));
            QVERIFY(!dialog->buOk->isEnabled());
            QTest::keyClicks(dialog->edPassword, QStringLiteral("Pw.2016"));
            QVERIFY(dialog->buOk->isEnabled() && dialog->buOk->isDefault());
            // The whole address is in view.
            QVERIFY(dialog->edURL->width()
                    >= dialog->edURL->fontMetrics().horizontalAdvance(dialog->edURL->text()));
            dialog->buOk->click();
        });
        // With only URL in the details, Ask returns the typed user and password as the credentials
        // map.
        QCOMPARE(TfmDokLogin::Ask(nullptr, {{QStringLiteral("URL"), sidi::TDokRIOPrenota::productionAddress()}}).toMap(),
                 credentials());

        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TfmDokLogin *>(QApplication::activeModalWidget());
            // An Errore detail fills the error label; Cancel makes Ask return an invalid QVariant.
            QVERIFY(dialog->laErrore->isVisible());
            QCOMPARE(dialog->laErrore->text(), QStringLiteral("Accesso a SIDI negato"));
            dialog->buCancel->click();
        });
        QVERIFY(!TfmDokLogin::Ask(nullptr, {{QStringLiteral("Errore"), QStringLiteral("Accesso a SIDI negato")}}).isValid());

        // A new try: the user name kept, the password empty and in focus, the try said.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TfmDokLogin *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // All expectations are folded into one flag, so a mismatch can close the dialog with
            // Cancel.
            const bool mostrato = dialog->laErrore->text() == QStringLiteral("Tentativo 2 di 3\nAccesso a SIDI negato")
                                  && dialog->edUtente->text() == QStringLiteral("segreteria")
                                  && dialog->edPassword->text().isEmpty() && !dialog->buOk->isEnabled();
            if (!mostrato)
                dialog->buCancel->click(); // the comparison below then fails instead of hanging
            QTest::keyClicks(dialog->edPassword, QStringLiteral("Pw.2016"));
            dialog->buOk->click();
        });
        // The error label puts the try and the error on two lines; the kept user plus the newly
        // typed password come back as credentials().
        QCOMPARE(TfmDokLogin::Ask(nullptr, {{QStringLiteral("Errore"), QStringLiteral("Accesso a SIDI negato")},
                                            {QStringLiteral("Utente"), QStringLiteral("segreteria")},
                                            {QStringLiteral("Tentativo"), QStringLiteral("Tentativo 2 di 3")}})
                     .toMap(),
                 credentials());
    }
};

// A full application object, because loginWindowShowsTheServiceAddress opens a dialog.
QTEST_MAIN(TestBooking)
#include "test_booking.moc"
