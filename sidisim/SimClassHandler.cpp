/*
 * Serves class management on each school's class list in the store. answer picks the key source:
 * classeAula for insert and modify, the input otherwise. It settles the school through checkCall
 * and schoolFailure. Then it either lists the matching classes or finds the first class matching
 * the full key and inserts, modifies or removes it. Classes carry no code of their own, so the
 * four-part Key is their identity.
 */
#include "SimClassHandler.h"

#include "SimManagement.h"
#include "SimRecords.h"

#include <GestioneClasseSidiWSTrs.h>

namespace sidisim {

using C = sidi::GestioneClasseSidiWSTrs;
using sidi::Value;
using namespace management;

namespace {

constexpr auto text = &SimRecords::text;

} // namespace

namespace {

// The key of a class; an empty criterion matches any value.
struct Key
{
    QString anno, sede, annoCorso, sezione;

    // Record fields are trimmed and compared case-insensitively; e.g. a criterion sezione a
    // matches a stored " A ".
    bool matches(const QJsonObject &r) const
    {
        auto same = [&](const QString &want, const char *property) {
            return want.isEmpty()
                   || SimRecords::field(r, QLatin1String(property)).trimmed().compare(want, Qt::CaseInsensitive) == 0;
        };
        return same(anno, "annoScolastico") && same(sede, "codiceSedeSidi") && same(annoCorso, "annoCronologico")
               && same(sezione, "sezione");
    }
};

// site names the input property for the site: the search calls it codiceSede, the other operations
// codiceSedeSidi; the record side is always codiceSedeSidi.
Key keyOf(const Value &v, QStringView site)
{
    return {text(v, u"annoScolastico"), text(v, site), text(v, u"annoCronologico"), text(v, u"sezione")};
}

} // namespace

const sidi::Port &SimClassHandler::port() const
{
    return C::port();
}

QList<const sidi::Operation *> SimClassHandler::operations() const
{
    return {&C::cancellaClasse(), &C::inserisciClasse(), &C::modificaClasse(), &C::ricercaClasse()};
}

Value SimClassHandler::answer(const sidi::Operation &op, const QList<Value> &parameters, SimCall &call)
{
    const Value input = parameters.value(1);
    const bool withClass = &op == &C::inserisciClasse() || &op == &C::modificaClasse();
    const Value aula = input.get(u"classeAula");
    if (withClass && aula.isNil())
        throw SimFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("classeAula non indicata"));
    const Value given = withClass ? aula : input;
    // Flow A2 identifies this port to checkCall, which returns the school code used for every
    // later lookup.
    const QString school = checkCall(parameters.value(0), "A2", text(given, u"codiceDeboleScuola"));
    if (const auto no = SimRecords::schoolFailure(*op.output.type, school, call.user))
        return *no;
    // A school absent from the store is added empty here, so a search on it answers esito 1 with
    // no classes.
    SimSchool &store = call.fixture.school(school);
    const QString strong = store.strongCode.isEmpty() ? school : store.strongCode;
    auto sidiRecord = [&](const QJsonObject &r) { return asSidi(C::ClasseSidi(), r, school, strong); };
    const Key key = keyOf(given, &op == &C::ricercaClasse() ? u"codiceSede" : u"codiceSedeSidi");
    Value out = SimRecords::success(*op.output.type);

    if (&op == &C::ricercaClasse()) {
        Value list = Value::array(C::ArrayOfClasseSidi());
        for (const QJsonObject &r : store.classes) {
            if (key.matches(r))
                list.append(sidiRecord(r));
        }
        out.set(u"listaClassi", list);
        return out;
    }
    // Writes name one class: every part of its key.
    if (key.anno.isEmpty() || key.sede.isEmpty() || key.annoCorso.isEmpty() || key.sezione.isEmpty()) {
        throw SimFault(QStringLiteral("SOAP-ENV:Client"),
                       QStringLiteral("Classe non identificata: anno scolastico, sede, anno di corso e sezione sono obbligatori"));
    }
    int at = -1;
    // Stops at the first match, so with duplicate keys only the earliest class is modified or
    // removed.
    for (int i = 0; i < store.classes.size() && at < 0; ++i) {
        if (key.matches(store.classes[i]))
            at = i;
    }
    // e.g. year of course 3, section B, site X1 and school year Y give "3B (sede X1, Y)".
    const QString name = QStringLiteral("%1%2 (sede %3, %4)").arg(key.annoCorso, key.sezione, key.sede, key.anno);
    if (&op == &C::inserisciClasse()) {
        if (at >= 0) {
            return SimRecords::failure(*op.output.type, QStringLiteral("CLASSE"), QStringLiteral("E010"),
                                       QStringLiteral("Classe %1 già presente").arg(name),
                                       QStringLiteral("Classe non inserita"));
        }
        // The aula is stored as given, with codiceForteScuola set from the store's strong code, or
        // the weak code when there is none.
        QJsonObject r = SimRecords::fromValue(aula);
        r.insert(QStringLiteral("codiceForteScuola"), strong);
        store.classes.append(r);
        out.set(u"classeSidi", sidiRecord(r));
        return out;
    }
    if (at < 0) {
        return SimRecords::failure(*op.output.type, QStringLiteral("CLASSE"), QStringLiteral("E010"),
                                   QStringLiteral("Classe %1 non trovata").arg(name),
                                   QStringLiteral("Nessuna classe con i dati indicati"));
    }
    if (&op == &C::modificaClasse()) {
        QJsonObject &r = store.classes[at];
        // tempoScuola is always replaced, so an aula without it leaves the class with empty text.
        r.insert(QStringLiteral("tempoScuola"), text(aula, u"tempoScuola"));
        // The new site comes from the input, not the aula; the class was found under its old site
        // from the aula.
        const QString newSite = text(input, u"codSedeSidiNew");
        if (!newSite.isEmpty())
            r.insert(QStringLiteral("codiceSedeSidi"), newSite);
        out.set(u"classeSidi", sidiRecord(r));
    } else {
        store.classes.removeAt(at);
    }
    return out;
}

} // namespace sidisim
