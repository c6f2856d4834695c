#pragma once

#include <SoapType.h>
#include <SoapValue.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace sidisim {

// Between the store's records (JSON objects keyed by property name) and the
// values of the management services' types, and the outcome every management
// answer carries.
struct SimRecords
{
    // A structure of the type from a record: every property the record has;
    // arrays of structures or of texts from JSON arrays.
    static sidi::Value toValue(const sidi::Type &type, const QJsonObject &record);
    // A record from a structure: every property set, nil ones left out.
    static QJsonObject fromValue(const sidi::Value &value);
    // The record with every property the value sets written over it.
    static void update(QJsonObject &record, const sidi::Value &value);

    // An answer of the operation's output type with esito 1 and empty lists.
    static sidi::Value success(const sidi::Type &outputType);
    // An answer with esito 0 and one error (and, when given, one message).
    static sidi::Value failure(const sidi::Type &outputType, const QString &area, const QString &code,
                               const QString &error, const QString &message = QString());

    // The answer for a school whose code starts with "ERR": esito 0, two
    // errors and one message (of the port's area), the order a caller has to
    // keep. Empty for an ordinary school.
    static std::optional<sidi::Value> schoolFailure(const sidi::Type &outputType, const QString &school,
                                                    const QString &user,
                                                    const QString &messageArea = QStringLiteral("SCUOLA"),
                                                    const QString &message = QStringLiteral("Operazione non eseguita"));

    // A record's property as text (numbers written as SIDI sends them).
    static QString field(const QJsonObject &record, const QString &property);
    // The first record whose property, blanks around it dropped, is value;
    // -1 when none is.
    static int find(const QList<QJsonObject> &records, const QString &property, const QString &value,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // The text of a property of a request, blanks around it dropped.
    static QString text(const sidi::Value &value, QStringView property);
};

} // namespace sidisim
