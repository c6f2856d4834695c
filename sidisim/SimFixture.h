#pragma once

#include "SimInjection.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace sidisim {

// What SIDI holds of one school. Each record is a JSON object whose keys are
// the properties of the management services' type (SedeSidi, IndirizzoSidi,
// ClasseSidi, PluriclasseSidi with "classiComponenti": [ { "annoCronologico",
// "sezione" } ], AlunnoSidi); the lists only the archive download reads use the
// archive types' properties (TempoScuolaSidi, FrazioneTemporaleSidi,
// TipoInterruzioneFrequenzaSidi, IndirizzoMinisterialeSidi). The management
// ports change these lists; the downloads read them.
struct SimSchool
{
    QString strongCode;  // codiceForteScuola; the school's own code when empty
    QList<QJsonObject> sites;
    QList<QJsonObject> addresses;
    QList<QJsonObject> classes;
    QList<QJsonObject> multiGradeClasses;
    QList<QJsonObject> pupils;
    QList<QJsonObject> schoolTimes;
    QList<QJsonObject> timeFractions;
    QList<QJsonObject> interruptionTypes;
    QList<QJsonObject> ministerialAddresses;
};

// What the simulator knows at start: the SIDI users with their passwords, the
// booking code (or odd answer) of each school, and the faults to inject.
//
// JSON layout:
//   { "users": { "name": "password", ... },
//     "bookingCodes": { "RMIC81200X": "A1B2C", "RMEE00000X": "", ... },
//     "injections": [ { "kind": "soap-fault", "text": "...", "operation": "",
//                       "times": 1, "delayMs": 0 } ],
//     "certifiedPupils": [ { "codMeccanografico": "RMIC81200X", ... } ],
//     "schools": { "RMIC81200X": { "strongCode": "RMIC81200X",
//                  "sites": [ { "codiceSede": "RMAA0001", "descr": "...", ... } ],
//                  "addresses": [...], "classes": [...], "multiGradeClasses": [...],
//                  "pupils": [...], "schoolTimes": [...], "timeFractions": [...],
//                  "interruptionTypes": [...], "ministerialAddresses": [...] } } }
struct SimFixture
{
    QHash<QString, QString> users;
    QHash<QString, QString> bookingCodes;
    QList<SimInjection> injections;
    // The pupils the registry certified: one map of AlunnoSogei properties each,
    // read from "certifiedPupils": [ { "annoScolastico": "2016", ... }, ... ].
    QList<QHash<QString, QString>> certifiedPupils;
    // SIDI's own records, by the school's meccanographic code.
    QHash<QString, SimSchool> schools;
    // The last SIDI code handed out to a new record; new codes count on from it.
    int lastCode = 0;

    // The school's records, created empty on first use.
    SimSchool &school(const QString &code);
    // A new SIDI code that no record of the list holds under property: a
    // running number, written after prefix with six digits when one is given.
    QString newCode(const QList<QJsonObject> &records, const QString &property,
                    const QString &prefix = QString());

    // The fixture used when none is given: user "demo", password "demo".
    static SimFixture defaults();
    // Throws std::runtime_error (Italian text) when the file cannot be read or
    // is not a fixture.
    static SimFixture fromFile(const QString &path);
    static SimFixture fromJson(const QByteArray &json);
};

} // namespace sidisim
