#include "TQxRigaComando.h"

namespace TQxRigaComando {

QString Leggi(QCommandLineParser &p, const QStringList &arguments, const QStringList &valori, const QStringList &flag,
              const QStringList &obbligatorie)
{
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString &n : flag)
        p.addOption(QCommandLineOption(n));
    for (const QString &n : valori) {
        QCommandLineOption opt(n);
        opt.setValueName(QStringLiteral("valore"));
        p.addOption(opt);
    }
    if (!p.parse(arguments))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("Argomento non previsto: %1").arg(p.positionalArguments().first());
    for (const QString &n : valori)
        if (p.values(n).size() > 1)
            return QStringLiteral("L'opzione --%1 è ripetuta").arg(n);
    for (const QString &n : obbligatorie)
        if (p.value(n).trimmed().isEmpty())
            return QStringLiteral("Manca l'opzione --%1").arg(n);
    return QString();
}

void Scrivi(std::FILE *f, const QString &testo)
{
    const QByteArray b = testo.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

} // namespace TQxRigaComando
