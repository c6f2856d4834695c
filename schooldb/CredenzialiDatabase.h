#pragma once

#include <QString>

namespace schooldb {

// The longest user name or password the engine's connection block can carry:
// each item there has its length in one byte.
inline constexpr int kMaxCredentialBytes = 255;

// Why a user name or password cannot be sent to the engine (over 255 bytes in
// UTF-8), said for the operator in Italian; an empty text when both can.
// addConnection and every attach refuse such credentials with this text.
QString credentialProblem(const QString &user, const QString &password);

} // namespace schooldb
