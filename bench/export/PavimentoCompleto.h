#pragma once

// The full floor of a "Dok --batch" run: a fresh process that starts, attaches
// as Dok does (login and version check) and fetches every row of every statement
// the run makes: the year and site lists, the gates and checks, the booking code
// and school type, the flows' queries and the summary. What the run does on top
// of it (records, checks of the rows, files, archive) is what the ratio shows.
//
// A benchmark's main hands its command line to PavimentoRichiesto first:
//   <bench> --full-floor DB KIND SITE YEAR [SESSION CLASSES]   (kind 2: both)
//   <bench> --window-floor DB YEAR                              (the window's start)

#include "BenchMisure.h"
#include "TDokControlli.h"
#include "TDokDriver.h"
#include "TDokFineAnno.h"
#include "TDokFlussiAvvio.h"
#include "TDokFlussiInfanzia.h"
#include "TDokFlussiScrutini.h"
#include "TDokFrequenze.h"
#include "TDokSql.h"
#include "TDokTipoScuola.h"
#include "TDokUtil.h"
#include "TQxBatchInteraction.h"
#include "TQxSQLConnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QVariantMap>

#include <optional>

namespace PavimentoPieno {

// The connection of Dok --batch (embedded engine, SYSDBA, the version check)
// and the driver that reads through it.
struct Collegamento
{
    TQxSQLConnection xqoMain;
    TQxBatchInteraction io;
    QSqlDatabase db;

