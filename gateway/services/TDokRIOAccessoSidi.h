#pragma once

#include "TDokWSRIO.h"

#include <QByteArrayList>

// Client of SIDI's access service for the pupil registry of a school (flow
// "SF"): every pupil of every class, asked for with an empty pupil filter.
class TDokRIOAccessoSidi : public TDokWSRIO
{
    Q_OBJECT

public:
    TDokRIOAccessoSidi(TNefLog *logPrincipale, TNefLog *logDownload, QObject *parent = nullptr);

    QString IndirizzoServizio() const override;

    // One call for the school and year. When the answer has no errors,
    // Output gets the registry packet: one row per pupil, class by class, in
    // the answer's order; otherwise it is left as it was. Returns the
    // answer's result (a SidiAnagrafeAlunni) without its classes, which go
    // into the rows as they are read. A code that is no number ends the call
    // with the dataset's error.
    sidi::Value estraiSidiAnagrafeAlunni(const QString &Mecc, const QString &Anno, QByteArrayList &Output);
};
