#pragma once

#include <QByteArray>

// The JSON form of a data packet, for people and scripts:
//   {"columns": [{"name": "annoScolastico", "type": "string", "size": 4}, ...],
//    "rows": [["2021", ...], ...]}
// Types "string" (size required), "integer", "date" ("yyyy-mm-dd"), "boolean";
// null is Null. Both directions throw TNefErrore with a clear text for
// anything malformed.
namespace DokPacketJson {
QByteArray ToCbor(const QByteArray &json);
QByteArray ToJson(const QByteArray &cbor);
}
