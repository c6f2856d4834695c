#pragma once

#include "TDokWSRIO.h"

#include <QByteArrayList>

// Client of SIDI's school archive service (flow "A9"): sites, school times,
// time fractions, classes, multi-grade classes, study addresses, attendance
// interruption types and ministerial addresses of a school, in one call.
class TDokRIODownloadArchiviScuola : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIODownloadArchiviScuola(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;

    // One call for the school and year. With esito 1, Output gets the eight
    // packets, in the order of the download: sites, school times, time
    // fractions, classes, multi-grade classes (one row per component class),
    // study addresses, interruption types, ministerial addresses; otherwise it
    // is left as it was. Returns SIDI's answer (an OutputAnagraficaArchivi)
    // without its lists, which go into the rows as they are read. A code that
    // is no number ends the call with the dataset's error.
    sidi::Value estraiSidiArchiviScuola(const QString &Mecc, const QString &Anno, QByteArrayList &Output);
};
