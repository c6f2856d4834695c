/*
 * Converts a data packet between its JSON text form and the binary packet the dataset library
 * reads and writes. ToCbor parses and checks the JSON, rebuilds a dataset::Table column by column
 * and then row by row through valore, and serializes it. ToJson loads the packet into a Table and
 * writes every column and record back out. Every rejection leaves as a TNefErrore, including
 * exceptions thrown by the dataset library, so callers catch one type.
 */
#include "DokPacketJson.h"

#include "TNefErrore.h"

#include <Column.h>
#include <Table.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using dataset::FieldType;

namespace DokPacketJson {

namespace {

// Marked noreturn so callers can use it in place of a return, and after a switch, without the
// compiler asking for a value.
[[noreturn]] void rifiuta(const QString &motivo)
{
    throw TNefErrore(QStringLiteral("JSON del pacchetto non valido: ") + motivo);
}

// Checks one JSON value against its column's type and gives the QVariant to store. riga is the
// 1-based row number and is used only in messages. JSON null is accepted for any type and becomes
// Null.
QVariant valore(const QJsonValue &v, const dataset::Field &f, int riga)
{
    if (v.isNull())
        return QVariant();
    // Declared to return QVariant so each case can write return errato(...); it never actually
    // returns, since rifiuta throws.
    auto errato = [&](const char *atteso) -> QVariant {
        rifiuta(QStringLiteral("riga %1, colonna '%2': atteso %3").arg(riga).arg(f.name, QString::fromLatin1(atteso)));
    };
    switch (f.type) {
    case FieldType::String: {
        if (!v.isString())
            return errato("un testo");
        const QString s = v.toString();
        // size() counts UTF-16 units, so a column of size 4 takes "2021" but refuses "20210".
        if (s.size() > f.size) {
            rifiuta(QStringLiteral("riga %1, colonna '%2': testo più lungo di %3 caratteri")
                        .arg(riga).arg(f.name).arg(f.size));
        }
        return s;
    }
    case FieldType::Integer: {
        const double d = v.toDouble();
        if (!v.isDouble() || std::trunc(d) != d || d < -2147483648.0 || d > 2147483647.0)
            return errato("un intero a 32 bit");
        return int(d);
    }
    case FieldType::Date: {
        const auto data = v.isString() ? dataset::Column::parseDate(v.toString()) : std::nullopt;
        if (!data)
            return errato("una data \"aaaa-mm-gg\"");
        return *data;
    }
    case FieldType::Boolean:
        if (!v.isBool())
            return errato("true o false");
        return v.toBool();
    }
    // Reached only for a type that none of the four cases handles; that value is stored as Null.
    return QVariant();
}

} // namespace

QByteArray ToCbor(const QByteArray &json)
{
    QJsonParseError errore;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &errore);
    if (errore.error != QJsonParseError::NoError)
        rifiuta(QStringLiteral("%1 (posizione %2)").arg(errore.errorString()).arg(errore.offset));
    if (!doc.isObject())
        rifiuta(QStringLiteral("manca l'oggetto con \"columns\" e \"rows\""));
    const QJsonObject radice = doc.object();
    // Any key besides the two is an error rather than ignored, so a misspelt "row" is reported.
    for (const QString &k : radice.keys()) {
        if (k != QLatin1String("columns") && k != QLatin1String("rows"))
            rifiuta(QStringLiteral("chiave sconosciuta \"%1\"").arg(k));
    }
    if (!radice.value(QLatin1String("columns")).isArray())
        rifiuta(QStringLiteral("\"columns\" deve essere un elenco"));
    // "rows" may be left out; toArray then gives an empty list and the packet has columns but no
    // records.
    if (!radice.value(QLatin1String("rows")).isArray() && !radice.value(QLatin1String("rows")).isUndefined())
        rifiuta(QStringLiteral("\"rows\" deve essere un elenco"));

