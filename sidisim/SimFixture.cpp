/*
 * Loads the simulator's store from JSON and holds it for the handlers: users, booking codes, fault
 * injections, certified pupils and per-school record lists. Handlers reach a school through
 * school(), which creates it on first use. They get new record codes from newCode, whose counter
 * lastCode is shared by every list and school. Malformed input throws std::runtime_error through
 * fail.
 */
#include "SimFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace sidisim {

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toUtf8().toStdString());
}

// A missing key gives an empty list; any element that is not an object stops loading.
QList<QJsonObject> records(const QJsonObject &school, const char *key)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : school.value(QLatin1String(key)).toArray()) {
        if (!v.isObject())
            fail(QStringLiteral("Fixture non valida: \"%1\" deve contenere solo oggetti").arg(QLatin1String(key)));
        out.append(v.toObject());
    }
    return out;
}

} // namespace

SimSchool &SimFixture::school(const QString &code)
{
    // operator[] inserts an empty SimSchool for an unknown code, so the reference is always valid
    // and the school stays in the store.
    return schools[code];
}

QString SimFixture::newCode(const QList<QJsonObject> &records, const QString &property, const QString &prefix)
{
    // Each pass uses up a counter value even when that code is taken, so lastCode only grows.
    for (;;) {
        ++lastCode;
        const QString code = prefix.isEmpty() ? QString::number(lastCode)
                                              : prefix + QStringLiteral("%1").arg(lastCode, 6, 10, QLatin1Char('0'));
        bool used = false;
        for (const QJsonObject &r : records) {
            const QJsonValue v = r.value(property);
            // Numeric codes compare through their integer form, so a stored 7 and a stored "7"
            // both block code 7.
            const QString held = v.isDouble() ? QString::number(v.toInteger()) : v.toVariant().toString();
            used = used || held.trimmed() == code;
        }
        if (!used)
            return code;
    }
}

SimFixture SimFixture::defaults()
{
    SimFixture f;
    // The default store maps the single user demo to demo.
    f.users.insert(QStringLiteral("demo"), QStringLiteral("demo"));
    return f;
}

SimFixture SimFixture::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Impossibile leggere la fixture %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return fromJson(file.readAll());
}

SimFixture SimFixture::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Anything other than a top-level object stops loading.
    if (!doc.isObject())
        fail(QStringLiteral("Fixture non valida: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();
    SimFixture f;
    const QJsonObject users = root.value(QLatin1String("users")).toObject();
    for (auto it = users.begin(); it != users.end(); ++it)
        f.users.insert(it.key(), it.value().toString());
    const QJsonObject codes = root.value(QLatin1String("bookingCodes")).toObject();
    for (auto it = codes.begin(); it != codes.end(); ++it)
        f.bookingCodes.insert(it.key(), it.value().toString());
    for (const QJsonValue &v : root.value(QLatin1String("injections")).toArray()) {
        const QJsonObject o = v.toObject();
        SimInjection inj;
        const QString kind = o.value(QLatin1String("kind")).toString();
        if (!SimInjection::kindFromName(kind, &inj.kind))
            fail(QStringLiteral("Fixture non valida: tipo di guasto sconosciuto \"%1\"").arg(kind));
        inj.text = o.value(QLatin1String("text")).toString();
        inj.operation = o.value(QLatin1String("operation")).toString();
        // An absent times reads as -1 and an absent delayMs as 0.
        inj.times = o.value(QLatin1String("times")).toInt(-1);
        inj.delayMs = o.value(QLatin1String("delayMs")).toInt(0);
        f.injections.append(inj);
    }
    for (const QJsonValue &v : root.value(QLatin1String("certifiedPupils")).toArray()) {
        const QJsonObject o = v.toObject();
        QHash<QString, QString> pupil;
        for (auto it = o.begin(); it != o.end(); ++it)
            pupil.insert(it.key(), it.value().toString());
        f.certifiedPupils.append(pupil);
    }
    const QJsonObject schools = root.value(QLatin1String("schools")).toObject();
    for (auto it = schools.begin(); it != schools.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        SimSchool s;
        // An absent strongCode stays empty, and handlers then use the school's own key code as
        // strong code.
        s.strongCode = o.value(QLatin1String("strongCode")).toString();
        s.sites = records(o, "sites");
        s.addresses = records(o, "addresses");
        s.classes = records(o, "classes");
        s.multiGradeClasses = records(o, "multiGradeClasses");
        s.pupils = records(o, "pupils");
        s.schoolTimes = records(o, "schoolTimes");
        s.timeFractions = records(o, "timeFractions");
        s.interruptionTypes = records(o, "interruptionTypes");
        s.ministerialAddresses = records(o, "ministerialAddresses");
        f.schools.insert(it.key(), s);
    }
    return f;
}

} // namespace sidisim
