// dokpacket: converts a data packet between its CBOR form and JSON.
//
//   dokpacket to-cbor IN.json OUT.cbor
//   dokpacket to-json IN.cbor OUT.json
#include "Aiuti.h"
#include "DokPacketJson.h"

#include <CartellaPrivata.h>

#include <QCoreApplication>
#include <QFile>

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
    // A target that would be refused is a bad command line: nothing is read or written.
    if (const QString rifiuto = sidi::DestinazioneRifiutata(a[3]); !rifiuto.isEmpty()) {
        std::fprintf(stderr, "dokpacket: %s\n%s", qPrintable(rifiuto), kUso);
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
        // Pupils' data: whole or not at all, the user's alone.
        if (QString errore; !sidi::ScriviFilePrivato(a[3], uscita, &errore)) {
            std::fprintf(stderr, "dokpacket: errore: %s\n", qPrintable(errore));
            return 1;
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "dokpacket: errore: %s\n", e.what());
        return 1;
    }
}