    dataset::Table t;
    const QJsonArray colonne = radice.value(QLatin1String("columns")).toArray();
    for (int i = 0; i < colonne.size(); ++i) {
        const QJsonObject c = colonne[i].toObject();
        const QString nome = c.value(QLatin1String("name")).toString();
        // A column entry that is not an object converts to an empty object, so it also fails here
        // on its missing name.
        if (!colonne[i].isObject() || nome.isEmpty())
            rifiuta(QStringLiteral("la colonna %1 non ha un nome").arg(i + 1));
        const auto tipo = dataset::fieldTypeFromName(c.value(QLatin1String("type")).toString());
        if (!tipo)
            rifiuta(QStringLiteral("colonna '%1': tipo sconosciuto \"%2\"").arg(nome, c.value(QLatin1String("type")).toString()));
        int size = 0;
        // Only strings carry a size, from 1 to kMaxStringSize; other types get 0, and any "size"
        // given for them is ignored.
        if (*tipo == FieldType::String) {
            const double d = c.value(QLatin1String("size")).toDouble(-1);
            if (!c.value(QLatin1String("size")).isDouble() || std::trunc(d) != d || d < 1 || d > dataset::kMaxStringSize)
                rifiuta(QStringLiteral("colonna '%1': \"size\" deve essere un intero da 1 a %2").arg(nome).arg(dataset::kMaxStringSize));
            size = int(d);
        }
        // A repeated name is refused with its own message before addField is reached.
        if (t.hasField(nome))
            rifiuta(QStringLiteral("colonna '%1' ripetuta").arg(nome));
        try {
            t.addField(nome, *tipo, size);
        } catch (const std::exception &e) {
            rifiuta(QString::fromUtf8(e.what()));
        }
    }
    const QJsonArray righe = radice.value(QLatin1String("rows")).toArray();
    for (int r = 0; r < righe.size(); ++r) {
        // Each row must be a list with exactly one value per column, in column order; rows are
        // numbered from 1 in messages.
        if (!righe[r].isArray() || righe[r].toArray().size() != t.fieldCount())
            rifiuta(QStringLiteral("la riga %1 non è un elenco di %2 valori").arg(r + 1).arg(t.fieldCount()));
        const QJsonArray valori = righe[r].toArray();
        QVariantList riga;
        for (int i = 0; i < valori.size(); ++i)
            riga << valore(valori[i], t.field(i), r + 1);
        t.append(riga);
    }
    try {
        return t.toPacket();
    } catch (const std::exception &e) {
        rifiuta(QString::fromUtf8(e.what()));
    }
}

QByteArray ToJson(const QByteArray &cbor)
{
    dataset::Table t;
    try {
        t = dataset::Table::fromPacket(cbor);
    } catch (const std::exception &e) {
        throw TNefErrore(QString::fromUtf8(e.what()));
    }
    QJsonArray colonne;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const dataset::Field &f = t.field(i);
        // The size is written only for string columns, matching what ToCbor requires.
        QJsonObject c{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), dataset::fieldTypeName(f.type)}};
        if (f.type == FieldType::String)
            c.insert(QStringLiteral("size"), f.size);
        colonne.append(c);
    }
    QJsonArray righe;
    // Records are addressed from 1 to recordCount.
    for (int r = 1; r <= t.recordCount(); ++r) {
        const dataset::Record rec = t.recordAt(r);
        QJsonArray riga;
        for (int i = 0; i < t.fieldCount(); ++i) {
            const QVariant v = rec.value(i);
            // An invalid QVariant is a Null value and is written as JSON null, whatever the column
            // type.
            if (!v.isValid()) {
                riga.append(QJsonValue::Null);
                continue;
            }
            switch (t.field(i).type) {
            case FieldType::String: riga.append(v.toString()); break;
            case FieldType::Integer: riga.append(v.toInt()); break;
            case FieldType::Date: riga.append(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
            case FieldType::Boolean: riga.append(v.toBool()); break;
            }
        }
        righe.append(riga);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("columns"), colonne}, {QStringLiteral("rows"), righe}})
        .toJson(QJsonDocument::Indented);
}

} // namespace DokPacketJson
