#include "TQxTraduzioni.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool TQxTraduzioni::Carica(QCoreApplication &app)
{
    // The whole suite speaks Italian whatever the desktop's language.
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italiano);
    auto *traduttore = new QTranslator(&app);
    // qt_it loads qtbase_it and the other modules' files it names.
    if (!traduttore->load(italiano, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traduttore;
        return false;
    }
    app.installTranslator(traduttore);
    return true;
}
