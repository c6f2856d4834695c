// sidisim: SIDI's web services on loopback, for tests, the demo and training.
#include "SidiSimulator.h"
#include "SidisimAiuto.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

using namespace sidisim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sidisim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SIDILINK_VERSION));

    // The help is our own Italian text, not the parser's.
    const QStringList argomenti = app.arguments().mid(1);
    // Help is searched for among all arguments before parsing, so it wins even next to an invalid
    // option.
    if (argomenti.contains(QStringLiteral("--help")) || argomenti.contains(QStringLiteral("-help"))
        || argomenti.contains(QStringLiteral("-h"))) {
        std::fputs(kSidisimAiuto, stdout);
        return 0;
    }
    QCommandLineParser parser;
    parser.addVersionOption();
    // The help is kSidisimAiuto: the options need no description of their own.
    const QCommandLineOption portOpt(QStringLiteral("port"), QString(), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption httpsOpt(QStringLiteral("https"));
    const QCommandLineOption certOpt(QStringLiteral("cert-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption fixtureOpt(QStringLiteral("fixture"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption configOpt(QStringLiteral("write-config"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption injectOpt(QStringLiteral("inject"), QString(), QStringLiteral("KIND"));
    const QCommandLineOption textOpt(QStringLiteral("fault-text"), QString(), QStringLiteral("TEXT"));
    // The delay option defaults to "5000" milliseconds, used only with --inject.
    const QCommandLineOption delayOpt(QStringLiteral("delay"), QString(), QStringLiteral("MS"), QStringLiteral("5000"));
    const QCommandLineOption multiRefOpt(QStringLiteral("multiref"));
    const QCommandLineOption logOpt(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    parser.addOptions({portOpt, httpsOpt, certOpt, fixtureOpt, configOpt, injectOpt, textOpt, delayOpt,
                       multiRefOpt, logOpt});
    // One dash works as two; a wrong command line is a usage error (64), said in Italian.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // parse, unlike process, does not exit on its own, so a bad command line returns 64 with the
    // Italian text.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "sidisim: riga di comando non valida, vedere sidisim --help. %s\n",
                     qPrintable(parser.errorText()));
        return 64;
    }
    // showVersion prints the version and ends the process.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    QTextStream err(stderr);
    try {
        // Reading the fixture file may throw; the catch below turns that into exit code 1.
        SimFixture fixture = parser.isSet(fixtureOpt) ? SimFixture::fromFile(parser.value(fixtureOpt))
                                                      : SimFixture::defaults();
        if (parser.isSet(injectOpt)) {
            SimInjection inj;
            // An unknown fault kind ends with 2 before the simulator starts.
            if (!SimInjection::kindFromName(parser.value(injectOpt), &inj.kind)) {
                err << "sidisim: tipo di guasto sconosciuto: " << parser.value(injectOpt) << '\n';
                return 2;
            }
            inj.text = parser.value(textOpt);
            // A non-numeric delay gives 0 from toInt.
            inj.delayMs = parser.value(delayOpt).toInt();
            // prepend puts the command-line fault ahead of any the fixture already lists.
            fixture.injections.prepend(inj);
        }
        bool portOk = false;
        const uint port = parser.value(portOpt).toUInt(&portOk);
        // toUInt fails on negative or non-numeric text; the default "0" passes the check.
        if (!portOk || port > 65535) {
            err << "sidisim: porta non valida: " << parser.value(portOpt) << '\n';
            return 2;
        }
        SidiSimulator::Options options;
        options.port = quint16(port);
        // --cert-dir alone is enough to turn on HTTPS.
        options.https = parser.isSet(httpsOpt) || parser.isSet(certOpt);
        options.certDir = parser.value(certOpt);
        options.multiReference = parser.isSet(multiRefOpt);
        options.logFile = parser.value(logOpt);

        SidiSimulator simulator(fixture);
        simulator.start(options);
        // The configuration is written only after start has succeeded.
        if (parser.isSet(configOpt))
            simulator.writeConfig(parser.value(configOpt));
        // The base URL goes on a line of its own and is flushed at once, so a process reading
        // stdout gets it before the event loop takes over.
        std::printf("%s\n", simulator.baseUrl().toString().toUtf8().constData());
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception &e) {
        err << "sidisim: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
