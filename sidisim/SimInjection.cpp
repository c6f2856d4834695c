/*
 * Converts fault kinds to and from the names a fixture's injections use. Both directions walk one
 * table of eight pairs, so a name and its kind cannot drift apart.
 */
#include "SimInjection.h"

#include <array>
#include <utility>

namespace sidisim {

namespace {

const std::array<std::pair<SimInjection::Kind, const char *>, 8> kNames = {{
    {SimInjection::Kind::SoapFault, "soap-fault"},
    {SimInjection::Kind::Http500, "http-500"},
    {SimInjection::Kind::Slow, "slow"},
    {SimInjection::Kind::EmptyBody, "empty"},
    {SimInjection::Kind::NotXml, "not-xml"},
    {SimInjection::Kind::MalformedXml, "malformed"},
    {SimInjection::Kind::Cut, "cut"},
    {SimInjection::Kind::Business, "business"},
}};

} // namespace

bool SimInjection::kindFromName(const QString &name, Kind *kind)
{
    for (const auto &[k, n] : kNames) {
        // The match is exact and case-sensitive, so "Slow" is not "slow".
        if (name == QLatin1String(n)) {
            *kind = k;
            return true;
        }
    }
    // An unknown name leaves *kind as it was, so the caller has to check the result.
    return false;
}

QString SimInjection::kindName(Kind kind)
{
    for (const auto &[k, n] : kNames) {
        if (k == kind)
            return QString::fromLatin1(n);
    }
    return QString();
}

} // namespace sidisim
