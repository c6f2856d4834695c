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
    // Output gets the registry packet; otherwise it is left as it was.
    // Returns the answer's result (a SidiAnagrafeAlunni).
    sidi::Value estraiSidiAnagrafeAlunni(const QString &Mecc, const QString &Anno, QByteArrayList &Output);

    // The registry packet of a result: one row per pupil, class by class, in
    // the answer's order. Throws the dataset's error for a code that is no number.
    static QByteArray PacchettoAnagrafe(const sidi::Value &result, const QString &Mecc, const QString &Anno);
};
