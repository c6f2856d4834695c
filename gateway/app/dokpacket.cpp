// dokpacket: converts a data packet between its CBOR form and JSON.
//
//   dokpacket to-cbor IN.json OUT.cbor
//   dokpacket to-json IN.cbor OUT.json
#include "Aiuti.h"
#include "DokPacketJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <exception>

namespace {

constexpr char kUso[] =
    "uso: dokpacket to-cbor IN.json OUT.cbor\n"
    "     dokpacket to-json IN.cbor OUT.json\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 2
        && (a[1] == QLatin1String("--help") || a[1] == QLatin1String("-help") || a[1] == QLatin1String("-h"))) {
        std::fputs(kDokpacketAiuto, stdout);
        return 0;
    }
    if (a.size() != 4 || (a[1] != QLatin1String("to-cbor") && a[1] != QLatin1String("to-json"))) {
        std::fputs(kUso, stderr);
        return 64;
    }
    try {
        QFile in(a[2]);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "dokpacket: errore: impossibile leggere %s: %s\n", qPrintable(a[2]),
                         qPrintable(in.errorString()));
            return 1;
        }
        const QByteArray dati = in.readAll();
        const QByteArray uscita = a[1] == QLatin1String("to-cbor") ? DokPacketJson::ToCbor(dati)
                                                                   : DokPacketJson::ToJson(dati);
        QSaveFile out(a[3]);
        if (!out.open(QIODevice::WriteOnly) || out.write(uscita) != uscita.size() || !out.commit()) {
            std::fprintf(stderr, "dokpacket: errore: impossibile scrivere %s: %s\n", qPrintable(a[3]),
                         qPrintable(out.errorString()));
            return 1;
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "dokpacket: errore: %s\n", e.what());
        return 1;
    }
}
