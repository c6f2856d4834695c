#pragma once

class TQxInteraction;

// The proxy credentials asked of the operator. When the school's proxy
// answers 407 and no credentials are stored (nor in the proxy's address), a
// program with windows asks through its interaction's question "proxyLogin":
//   details: Proxy ("host:port"), Utente (the stored user name, if any)
//   answer:  a QVariantMap with Utente and Password, or an invalid QVariant
//            when the operator cancelled (the 407 then stands).
// The call is sent again once with what the operator typed, and what he
// confirmed is stored in the user's settings for every later call.
namespace DokProxyLogin {

inline constexpr const char *kQuestion = "proxyLogin";

// From now on, for the whole process (a plugin's transport included), a 407
// without stored credentials asks io. io must outlive every SIDI call.
void Installa(TQxInteraction &io);
// No more asking.
void Disinstalla();

} // namespace DokProxyLogin
