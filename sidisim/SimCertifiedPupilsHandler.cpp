/*
 * Answers the certified-pupil extraction by filtering the fixture's pupils on school and year and
 * copying each pupil's known properties into AlunnoSogei values.
 */
#include "SimCertifiedPupilsHandler.h"

#include <EstraiDatiAlunniSogeiWSTrs.h>

namespace sidisim {

using sidi::EstraiDatiAlunniSogeiWSTrs;

const sidi::Port &SimCertifiedPupilsHandler::port() const
{
    return EstraiDatiAlunniSogeiWSTrs::port();
}

QList<const sidi::Operation *> SimCertifiedPupilsHandler::operations() const
{
    return {&EstraiDatiAlunniSogeiWSTrs::estraiAlunni()};
}

sidi::Value SimCertifiedPupilsHandler::answer(const sidi::Operation &, const QList<sidi::Value> &parameters,
                                              SimCall &call)
{
    const QString school = parameters.value(0).toString().trimmed();
    const QString year = parameters.value(1).toString().trimmed();
    // The third parameter must be exactly NORV, untrimmed, or the call is a client fault.
    if (parameters.value(2).toString() != QLatin1String("NORV"))
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Fornitore non abilitato"));
    sidi::Value list = sidi::Value::array(EstraiDatiAlunniSogeiWSTrs::ArrayOfAlunnoSogei());
    // School and year compare exactly, case included, against the trimmed parameters; fixture
    // values are not trimmed.
    for (const QHash<QString, QString> &pupil : call.fixture.certifiedPupils) {
        if (pupil.value(QStringLiteral("codMeccanografico")) != school
            || pupil.value(QStringLiteral("annoScolastico")) != year)
            continue;
        // Keys AlunnoSogei does not declare are dropped, and every value goes out as text.
        sidi::Value alunno = sidi::Value::object(EstraiDatiAlunniSogeiWSTrs::AlunnoSogei());
        // Only what the fixture names goes on the wire, so that a missing element can be tried.
        for (auto it = pupil.cbegin(); it != pupil.cend(); ++it)
            if (EstraiDatiAlunniSogeiWSTrs::AlunnoSogei().indexOf(it.key()) >= 0)
                alunno.set(it.key(), sidi::Value(it.value()));
        list.append(alunno);
    }
    return list;
}

} // namespace sidisim
