// Every window of Dok from the keyboard: each control has a letter of its own,
// and a window that cannot grow offers no maximise button.
#include "SchoolDatabase.h"
#include "TQxScriptedInteraction.h"
#include "TfmDatiNonImportati.h"
#include "TfmDokChiediSede.h"
#include "TfmDokLogIndirizzi.h"
#include "TfmDokMain.h"
#include "TfmDokMapTipRel.h"
#include "TfmDokRiepilogo.h"
#include "TfmDokSelClassi.h"
#include "TfmDokTipoScuola.h"
#include "TfmDokConfronto.h"
#include "TfmDokStorico.h"
#include "TQxParam.h"

#include <QFileInfo>
#include "../BasiDiProva.h"
#include "../../suite/ConnessioneDiProva.h"
#include "../../suite/TastieraDiProva.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Fabbrica = std::function<QWidget *(TQxScriptedInteraction &, const QString &, const QSqlDatabase &)>;
// Fabbrica builds one window for a row from the scripted interaction, the database path and the
// open database, and ogniFinestra takes ownership of what it returns; Q_DECLARE_METATYPE lets this
// std::function travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Fabbrica)

class TestDokTastiera : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;

private slots:
    // The database is built once in the temporary folder, and every row reuses m_path and m_db, so
    // no row may leave it changed for the next.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("scrutini.fdb"));
        creaDatabaseDiProva(m_path, QStringLiteral("scrutini"));
        m_db = schooldb::openSchoolDatabase(QStringLiteral("tastiera"), m_path);
        QVERIFY(m_db.isOpen());
    }

    void ogniFinestra_data()
    {
        QTest::addColumn<Fabbrica>("crea");
        QTest::newRow("Comunicazioni SIDI") << Fabbrica([](TQxScriptedInteraction &io, const QString &path,
                                                           const QSqlDatabase &) -> QWidget * {
            // Static so the connection outlives the lambda, because TfmDokMain is given a
            // reference to it rather than a copy; assigning again would destroy the previous
            // connection.
            static std::unique_ptr<TQxSQLConnection> conn;
            conn = ConnessioneDiProva(io, path);
            auto *w = new TfmDokMain(*conn, io);
            w->chkParamInd->setVisible(true); // Ctrl+Shift+F8 shows it
            w->buInterrompi->setVisible(true); // and a run this one
            return w;
        });
        QTest::newRow("Tipo Scuola") << Fabbrica([](TQxScriptedInteraction &io, const QString &,
                                                    const QSqlDatabase &db) -> QWidget * {
            return new TfmDokTipoScuola(db, io);
        });
        QTest::newRow("Seleziona classi") << Fabbrica([](TQxScriptedInteraction &, const QString &,
                                                         const QSqlDatabase &db) -> QWidget * {
            return new TfmDokSelClassi(db);
        });
        QTest::newRow("Log Indirizzi") << Fabbrica([](TQxScriptedInteraction &io, const QString &,
                                                      const QSqlDatabase &) -> QWidget * {
            return new TfmDokLogIndirizzi(io);
        });
        QTest::newRow("Richiesta sede principale") << Fabbrica([](TQxScriptedInteraction &io, const QString &,
                                                                  const QSqlDatabase &) -> QWidget * {
            return new TfmDokChiediSede(io);
        });
        QTest::newRow("Riepilogo") << Fabbrica([](TQxScriptedInteraction &, const QString &,
                                                  const QSqlDatabase &) -> QWidget * { return new TfmDokRiepilogo; });
        QTest::newRow("Voto Religione") << Fabbrica([](TQxScriptedInteraction &, const QString &,
                                                       const QSqlDatabase &) -> QWidget * {
            auto *w = new TfmDokMapTipRel;
            w->buNonChiedere->setVisible(true); // after a first cancel
            return w;
        });
        QTest::newRow("Dati non importati") << Fabbrica([](TQxScriptedInteraction &io, const QString &,
                                                           const QSqlDatabase &) -> QWidget * {
            return new TfmDatiNonImportati(io);
        });
        QTest::newRow("Storico") << Fabbrica([](TQxScriptedInteraction &io, const QString &path,
                                                const QSqlDatabase &) -> QWidget * {
            TQxParam::SetMainDir(QFileInfo(path).absolutePath()); // the test's own, never the user's
            return new TfmDokStorico(io, QStringLiteral("XXIC00000X"), 0);
        });
        QTest::newRow("Confronto") << Fabbrica([](TQxScriptedInteraction &io, const QString &,
                                                  const QSqlDatabase &) -> QWidget * {
            return new TfmDokConfronto(io, {}, QStringLiteral("confronto"));
        });
        QTest::newRow("Verifica") << Fabbrica([](TQxScriptedInteraction &io, const QString &,
                                                 const QSqlDatabase &) -> QWidget * {
            auto *w = new TfmDatiNonImportati(io);
            // MostraVerifica with empty lists turns the same window into its Verifica layout, so
            // that layout's letters are checked as well as the plain log layout's.
            w->MostraVerifica({}, {}, {});
            return w;
        });
    }
    void ogniFinestra()
    {
        QFETCH(Fabbrica, crea);
        // Declared before w so the window, destroyed first at the end of the row, never outlives
        // the interaction it was built with.
        TQxScriptedInteraction io;
        std::unique_ptr<QWidget> w(crea(io, m_path, m_db));
        w->show();
        // The checks and grab() then work on a window the platform has actually mapped, not on one
        // that is only flagged as shown.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Controls nothing ever shows are left out.
        QList<QWidget *> esclusi;
        // Only the main window has a gbAluType, and only it is excluded.
        if (auto *m = qobject_cast<TfmDokMain *>(w.get()))
            esclusi << m->gbAluType;
        const QStringList problemi = problemiAcceleratori(w.get(), esclusi);
        // All problems are joined into one failure message, so every clash in the window shows up
        // in a single run.
        QVERIFY2(problemi.isEmpty(), qPrintable(problemi.join(QStringLiteral("; "))));
        QVERIFY(!massimizzaSenzaSenso(w.get()));
        // A screenshot is saved only when SIDILINK_SHOTS names a folder, one file per row named
        // after the data tag, for example dok-Riepilogo.png.
        if (const QString cartella = qEnvironmentVariable("SIDILINK_SHOTS"); !cartella.isEmpty())
            w->grab().save(cartella + QStringLiteral("/dok-") + QString::fromUtf8(QTest::currentDataTag()) + ".png");
    }
};

// QTEST_MAIN supplies the QApplication that every window needs.
QTEST_MAIN(TestDokTastiera)
#include "test_dok_tastiera.moc"
