// A process that takes its private temporary folder as every program does,
// prints it, leaves a file in it when asked ("lascia"), and ends.
#include "CartellaPrivata.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const QString cartella = sidi::CartellaTemporaneaPrivata();
        if (app.arguments().contains(QStringLiteral("lascia"))) {
            QFile f(cartella + QStringLiteral("traccia.log"));
            if (!f.open(QIODevice::WriteOnly))
                return 2;
        }
        std::fputs(qPrintable(cartella + QLatin1Char('\n')), stdout);
    } catch (const std::exception &e) {
        std::fputs(e.what(), stderr);
        return 1;
    }
    return 0;
}
