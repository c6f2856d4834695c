// objreg: enters a plugin's class into the class registry or takes it out, as a
// library's installer does.
//   objreg register PLUGIN [--registry FILE]
//   objreg unregister PLUGIN [--registry FILE]
// Exit 0 done, 1 error, 64 bad command line.
#include "ObjregAiuto.h"
#include "TObjRegistry.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

namespace {

// Appends the newline and writes the text in the locale's 8-bit encoding, so the Italian messages
// show as the terminal expects.
void say(std::FILE *f, const QString &text)
{
    const QByteArray b = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString uso = QStringLiteral("Uso: objreg register|unregister PLUGIN [--registry FILE]\n"
                                       "Uscita: 0 fatto, 1 errore, 64 riga di comando non valida.");
    // Help is looked for anywhere on the line, before any other check, so "objreg register --help"
    // prints the help and exits 0.
    for (const char *aiuto : {"--help", "-help", "-h"})
        if (args.contains(QString::fromLatin1(aiuto))) {
            std::fputs(kObjregAiuto, stdout);
            return 0;
        }
    QString registry;
    // Only the first --registry is taken out together with its value; a second one would stay in
    // the list and fail the count check below with exit 64.
    const int at = args.indexOf(QStringLiteral("--registry"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            say(stderr, QStringLiteral("Manca il file dopo --registry"));
            return 64;
        }
        registry = args.at(at + 1);
        args.remove(at, 2);
    }
    // Exactly the command and the plugin must remain, for example "register X.so".
    if (args.size() != 2 || (args[0] != QLatin1String("register") && args[0] != QLatin1String("unregister"))) {
        say(stderr, uso);
        return 64;
    }
    try {
        TObjRegistry reg(registry);
        if (args[0] == QLatin1String("register")) {
            const QString id = reg.Register(args[1]);
            say(stdout, QStringLiteral("%1 registrata: %2 (%3)").arg(id, QDir::toNativeSeparators(args[1]),
                                                                     QDir::toNativeSeparators(reg.File())));
        } else {
            const QString id = reg.Unregister(args[1]);
            // An empty id means nothing was removed, and that still exits 0.
            say(stdout, id.isEmpty() ? QStringLiteral("%1 non era registrata").arg(QDir::toNativeSeparators(args[1]))
                                     : QStringLiteral("%1 tolta dal registro").arg(id));
        }
        return 0;
    } catch (const std::exception &e) {
        say(stderr, QString::fromUtf8(e.what()));
        return 1;
    }
}
