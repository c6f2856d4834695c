#pragma once

#include <QString>

#include <functional>

class TDokContesto;
class TDokLogScarti;

// The record builders of the pre-primary (infanzia) start-of-year export, one
// per SIDI record type, run in a fixed order because each later builder checks
// its school, site and pupil ids against the accepted records of the earlier
// tables of Ctx.Anagrafe. Data checks mark records; only the school and the
// site builders stop the run, when the site lacks what SIDI needs to know it.
// Database and conversion errors throw.
class TDokFlussiInfanzia
{
public:
    TDokFlussiInfanzia() = delete;

    // The query texts as they are sent.
    static const QString SqlAnnoScolastico;
    static const QString SqlScuola;
    static const QString SqlSedi;
    static const QString SqlSezioni;
    static const QString SqlAlunni;
    static const QString SqlSituazioni;

    // The six builders in order, each after its status text.
    static void EseguiInfanzia(TDokContesto &Ctx, int IdSede, const QString &CodMecc, const QString &AnnoScolastico,
                               const QString &CodPrenotazione);

    // cdsAnnoScolastico (001TB_USR_AS): one record, from the first row.
    static void EsportaAnnoScolasticoInf(TDokContesto &Ctx, const QString &CodMecc, const QString &AnnoScolastico,
                                         const QString &CodPrenotazione);
    // cdsScuInf (004TB_USR_USER); throws when the school lacks its code or id.
    static void EsportaScuolaInf(TDokContesto &Ctx, int IdSede, const QString &CodPrenotazione);
    // cdsSediInf (005TB_USR_SEDI); throws when a site lacks a mandatory value.
    static void EsportaSediInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc, const QString &CodPrenotazione);
    // cdsSezInf (006TB_ALU_SEZ_ANAG).
    static void EsportaSezioniInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                  const QString &AnnoScolastico, const QString &CodPrenotazione);
    // cdsAluInf (007TB_ALU_ALUNNI).
    static void EsportaAlunniInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc, const QString &AnnoScolastico,
                                 const QString &CodPrenotazione);
    // cdsCurrInf (008TB_ALU_SIT).
    static void EsportaSituazioniInf(TDokContesto &Ctx, int IdSede, const QString &CodMecc,
                                     const QString &AnnoScolastico, const QString &CodPrenotazione);

    // The validation log's blocks of this export, in file order.
    static void AggiungiErroriFlussi(TDokContesto &Ctx, TDokLogScarti &Log,
                                     const std::function<void(const QString &)> &Avanzamento);
};
