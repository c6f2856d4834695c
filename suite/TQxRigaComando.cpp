/*
 * Reads batch command lines and screens raw arguments before the program acts on them. Leggi
 * registers flags and single-value options on the caller's parser, parses, and returns the first
 * problem as Italian text. Nomina and AiutoRichiesto scan the raw list by themselves, so they work
 * before or without any parsing. ArgomentoNonValido checks the raw argv bytes, while Scrivi and
 * SchermoDisponibile write to the terminal.
 */
#include "TQxRigaComando.h"

namespace TQxRigaComando {

QString Leggi(QCommandLineParser &p, const QStringList &arguments, const QStringList &valori, const QStringList &flag,
              const QStringList &obbligatorie)
{
    // In this mode "-batch" is read as the long option batch rather than the single letters b, a,
    // t, c, h.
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
    // The parser accepts a repeated option, so repetition is checked here. For example, "--db a
    // --db b" yields two values and is refused.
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

bool Nomina(const QStringList &arguments, const QString &Nome)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        qsizetype inizio = 0;
        while (inizio < a.size() && a.at(inizio) == QLatin1Char('-'))
            ++inizio;
        const qsizetype uguale = a.indexOf(QLatin1Char('='), inizio);
        // Compares the text between the leading dashes and the first '=' (or the end). For
        // "--batch=1" the dashes end at index 2 and '=' is at 7, so mid(2, 5) gives "batch".
        if (QStringView(a).mid(inizio, uguale < 0 ? -1 : uguale - inizio) == Nome)
            return true;
    }
    return false;
}

bool AiutoRichiesto(const QStringList &arguments)
{
    return Nomina(arguments, QStringLiteral("help")) || arguments.mid(1).contains(QStringLiteral("-h"));
}

QString ArgomentoNonValido(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray grezzo(argv[i]);
        // If a round trip through the local encoding does not give back the same bytes, the text
        // the program would see names something else.
        if (QString::fromLocal8Bit(grezzo).toLocal8Bit() != grezzo)
            return QStringLiteral("L'argomento %1 contiene byte che non sono testo valido (%2): usare solo nomi "
                                  "in UTF-8.")
                .arg(i)
                .arg(QString::fromLocal8Bit(grezzo));
    }
    return QString();
}

bool SchermoDisponibile(const QString &Programma)
{
    for (const char *v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(v))
            return true;
    Scrivi(stderr, QStringLiteral("%1: nessuno schermo disponibile (DISPLAY non impostato), le finestre non si "
                                  "possono aprire. Per gli script usare --batch; --help mostra le opzioni.\n")
                       .arg(Programma));
    return false;
}

} // namespace TQxRigaComando
