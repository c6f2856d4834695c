/*
 * Serves the pupil port against the fixture's per-school store. answer checks the header and the
 * school, then dispatches on the operation name to search, insert, modify, take over or delete
 * entries of SimSchool::pupils. It changes them in place, so later calls see the result. A
 * take-over is the only operation that reaches beyond the calling school: it moves a record out of
 * another school's list. Refusals come back as esito 0 answers built by SimRecords::failure, while
 * a missing header or school code raises a SimFault instead.
 */
#include "SimPupilHandler.h"

#include "SimRecords.h"

#include <GestioneAlunnoSidiWSTrs.h>

namespace sidisim {

using sidi::GestioneAlunnoSidiWSTrs;
using sidi::Value;

namespace {

// The area of every pupil-specific error this handler returns (E010, E011, E020, E021, E030,
// E031).
const QString kArea = QStringLiteral("ALUNNO");

int findByCode(const QList<QJsonObject> &pupils, const QString &code)
{
    return SimRecords::find(pupils, QStringLiteral("codAlunno"), code);
}

// Tax codes match ignoring case, both in the duplicate check and in a take-over.
int findByTaxCode(const QList<QJsonObject> &pupils, const QString &taxCode)
{
    return SimRecords::find(pupils, QStringLiteral("codiceFiscale"), taxCode, Qt::CaseInsensitive);
}

// Records of the fixture may lack the school's strong code; answers carry it.
Value pupilAnswer(const sidi::Type &type, const QString &strongCode, QJsonObject record)
{
    // record is a copy, so the stored entry is never changed by adding the code to the answer.
    if (record.value(QLatin1String("codiceForteScuola")).toString().isEmpty())
        record.insert(QStringLiteral("codiceForteScuola"), strongCode);
    Value out = SimRecords::success(type);
    out.set(u"alunnoSidi", SimRecords::toValue(GestioneAlunnoSidiWSTrs::AlunnoSidi(), record));
    return out;
}

} // namespace

const sidi::Port &SimPupilHandler::port() const
{
    return GestioneAlunnoSidiWSTrs::port();
}

QList<const sidi::Operation *> SimPupilHandler::operations() const
{
    return {&GestioneAlunnoSidiWSTrs::cancellaAlunno(), &GestioneAlunnoSidiWSTrs::inserisciAlunno(),
            &GestioneAlunnoSidiWSTrs::modificaAlunno(), &GestioneAlunnoSidiWSTrs::presaInCarico(),
            &GestioneAlunnoSidiWSTrs::ricercaAlunno()};
}

Value SimPupilHandler::answer(const sidi::Operation &operation, const QList<Value> &parameters, SimCall &call)
{
    const Value header = parameters.value(0);
    const Value input = parameters.value(1);
    if (header.isNil() || header.get(u"fornitore").toString().isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Header dell'operazione mancante"));
    const sidi::Type &type = *operation.output.type;
    const Value alunno = input.get(u"alunno");
    // Insert, modify and take-over send the pupil inside alunno, while search and delete put the
    // school directly in the input, so the code is read from whichever is present.
    const QString school = SimRecords::text(alunno.isNil() ? input : alunno, u"codiceDeboleScuola");
    if (school.isEmpty())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Codice scuola non indicato"));
    if (school.startsWith(QLatin1String("ERR"))) {
        return SimRecords::failure(type, QStringLiteral("SCUOLA"), QStringLiteral("E001"),
                                   QStringLiteral("Scuola %1 non censita in SIDI").arg(school),
                                   QStringLiteral("Operazione sugli alunni non eseguita"));
    }
    // school() creates an empty store for an unseen code, so any school whose code does not start
    // with ERR is served.
    SimSchool &store = call.fixture.school(school);
    QList<QJsonObject> &pupils = store.pupils;
    const QString strongCode = store.strongCode.isEmpty() ? school : store.strongCode;
    const QString name = operation.name;

    if (name == QLatin1String("ricercaAlunno")) {
        const QString code = SimRecords::text(input, u"codAlunnoSidi");
        const QString taxCode = SimRecords::text(input, u"codiceFiscale");
        Value list = Value::array(GestioneAlunnoSidiWSTrs::ArrayOfAlunnoSidi());
        // A SIDI code wins over a tax code, and an unknown SIDI code is E010; a request with
        // neither code is refused with E011.
        if (!code.isEmpty()) {
            const int at = findByCode(pupils, code);
            if (at < 0) {
                return SimRecords::failure(type, kArea, QStringLiteral("E010"),
                                           QStringLiteral("Alunno %1 non presente in SIDI").arg(code));
            }
            list.append(SimRecords::toValue(GestioneAlunnoSidiWSTrs::AlunnoSidi(), pupils[at]));
        } else if (!taxCode.isEmpty()) {
            for (const QJsonObject &p : pupils) {
                // Every pupil of this school with that tax code is listed. Finding none gives
                // esito 1 with an empty list, not a failure.
                if (p.value(QLatin1String("codiceFiscale")).toString().trimmed().compare(taxCode, Qt::CaseInsensitive) == 0)
                    list.append(SimRecords::toValue(GestioneAlunnoSidiWSTrs::AlunnoSidi(), p));
            }
        } else {
            return SimRecords::failure(type, kArea, QStringLiteral("E011"),
                                       QStringLiteral("Indicare il codice SIDI o il codice fiscale dell'alunno"));
        }
        Value out = SimRecords::success(type);
        out.set(u"listaAlunni", list);
        return out;
    }

    if (name == QLatin1String("inserisciAlunno")) {
        const QString taxCode = SimRecords::text(alunno, u"codiceFiscale");
        // Checked on the pupil sent, before the duplicate check: a blank tax code or surname gives
        // E020.
        if (taxCode.isEmpty() || SimRecords::text(alunno, u"cognome").isEmpty()) {
            return SimRecords::failure(type, kArea, QStringLiteral("E020"),
                                       QStringLiteral("Codice fiscale e cognome sono obbligatori"));
        }
        // The duplicate check covers only this school; the same tax code held by another school is
        // what presaInCarico moves.
        if (findByTaxCode(pupils, taxCode) >= 0) {
            return SimRecords::failure(type, kArea, QStringLiteral("E021"),
                                       QStringLiteral("Alunno con codice fiscale %1 già presente").arg(taxCode));
        }
        QJsonObject record = SimRecords::fromValue(alunno);
        // Pupil codes are numbers: the gateway keeps them in integer columns.
        const QString code = call.fixture.newCode(pupils, QStringLiteral("codAlunno"), QStringLiteral("7"));
        record.insert(QStringLiteral("codAlunno"), code);
        // A new pupil starts in state F with this school's strong code, whatever the request sent
        // for those properties.
        record.insert(QStringLiteral("codiceForteScuola"), strongCode);
        record.insert(QStringLiteral("statoAlunno"), QStringLiteral("F"));
        pupils.append(record);
        return pupilAnswer(type, strongCode, record);
    }

    if (name == QLatin1String("modificaAlunno")) {
        const QString code = SimRecords::text(input, u"codAlunnoSidi");
        const int at = findByCode(pupils, code);
        if (at < 0) {
            return SimRecords::failure(type, kArea, QStringLiteral("E010"),
                                       QStringLiteral("Alunno %1 non presente in SIDI").arg(code));
        }
        // update keeps the stored properties the request leaves nil. The state is then taken from
        // the input beside alunno, not from alunno itself, and an empty state keeps the stored
        // one.
        SimRecords::update(pupils[at], alunno);
        const QString state = SimRecords::text(input, u"statoAlunno");
        if (!state.isEmpty())
            pupils[at].insert(QStringLiteral("statoAlunno"), state);
        return pupilAnswer(type, strongCode, pupils[at]);
    }

    if (name == QLatin1String("presaInCarico")) {
        const QString taxCode = SimRecords::text(alunno, u"codiceFiscale");
        // Refused first when this school already has the tax code, so the take-over cannot add a
        // second copy here.
        if (findByTaxCode(pupils, taxCode) >= 0) {
            return SimRecords::failure(type, kArea, QStringLiteral("E030"),
                                       QStringLiteral("Alunno %1 già in carico alla scuola").arg(taxCode));
        }
        // Other schools are tried in the hash's order, which Qt leaves unspecified; the first
        // school holding the tax code gives the pupil up.
        for (auto it = call.fixture.schools.begin(); it != call.fixture.schools.end(); ++it) {
            if (it.key() == school)
                continue;
            const int at = findByTaxCode(it->pupils, taxCode);
            if (at < 0)
                continue;
            // takeAt removes the pupil from the other school, so the pupil moves rather than being
            // copied. The data sent, the strong code and state F then overwrite the record.
            QJsonObject record = it->pupils.takeAt(at);
            SimRecords::update(record, alunno);
            record.insert(QStringLiteral("codiceForteScuola"), strongCode);
            record.insert(QStringLiteral("statoAlunno"), QStringLiteral("F"));
            store.pupils.append(record);
            return pupilAnswer(type, strongCode, record);
        }
        // No other school holds the pupil, so the answer is E031 and no store changes.
        return SimRecords::failure(type, kArea, QStringLiteral("E031"),
                                   QStringLiteral("Nessun alunno con codice fiscale %1 in altre scuole").arg(taxCode));
    }

    // cancellaAlunno
    const QString code = SimRecords::text(input, u"codAlunnoSidi");
    // Delete removes the pupil only from this school's list; an unknown code gives E010.
    const int at = findByCode(pupils, code);
    if (at < 0) {
        return SimRecords::failure(type, kArea, QStringLiteral("E010"),
                                   QStringLiteral("Alunno %1 non presente in SIDI").arg(code));
    }
    pupils.removeAt(at);
    return SimRecords::success(type);
}

} // namespace sidisim
