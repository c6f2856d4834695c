#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, file and folder pickers, context menus) in
// Italian, like the rest of the programs. Every program calls it once, right after
// creating its application object; without the translation files installed Qt
// keeps its English texts and the program still works.
namespace TQxTraduzioni {
// Returns false when Qt's Italian translation could not be loaded.
bool Carica(QCoreApplication &app);
}
