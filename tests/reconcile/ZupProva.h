#pragma once

// What the reconciliation tests share: the fixture registry of
// tests/fixtures/reconcile, the simulator serving its certified pupils over
// HTTPS, and the class registry holding the built plugin.
#include "DemoData.h"
#include "SchoolDatabase.h"
#include "SidiSimulator.h"
#include "SqlScript.h"
#include "TObjRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zupprova {

inline QString fixture(const QString &name)
{
    return qEnvironmentVariable("SIDILINK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/reconcile/") + name;
}

inline QByteArray leggi(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return f.readAll();
}

// A school database holding the schema and the fixture registry.
inline void creaDatabase(const QString &path)
{
    schooldb::createSchoolDatabase(path, QString::fromLatin1(schooldb::kDefaultUser), QString(), [](QSqlDatabase &db) {
        schooldb::runSqlScript(db, QString::fromUtf8(leggi(fixture(QStringLiteral("fixture.sql")))));
    });
}

struct Ambiente
{
    QTemporaryDir dir;
    QString registry;
    QString config;
    std::unique_ptr<sidisim::SidiSimulator> sim;

    void avvia(const QString &simFixture = fixture(QStringLiteral("sidisim.json")))
    {
        registry = dir.filePath(QStringLiteral("classes.ini"));
        TObjRegistry(registry).Register(QStringLiteral(DOKESTRAIALU_PLUGIN));
        sim = std::make_unique<sidisim::SidiSimulator>(sidisim::SimFixture::fromFile(simFixture));
        sidisim::SidiSimulator::Options options;
        options.https = true;
        options.certDir = dir.filePath(QStringLiteral("cert"));
        sim->start(options);
        config = dir.filePath(QStringLiteral("sidi.ini"));
        sim->writeConfig(config);
        // The working folder: nothing of the run may land beside it.
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir::setCurrent(dir.filePath(QStringLiteral("bin")));
    }
};

inline QVariantMap credenziali(const QString &password = QStringLiteral("Pw.2016"))
{
    return {{QStringLiteral("Utente"), QStringLiteral("segreteria")}, {QStringLiteral("Password"), password}};
}

inline QVariant valore(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace zupprova

namespace zupprova {

// The certified answer for the pupils a demo database has at a site in a year:
// the states go round the known codes and an unknown one, and each state gets
// the difference it stands for (names for 03, tax code for 16 and 22, sex and
// birth date for 23). Pupils without a tax code are left out.
inline QByteArray fixtureDaDatabase(QSqlDatabase &db, const QString &sede, int anno)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT DISTINCT ana.IANAID, ana.SANACOGNOME, ana.SANANOME, ana.DANANASCITA, ana.ISEXID, ana.SANACODFISCALE "
        "FROM TSIT_SITUAZIONI sit JOIN TCLSPST cp ON cp.ICLSPSTID = sit.ICLSPSTID JOIN TCLS_CLASSI cls ON "
        "cls.ICLSID = cp.ICLSID JOIN VSED_SEDI vsed ON vsed.IDWGSEDID = cls.IDWGSEDID JOIN TANA_ANAGRAFICHE ana ON "
        "ana.IANAID = sit.IANAID WHERE sit.DSTART = :DSTART AND vsed.SSEDMECCOD = :SEDE AND "
        "COALESCE(ana.SANACODFISCALE, '') <> '' ORDER BY ana.IANAID"));
    q.bindValue(QStringLiteral(":DSTART"), QDate(anno, 9, 1));
    q.bindValue(QStringLiteral(":SEDE"), sede);
    if (!q.exec())
        throw std::runtime_error("fixture query failed");
    static const char *const stati[] = {"00", "03", "16", "22", "23", "99", "50", "97", "98", "XY"};
    QJsonArray pupils;
    int n = 0;
    while (q.next()) {
        const QString stato = QString::fromLatin1(stati[n % 10]);
        const QString cf = q.value(5).toString();
        QString certificato = cf;
        QString nome = q.value(2).toString();
        QDate nascita = q.value(3).toDate();
        QString sesso = q.value(4).toInt() == 2 ? QStringLiteral("F") : QStringLiteral("M");
        if (stato == QLatin1String("03"))
            nome += QStringLiteral(" MARIA");
        if (stato == QLatin1String("16") || stato == QLatin1String("22") || stato == QLatin1String("23"))
            certificato = cf.left(15) + (cf.endsWith(QLatin1Char('Z')) ? QStringLiteral("Y") : QStringLiteral("Z"));
        if (stato == QLatin1String("23")) {
            sesso = sesso == QLatin1String("F") ? QStringLiteral("M") : QStringLiteral("F");
            nascita = nascita.addDays(1);
        }
        QJsonObject p{{"annoScolastico", QString::number(anno)}, {"capRes", "00185"},
                      {"codAlunno", QString::number(5000000 + q.value(0).toInt())}, {"codFisSog", certificato},
                      {"codMeccanografico", sede}, {"codiceFiscale", cf}, {"cognome", q.value(1).toString()},
                      {"comuneNas", ""}, {"comuneRes", "H501"},
                      {"datAggSog", n % 7 == 0 ? QStringLiteral("31/12/9999") : QStringLiteral("15/03/2016")},
                      {"dataNascita", nascita.toString(QStringLiteral("dd/MM/yyyy"))}, {"descStatoNasAlunno", ""},
                      {"esito", "OK"}, {"indirizzoRes", "VIA APPIA 1"}, {"nome", nome}, {"primaCittadinanza", "200"},
                      {"s2f", QString::number(n % 2)}, {"secondaCittadinanza", ""}, {"sesso", sesso},
                      {"statoAlunno", "01"}, {"statoSogei", stato}};
        pupils.append(p);
        ++n;
    }
    return QJsonDocument(QJsonObject{{"users", QJsonObject{{"segreteria", "Pw.2016"}}}, {"certifiedPupils", pupils}})
        .toJson();
}

} // namespace zupprova

namespace zupprova {

// A demo institute of the given size in modello, and the simulator serving the
// certified pupils of its site XXIC00000X for 2016/2017.
inline void avviaDemo(Ambiente &env, const QString &modello, int alunni)
{
    schooldb::createDemoDatabase(modello, schooldb::DemoOptions{alunni, 7});
    const QString simFixture = env.dir.filePath(QStringLiteral("sidisim.json"));
    {
        QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("fixture"), modello);
        QFile f(simFixture);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the simulator fixture");
        f.write(fixtureDaDatabase(db, QStringLiteral("XXIC00000X"), 2016));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    env.avvia(simFixture);
}

} // namespace zupprova
