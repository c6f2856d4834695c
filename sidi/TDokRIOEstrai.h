#pragma once

#include "TDokRioBase.h"

namespace sidi {

// Client of the certified-pupil service, for one request.
class TDokRIOEstrai : public TDokRioBase
{
    Q_OBJECT

public:
    // Starts on the production address of the service.
    explicit TDokRIOEstrai(QObject *parent = nullptr);

    static QString productionAddress();

    // The pupils SIDI certified for the school and year: an array of
    // AlunnoSogei, in the order of the answer.
    Value EstraiAlunni(const QString &codiceDebole, const QString &annoScolastico, const QString &codicePK);
};

} // namespace sidi
