#pragma once

#include <Table.h>
#include <TQxFilterString.h>

#include <QSqlDatabase>
#include <QString>

#include <functional>

class TQxInteraction;

// The pages of the wizard, by index.
enum TZupPagina : int {
    tsStart = 0,
    tsOK = 1,
    ts03 = 2,
    ts16_22 = 3,
    ts23 = 4,
    ts99 = 5,
    tsOtherState_Validate = 6,
    tsOtherState_NotValidate = 7,
};

// Zup's data: the certified pupils downloaded from SIDI (cdsDatiSOGEI), their
// staging in TCSOG_SOGEITEVO, their association with the local registry
// (cdsquSelDati), the review datasets of the state groups and the updates that
// write the certified values into TANA_ANAGRAFICHE.
//
// The staging of a download is one transaction; every update statement commits
// on its own. An update that fails stops at that row: the error names the pupil
// and says how many rows were already written, which stay written. A stop
// request is honoured between rows of every step (TQxInterruzione, with the
// count of pupils already updated). Messages and questions go through the
// interaction.
class TdmZupDati
{
public:
    TdmZupDati(const QSqlDatabase &db, TQxInteraction &interaction);

    // Where DokEstraiAlu finds its settings (see TObjSite); empty: the usual places.
    QString RegistryFile;
    QString SidiConfigFile;

    dataset::Table cdsDatiSOGEI;
    dataset::Table cdsquSelDati;
    dataset::Table cdsGriglia_03;
    dataset::Table cdsGriglia_16_22;
    dataset::Table cdsGriglia_23_ANA;
    dataset::Table cdsGriglia_99;
    dataset::Table cdsGriglia_OtherState;
    dataset::Table cdsGriglia_OtherState_NotValidate;
    TQxFilterString KIEFilterString;

    // Rows the last update wrote.
    int RigheAggiornate = 0;
    // What the operator is told of an update stopped by a stop request (the
    // window has closed by then); empty when none was.
    QString Interruzione;
    // The last download reached SIDI and found no pupil.
    bool NessunDato = false;
    // The last staging ran every statement.
    bool StagingRiuscito = false;

    // Download, staging and association of a site: the entry of the site list
    // ("CODE - name", the code its first 10 characters) and the year label (its
    // first 4 characters), with the wait window. fileDebug, when given, replaces
    // the download. False when nothing was downloaded.
    bool ScaricaSede(const QString &voceSede, const QString &testoAnno, const QString &fileDebug = QString());

    // Downloads the pupils of the site and year (4 characters) through
    // DokEstraiAlu; false, after telling the operator, when nothing came.
    bool ScaricaDatiSogei(const QString &sede, const QString &anno);
    // The developer's replacement of the download: a saved packet.
    bool CaricaDatiSogei(const QString &file, const QString &sede);
    // Stages the rows in one transaction, then saves the cache file: the site's
    // previous rows (and the cache) are replaced whole, or, after telling the
    // operator, left as they were (false). Names the database cannot hold are adapted and reported.
    // A stop request rolls back and throws TQxInterruzione.
    bool InserisciDatiSogei(const QString &sede, const QString &anno);
    // Opens cdsquSelDati: every staged pupil of the site and year with the local
    // pupil of the tax code the school supplied.
    void CreaAssociazione(const QString &sede, const QString &anno);

    // The cache file of the last download, under the suite's main folder.
    static QString FileCache();

    // The state groups (filters over cdsquSelDati) and the fill of their datasets.
    static bool InGruppo(TZupPagina pagina, const dataset::Record &r);
    void CaricaGriglia(TZupPagina pagina);
    dataset::Table &Griglia(TZupPagina pagina);

    // The updates.
    void AggiornaTutti();
    void Aggiorna03();
    void Aggiorna16_22();
    void Aggiorna23();

    // The data steps of leaving a page (1 to 6): the page's update, then the fill
    // of the next page's dataset. Throws when the update failed.
    void LasciaPagina(int pagina);

    // The name key of TANA_ANAGRAFICHE.SANACOGNOMENOMEIDX.
    QString ChiaveNome(const QString &cognome, const QString &nome) const;

    // The SET list of Aggiorna23 for one row, and the values it binds.
    struct Set23
    {
        QString Lista;
        QList<QPair<QString, QVariant>> Valori;
    };
    Set23 ListaSet23(const dataset::Record &r) const;

private:
    // The cache file of the download, readable by the user alone.
    void SalvaCache();
    // Between two rows of an update: a stop request ends it (TQxInterruzione
    // with the count of rows written).
    void ControllaArresto();
    // False, after telling the operator, when the download holds no pupil.
    bool CiSonoAlunni(const QString &sede);

    using Istruzione = std::pair<QString, QList<QPair<QString, QVariant>>>;
    // Runs one statement per selected row of the page's dataset, after asking.
    void AggiornaSelezionati(dataset::Table &griglia,
                             const std::function<Istruzione(const dataset::Record &)> &istruzione);

    QSqlDatabase m_db;
    TQxInteraction &m_io;
};
