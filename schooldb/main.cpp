// schooldb: makes school databases for development, tests and demos.
//   schooldb create PATH|host[/port]:path [--user NAME] [--password-file FILE]
//   schooldb demo PATH|host[/port]:path [--pupils N] [--seed S] [--user NAME] [--password-file FILE]
// A database on a server needs its password: the first line of --password-file.
// Exit status: 0 done, 1 failed (message on stderr), 64 bad command line.

#include "DemoData.h"
#include "CredenzialiDatabase.h"
#include "SchoolDatabase.h"
#include "SchooldbAiuto.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 64;

int usageError(const QString &message)
{
    QTextStream err(stderr);
    err << message << "\n\n" << kSchooldbAiuto;
    return kExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("schooldb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SIDILINK_VERSION));

    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addVersionOption();
    // The help is kSchooldbAiuto: the options need no description of their own.
    const QCommandLineOption pupilsOption(QStringLiteral("pupils"), QString(), QStringLiteral("N"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QString(), QStringLiteral("S"));
    const QCommandLineOption userOption(QStringLiteral("user"), QString(), QStringLiteral("NOME"));
    const QCommandLineOption passwordFileOption(QStringLiteral("password-file"), QString(), QStringLiteral("FILE"));
    parser.addOption(pupilsOption);
    parser.addOption(seedOption);
    parser.addOption(userOption);
    parser.addOption(passwordFileOption);

    // One dash works as two: "-help" is --help, not -h -e -l -p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(QStringLiteral("Riga di comando non valida: %1").arg(parser.errorText()));
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << kSchooldbAiuto;
        return 0;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return usageError(QStringLiteral("Indicare il comando e il percorso del database."));
    const QString command = args.at(0);
    const QString path = args.at(1);

    if (command != QLatin1String("create") && command != QLatin1String("demo"))
        return usageError(QStringLiteral("Comando sconosciuto: %1").arg(command));
    schooldb::DemoOptions demo;
    if (parser.isSet(pupilsOption)) {
        bool ok = false;
        demo.pupils = parser.value(pupilsOption).toInt(&ok);
        if (!ok || demo.pupils < schooldb::kDemoMinimumPupils)
            return usageError(QStringLiteral("Numero di alunni non valido: %1 (almeno %2).")
                                          .arg(parser.value(pupilsOption))
                                          .arg(schooldb::kDemoMinimumPupils));
    }
    if (parser.isSet(seedOption)) {
        bool ok = false;
        demo.seed = parser.value(seedOption).toUInt(&ok);
        if (!ok)
            return usageError(QStringLiteral("Seme non valido: %1").arg(parser.value(seedOption)));
    }
    if (command == QLatin1String("create") && (parser.isSet(pupilsOption) || parser.isSet(seedOption)))
        return usageError(QStringLiteral("Le opzioni --pupils e --seed valgono solo per il comando demo."));

    const QString user = parser.isSet(userOption) ? parser.value(userOption) : QString::fromLatin1(schooldb::kDefaultUser);
    QString password;
    if (parser.isSet(passwordFileOption)) {
        QFile file(parser.value(passwordFileOption));
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << QStringLiteral("Impossibile leggere il file della password %1.").arg(file.fileName())
                                << '\n';
            return kExitError;
        }
        password = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    } else if (schooldb::isServerDatabase(path)) {
        return usageError(QStringLiteral("Un database su server richiede --password-file."));
    }
    // A name too long for the engine is a bad command line; a password read
    // from a file is an error of that file.
    if (const QString lungo = schooldb::credentialProblem(user, QString()); !lungo.isEmpty())
        return usageError(lungo);
    if (const QString lunga = schooldb::credentialProblem(QString(), password); !lunga.isEmpty()) {
        QTextStream(stderr) << lunga << '\n';
        return kExitError;
    }

    try {
        if (command == QLatin1String("create"))
            schooldb::createSchoolDatabase(path, user, password);
        else
            schooldb::createDemoDatabase(path, demo, user, password);
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << '\n';
        return kExitError;
    }
    return 0;
}
