#include "ZupProva.h"

#include <DemoData.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>

using namespace zupprova;

class TestZupBatch : public QObject
{
    Q_OBJECT

    Ambiente m_env;
    QString m_modello;
    QString m_password;
    int m_caso = 0;

    struct Esito
    {
        int uscita;
        QString out;
        QString err;
    };

    Esito zup(const QString &db, const QStringList &altri)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SIDILINK_CLASSES"), m_env.registry);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("SIDILINK_BIN_DIR") + QStringLiteral("/Zup"),
                QStringList{QStringLiteral("--batch"), QStringLiteral("--database"), db, QStringLiteral("--user"),
                            QStringLiteral("SYSDBA"), QStringLiteral("--year"), QStringLiteral("2016/2017"),
                            QStringLiteral("--sidi-user"), QStringLiteral("segreteria"),
                            QStringLiteral("--sidi-password-file"), m_password, QStringLiteral("--sidi-config"),
                            m_env.config, QStringLiteral("--main-dir"), m_env.dir.filePath(QStringLiteral("main"))}
                    + altri);
        // The simulator answers from this process's event loop.
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(20);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QString copia()
    {
        const QString file = m_env.dir.filePath(QStringLiteral("demo%1.fdb").arg(++m_caso));
        QFile::copy(m_modello, file);
        return file;
    }

    QVariant v(const QString &file, const QString &sql)
    {
        QVariant r;
        {
            QSqlDatabase db = schooldb::openSchoolDatabase(QStringLiteral("verifica"), file);
            r = valore(db, sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
        return r;
    }

private slots:
    void initTestCase()
    {
        m_modello = m_env.dir.filePath(QStringLiteral("demo.fdb"));
        avviaDemo(m_env, m_modello, 80);
        m_password = m_env.dir.filePath(QStringLiteral("pw.txt"));
        QFile pw(m_password);
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("Pw.2016\n");
    }

    void percorsoDefault()
    {
        const QString db = copia();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        QVERIFY2(e.uscita == 0, qPrintable(e.err));
        const QStringList righe = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(righe.size(), 1);
        const QStringList campi = righe.first().split(QLatin1Char('\t'));
        QCOMPARE(campi.value(0), QStringLiteral("tsOK"));
        const int associati = v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO c JOIN TANA_ANAGRAFICHE a ON "
                                                   "a.SANACODFISCALE = c.SCSOGCODFISSOG")).toInt();
        QVERIFY(associati > 10);
        QCOMPARE(campi.value(1).toInt(), associati);
        QCOMPARE(campi.value(2).toInt(), associati);
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE SANACODALUSIDI STARTING WITH '5'")).toInt(),
                 associati);
        // Only the bulk update ran: no tax code, name or birth data changed.
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIISANA IS NOT NULL")).toInt(), 0);
        QVERIFY(e.err.contains(QStringLiteral("Aggiornamento dati in corso")));
        QVERIFY(QFile::exists(m_env.dir.filePath(QStringLiteral("main/VAR/zup/EstraiAlunni.cds"))));
    }

    void percorsoAll_data()
    {
        QTest::addColumn<QString>("selezione");
        QTest::newRow("tutti") << "all";
        QTest::newRow("nessuno") << "none";
    }

    void percorsoAll()
    {
        QFETCH(QString, selezione);
        const QString db = copia();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X"), QStringLiteral("--path"),
                                 QStringLiteral("ALL"), QStringLiteral("--select"), selezione});
        QVERIFY2(e.uscita == 0, qPrintable(e.err));
        // What a script sees, in the test log.
        qInfo().noquote() << "stdout:\n" + e.out + "stderr:\n" + e.err;
        const QStringList righe = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList pagine;
        int scritte = 0, elencate = 0;
        for (const QString &r : righe) {
            const QStringList c = r.split(QLatin1Char('\t'));
            QCOMPARE(c.size(), 3);
            pagine << c[0];
            if (c[0] != QLatin1String("tsOK")) {
                scritte += c[2].toInt();
                elencate += c[1].toInt();
                QVERIFY(c[1].toInt() > 0);
            }
        }
        QCOMPARE(pagine, (QStringList{"tsOK", "ts03", "ts16_22", "ts23", "ts99", "tsOtherState_Validate",
                                      "tsOtherState_NotValidate"}));
        QCOMPARE(elencate, righe.first().split(QLatin1Char('\t'))[1].toInt());
        const int corretti = v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIISANA IS NOT NULL")).toInt();
        QCOMPARE(corretti, scritte);
        QCOMPARE(scritte > 0, selezione == QLatin1String("all"));
    }

    void regoleEErrori_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("uscita");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("nessun alunno certificato") << QStringList{"--site", "XXAA00000X"} << 2 << "Nessun dato trovato";
        QTest::newRow("sede sconosciuta") << QStringList{"--site", "XXZZ00000X"} << 1 << "non è nell'elenco delle sedi";
        QTest::newRow("percorso non valido") << QStringList{"--site", "XXIC00000X", "--path", "TUTTO"} << 64
                                             << "Valore non valido per --path";
        QTest::newRow("senza sede") << QStringList{} << 64 << "Manca l'opzione --site";
    }

    void regoleEErrori()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(int, uscita);
        QFETCH(QString, messaggio);
        const QString db = copia();
        const Esito e = zup(db, argomenti);
        QVERIFY2(e.uscita == uscita, qPrintable(e.err));
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        QCOMPARE(e.out, QString());
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
    }

    // A download refused by SIDI: the message of the download on stderr, exit 1,
    // nothing staged and nothing written.
    void scaricoRifiutato()
    {
        const QString db = copia();
        const QString sbagliata = m_env.dir.filePath(QStringLiteral("sbagliata.txt"));
        QFile f(sbagliata);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("altra\n");
        f.close();
        const QString giusta = m_password;
        m_password = sbagliata;
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        m_password = giusta;
        QCOMPARE(e.uscita, 1);
        QVERIFY2(e.err.contains(QStringLiteral("ERRORE: DATI NON SCARICATI DA SIDI! Impossibile procedere.")), qPrintable(e.err));
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TANA_ANAGRAFICHE WHERE DANAAGGSIDIIS IS NOT NULL")).toInt(), 0);
    }

    // TimeoutRicezione of sidi.ini holds for the download under Zup too, over
    // its own seven minutes: a slow SIDI ends the run after the time set.
    void tempoDiRicezioneDelFileSidi()
    {
        const QString db = copia();
        const QString config = m_env.dir.filePath(QStringLiteral("sidi-lento.ini"));
        QFile::remove(config);
        QVERIFY(QFile::copy(m_env.config, config));
        {
            QSettings ini(config, QSettings::IniFormat);
            ini.setValue(QStringLiteral("SIDI/TimeoutRicezione"), 1);
        }
        sidisim::SimInjection lento;
        lento.kind = sidisim::SimInjection::Kind::Slow;
        lento.delayMs = 8000;
        lento.operation = QStringLiteral("estraiAlunni");
        lento.times = 1;
        m_env.sim->inject(lento);
        const QString prima = m_env.config;
        m_env.config = config;
        QElapsedTimer tempo;
        tempo.start();
        const Esito e = zup(db, {QStringLiteral("--site"), QStringLiteral("XXIC00000X")});
        m_env.config = prima;
        m_env.sim->clearInjections();
        QVERIFY2(tempo.elapsed() < 6000, qPrintable(QStringLiteral("%1 ms").arg(tempo.elapsed())));
        QCOMPARE(e.uscita, 1);
        QVERIFY2(e.err.contains(QStringLiteral("Tempo di attesa scaduto")), qPrintable(e.err));
        QCOMPARE(v(db, QStringLiteral("SELECT COUNT(*) FROM TCSOG_SOGEITEVO")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestZupBatch)
#include "test_zup_batch.moc"
