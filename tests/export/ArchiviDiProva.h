#pragma once

// Small start-of-year archives written the way Dok writes them (the record
// tables, the record file writer, the ZIP writer), for the comparison's tests.
#include "TDokUtil.h"
#include "TZip.h"
#include "TdmDokDataSetsAnagrafe.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

using Valori = QList<QPair<QString, QVariant>>;

// A record of a table: the named fields set, the others Null; E as given
// (1 marks a record the checks rejected, which the file leaves out).
inline void aggiungi(dataset::Table &t, const Valori &v, int E = 0)
{
    t.appendRecord();
    for (const auto &[nome, valore] : v)
        t.setValue(nome, valore);
    t.setValue(QStringLiteral("E"), E);
    t.post();
}

struct Alunno
{
    QString Id, Cognome, Nome, Sezione;
    int AnnoCorso;
    int E = 0;
};

// A kind-0 archive: the school, the pupils and their situations.
inline QString archivioAvvio(const QString &Cartella, const QString &Timbro, const QList<Alunno> &Alunni,
                      const QString &Telefono = QStringLiteral("0612345"))
{
    TdmDokDataSetsAnagrafe s;
    aggiungi(s.cdsScuola, {{"IDScuola", "PREN0001"}, {"NomeScuola", "IC ROMA"}, {"Telefono1", Telefono}});
    for (const Alunno &a : Alunni) {
        aggiungi(s.cdsAlunni, {{"IDAlunno", a.Id}, {"Cognome", a.Cognome}, {"Nome", a.Nome}, {"Sesso", "M"}}, a.E);
        aggiungi(s.cdsCurriculum, {{"IDAlunno", a.Id}, {"AnnoScolastico", "2016"}, {"SitProg", "1"},
                                   {"AnnoCorso", a.AnnoCorso}, {"Sezione", a.Sezione}}, a.E);
    }
    QDir().mkpath(Cartella + "/lavoro" + Timbro);
    const QString base = Cartella + "/lavoro" + Timbro + "/XXIC00000XPREN" + Timbro;
    TZip zip;
    zip.FileName = Cartella + "/NUOVOAVVIOSCUOLA_XXIC00000X_" + Timbro + ".zip";
    const QList<QPair<dataset::Table *, QString>> file{
        {&s.cdsScuola, "001TB_USR_USER"}, {&s.cdsAlunni, "002TB_ALU_ALUNNI"}, {&s.cdsCurriculum, "003TB_ALU_SIT"}};
    for (const auto &[t, tipo] : file) {
        TDokUtil::SalvaDataSetSuFile(*t, base + tipo + ".TXT");
        zip.Files << base + tipo + ".TXT";
    }
    zip.Add();
    return zip.FileName;
}

