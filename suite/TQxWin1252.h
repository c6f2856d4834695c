#pragma once

#include <QString>

// The school database keeps its texts in Windows-1252. A certified name may
// hold letters that code page lacks (Romanian Ș, Hungarian ő): the engine would
// refuse the whole statement. Such a letter is written as its base letter (the
// accent dropped by Unicode decomposition); what still has no place becomes "?".
// Letters the code page holds (à, é, ñ, €) stay as they are.
namespace TQxWin1252 {

bool Rappresentabile(char32_t c);
QString Adatta(const QString &Testo);

} // namespace TQxWin1252