    explicit Collegamento(const QString &database)
    {
        xqoMain.DatabaseVersion = QString::fromLatin1(TDokDriver::kVersioneDatabase);
        xqoMain.Database = database;
        xqoMain.UserName = QStringLiteral("SYSDBA");
        TQxLoginData login;
        login.Database = database;
        login.UserName = xqoMain.UserName;
        io.SetLogin(login, false);
        if (!xqoMain.Open(io))
            throw std::runtime_error("attach failed");
        db = xqoMain.Connection();
    }
};

// The statements of one run of the given kind (0, 1 or 2), in the run's order.
inline void TutteLeLetture(const QString &database, int tipo, const QString &codMecc, const QString &anno,
                           int idSessione, const QString &classi)
{
    Collegamento c(database);
    const QSqlDatabase &db = c.db;
    TQxBatchInteraction &io = c.io;
    TDokDriver d(db, io);
    TDokContesto &ctx = d.Contesto;
    ctx.TipoExport = tipo;
    ctx.AnnoScolastico = anno;
    for (const TQxEnumItem &a : d.CaricaAnni())
        if (a.Text == anno)
            ctx.IdAnno = a.Id;
    int idVoce = -1;
    for (const TDokVoceSede &s : d.CaricaSedi(anno.left(4), tipo))
        if (s.Testo.startsWith(codMecc))
            idVoce = s.IdSede;
    if (tipo == 2)
        d.CaricaSessioni(anno, idVoce);
    ctx.UsaIdSidiInd = d.CaricaParamInd();

    const QVariantMap valori{{QStringLiteral("ID_SCUOLA"), 0},
                             {QStringLiteral("COD_MECC"), codMecc},
                             {QStringLiteral("MECC_COD"), codMecc},
                             {QStringLiteral("COD_MEC"), codMecc},
                             {QStringLiteral("SSEDMECCOD"), codMecc},
                             {QStringLiteral("sAnsAnnoDesc"), anno},
                             {QStringLiteral("SANSANNODESC"), anno},
                             {QStringLiteral("IANSSESDWGID"), idSessione}};
    const auto conSede = [&valori](int idSede) {
        QVariantMap v = valori;
        v.insert(QStringLiteral("ID_SCUOLA"), idSede);
        return v;
    };
    const QString tipi = QStringLiteral("1,2,3");

    if (tipo == 2) {
        // The school type confirmed, then read again for the query; the classes offered.
        TDokTipoScuola::DescrizioneRegistrata(db, codMecc);
        TDokTipoScuola::Salva(db, codMecc, QStringLiteral("SUPERIORE"));
        TDokTipoScuola::DescrizioneRegistrata(db, codMecc);
        TDokFineAnno::Classi(db, codMecc, anno, QStringLiteral("SS"), 2, idSessione);
        TDokSql::Esegui(db, QStringLiteral("UPDATE TMAT_MATERIE SET SMATCODVELTA = '' WHERE SMATCODVELTA IS NULL"));
        TDokFlussiScrutini::SessioneDifferita(db, idSessione);
        Preleva(db, TDokFlussiScrutini::SqlScrutini(QStringLiteral("SS"), false), valori, classi, 2);
        Preleva(db, TDokFlussiScrutini::SqlSituazioniVotoNegativo, valori, classi, 2);
        Preleva(db, TDokFlussiScrutini::SqlNonFrequentantiClassi, valori, classi, 2);
        return;
    }

    if (tipo == 0 && !TDokControlli::ControllaFaseA(ctx, codMecc))
        throw std::runtime_error("the \"Fase A\" gate refuses the site");
    const int idSede = TDokUtil::GetIdSede(db, io, codMecc);
    TDokControlli::ControllaSezioni(ctx, codMecc);
    QString codice;
    d.Prenota.RichiediCodicePrenotazione(codMecc, QStringLiteral("3"), false, anno, codice);
    if (codice.isEmpty())
        throw std::runtime_error("no stored booking code");
    const QString tipoScuola = TDokTipoScuola::DescrizioneRegistrata(db, codMecc);
    TDokTipoScuola::Salva(db, codMecc, tipoScuola);
    if (tipo == 1) {
        for (const QString &sql : {TDokFlussiInfanzia::SqlAnnoScolastico, TDokFlussiInfanzia::SqlScuola,
                                   TDokFlussiInfanzia::SqlSedi, TDokFlussiInfanzia::SqlSezioni,
                                   TDokFlussiInfanzia::SqlAlunni, TDokFlussiInfanzia::SqlSituazioni})
            Preleva(db, sql, conSede(idSede));
        return;
    }
    if (!ctx.UsaIdSidiInd && tipoScuola != QLatin1String("MATERNA") && tipoScuola != QLatin1String("ELEMENTARE"))
        TDokControlli::ControllaIndirizzi(ctx, codMecc);
    for (const QString &sql : {TDokFlussiAvvio::SqlScuola, TDokFlussiAvvio::ConTipiAlunni(TDokFlussiAvvio::SqlAlunni, tipi),
                               TDokFlussiAvvio::ConTipiAlunni(TDokFlussiAvvio::SqlSituazioni, tipi)})
        Preleva(db, sql, conSede(idSede));
    Preleva(db, TDokFrequenze::SqlConteggio(), valori);
}

// What the main window reads before it shows: the years, the sites of the
// default year with no kind chosen, the option.
inline void LettureFinestra(const QString &database, const QString &anno)
{
    Collegamento c(database);
    TDokDriver d(c.db, c.io);
    d.CaricaAnni();
    d.CaricaSedi(anno.left(4), -1);
    d.CaricaParamInd();
}

// Runs a floor when the command line asks for one; its exit code, or nothing.
inline std::optional<int> PavimentoRichiesto(const QStringList &args)
{
    try {
        if (args.size() >= 6 && args[1] == QLatin1String("--full-floor")) {
            TutteLeLetture(args[2], args[3].toInt(), args[4], args[5], args.size() > 6 ? args[6].toInt() : -1,
                           args.size() > 7 ? args[7] : QString());
            return 0;
        }
        if (args.size() == 4 && args[1] == QLatin1String("--window-floor")) {
            LettureFinestra(args[2], args[3]);
            return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "floor: %s\n", e.what());
        return 1;
    }
    return std::nullopt;
}

// The full floor in a fresh process of this program: its wall time.
inline double PavimentoCompleto(const QString &tmp, const QString &database, int tipo, const QString &codMecc,
                                const QString &anno, int idSessione = -1, const QString &classi = QString())
{
    QStringList a{QStringLiteral("--full-floor"), database, QString::number(tipo), codMecc, anno};
    if (tipo == 2)
        a << QString::number(idSessione) << classi;
    const Misura m = esegui(QCoreApplication::applicationFilePath(), a, tmp);
    if (m.uscita != 0)
        throw std::runtime_error("the full floor process ended with exit code " + std::to_string(m.uscita));
    return m.secondi;
}

} // namespace PavimentoPieno
