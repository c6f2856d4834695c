// Any bytes as the JSON form of a data packet (dokpacket to-cbor): the reader
// may refuse them with a TNefErrore, never crash, hang or throw anything else.
// What it accepts must come back unchanged through the CBOR form and back.
#include <DokPacketJson.h>
#include <TNefErrore.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray cbor;
    try {
        cbor = DokPacketJson::ToCbor(json);
    } catch (const TNefErrore &) {
        return 0;
    }
    // A packet the reader accepted is one the writer can show and read again.
    const QByteArray scritto = DokPacketJson::ToJson(cbor);
    if (DokPacketJson::ToCbor(scritto) != cbor)
        std::abort();
    return 0;
}
