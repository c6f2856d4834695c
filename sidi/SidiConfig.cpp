/*
 * Holds the SIDI endpoints, the optional CA file, the receive time-out and the namespace of each
 * port interface, and reads them from or writes them to an ini file. findFile picks which file to
 * read: a file given explicitly, then the environment variable, then etc/sidi.ini in the main
 * directory when FileFidato accepts it. fromFile overlays only the keys the file sets on the
 * built-in defaults. current() keeps one process-wide copy in a static slot: it loads it lazily on
 * first use unless setCurrent has filled the slot first, and setCurrent replaces it at any time.
 */
#include "SidiConfig.h"

#include "CartellaPrivata.h"
#include "FileFidati.h"

#include "SoapError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace {
// The longest receive time-out whose milliseconds a 32-bit integer holds.
constexpr int kMaxTimeoutSecondi = 2000000;
} // namespace

namespace sidi {

namespace {

QString withoutTrailingSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// The SOAPAction is the namespace, "/" and the operation: the namespace has to
// end in "/" for the two slashes SIDI expects.
QString withTrailingSlash(const QString &uri)
{
    return uri.endsWith(QLatin1Char('/')) ? uri : uri + QLatin1Char('/');
}

std::optional<SidiConfig> &currentSlot()
{
    // A function-local static, so the slot stays empty until current() or setCurrent fills it.
    static std::optional<SidiConfig> slot;
    return slot;
}

} // namespace

const QStringList &SidiConfig::portInterfaces()
{
    static const QStringList list = {
        QStringLiteral("EstraiCodicePrenotazioneWSTrs"),
        QStringLiteral("GestioneSedeSidiWSTrs"),
        QStringLiteral("GestioneIndirizzoSidiWSTrs"),
        QStringLiteral("GestioneClasseSidiWSTrs"),
        QStringLiteral("GestioneAlunnoSidiWSTrs"),
        QStringLiteral("GestionePluriclasseWSTrs"),
        QStringLiteral("UtilitySidiWSTrs"),
        QStringLiteral("ArchiviSidiWSTrs"),
        QStringLiteral("AccessoSidiWSTrs"),
        QStringLiteral("EstraiDatiAlunniSogeiWSTrs"),
    };
    return list;
}

QString SidiConfig::defaultNamespace(const QString &portInterface)
{
    return QStringLiteral("http://ws.sidi.istruzione.it/%1/").arg(portInterface);
}

SidiConfig::SidiConfig()
    : m_produzione(QString::fromLatin1(kDefaultProduzione)),
      m_test(QString::fromLatin1(kDefaultTest))
{
}

SidiConfig SidiConfig::fromFile(const QString &path)
{
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("File di configurazione SIDI non trovato o non leggibile: %1")
                            .arg(QDir::toNativeSeparators(path)));
    }
    QSettings ini(path, QSettings::IniFormat);
    // Checked before any value is read, so a file QSettings cannot parse fails as a whole instead
    // of being read in part.
    if (ini.status() != QSettings::NoError) {
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("File di configurazione SIDI non valido: %1")
                            .arg(QDir::toNativeSeparators(path)));
    }
    SidiConfig c;
    // Recorded for sourceFile() only; save() does not write it back.
    c.m_source = info.absoluteFilePath();
    ini.beginGroup(QStringLiteral("SIDI"));
    const QString produzione = ini.value(QStringLiteral("Produzione")).toString().trimmed();
    const QString test = ini.value(QStringLiteral("Test")).toString().trimmed();
    const QString caFile = ini.value(QStringLiteral("CaFile")).toString().trimmed();
    bool numero = false;
    // The value is read as text and parsed as an integer. Text that is not a number, zero or a
    // negative value leaves m_receiveTimeout at 0.
    const int timeout = ini.value(QStringLiteral("TimeoutRicezione")).toString().trimmed().toInt(&numero);
    ini.endGroup();
    // Beyond what milliseconds in 32 bits can hold, each client's default stands.
    if (numero && timeout > 0 && timeout <= kMaxTimeoutSecondi)
        c.m_receiveTimeout = timeout * 1000;
    if (!produzione.isEmpty())
        c.setProduzione(produzione);
    if (!test.isEmpty())
        c.setTest(test);
    if (!caFile.isEmpty())
        c.m_caFile = QFileInfo(caFile).isRelative() ? info.absoluteDir().filePath(caFile) : caFile;
    ini.beginGroup(QStringLiteral("Namespace"));
    // Every key of [Namespace] is taken, whether or not portInterfaces() lists it. Empty values
    // are ignored, so the built-in default stays.
    for (const QString &key : ini.childKeys()) {
        const QString uri = ini.value(key).toString().trimmed();
        if (!uri.isEmpty())
            c.setNamespace(key, uri);
    }
    ini.endGroup();
    return c;
}

QString SidiConfig::findFile(const QString &explicitFile, const QString &suiteMainDir)
{
    auto mustExist = [](const QString &path, const QString &from) {
        if (!QFileInfo(path).isFile()) {
            throw SoapError(SoapError::Kind::Configuration,
                            QStringLiteral("File di configurazione SIDI non trovato: %1 (%2)")
                                .arg(QDir::toNativeSeparators(path), from));
        }
        return path;
    };
    // A file the operator named is used with a warning when others could have
    // written it; the main directory's own is skipped then.
    if (!explicitFile.isEmpty()) {
        // The explicit file wins even when the environment variable is also set. A missing file
        // throws here, and one others could write is only warned about.
        AvvisaSeNonFidato(mustExist(explicitFile, QStringLiteral("--sidi-config")));
        return explicitFile;
    }
    const QString fromEnv = qEnvironmentVariable(kEnvironmentVariable);
    if (!fromEnv.isEmpty()) {
        AvvisaSeNonFidato(mustExist(fromEnv, QString::fromLatin1(kEnvironmentVariable)));
        return fromEnv;
    }
    if (!suiteMainDir.isEmpty()) {
        const QString inMain = QDir(suiteMainDir).filePath(QStringLiteral("etc/sidi.ini"));
        // Unlike the explicit and environment files, the main directory's file is silently passed
        // over when missing or when FileFidato rejects it, and the defaults are used instead.
        if (QFileInfo(inMain).isFile() && FileFidato(inMain))
            return inMain;
    }
    return QString();
}

SidiConfig SidiConfig::load(const QString &explicitFile, const QString &suiteMainDir)
{
    const QString file = findFile(explicitFile, suiteMainDir);
    // No file found means the built-in defaults; it is not an error.
    return file.isEmpty() ? SidiConfig() : fromFile(file);
}

QString SidiConfig::fileFromArguments(const QStringList &arguments)
{
    const QString option = QStringLiteral("--sidi-config");
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // "--sidi-config" as the last argument has no value and is ignored. The first usable
        // occurrence wins, whichever of the two forms it takes.
        if (a == option && i + 1 < arguments.size())
            return arguments[i + 1];
        if (a.startsWith(option + QLatin1Char('=')))
            return a.mid(option.size() + 1);
    }
    return QString();
}

const SidiConfig &SidiConfig::current()
{
    auto &slot = currentSlot();
    // The first call passes no explicit file and no main directory, so only DOK_SIDI_INI can name
    // a file here. Call setCurrent before the first current() for any other file to count.
    if (!slot)
        slot = load(QString(), QString());
    return *slot;
}

void SidiConfig::setCurrent(const SidiConfig &config)
{
    currentSlot() = config;
}

void SidiConfig::setProduzione(const QString &base)
{
    m_produzione = withoutTrailingSlash(base);
}

void SidiConfig::setTest(const QString &base)
{
    m_test = withoutTrailingSlash(base);
}

QString SidiConfig::namespaceOf(const QString &portInterface) const
{
    const QString uri = m_namespaces.value(portInterface);
    // A port with no stored namespace gets defaultNamespace, so namespaceOf never returns an empty
    // string.
    return uri.isEmpty() ? defaultNamespace(portInterface) : uri;
}

void SidiConfig::setNamespace(const QString &portInterface, const QString &uri)
{
    m_namespaces.insert(portInterface, withTrailingSlash(uri));
}

QString SidiConfig::serviceAddress(const QString &portName) const
{
    return m_produzione + QStringLiteral("/SSANWSTRS/") + portName;
}

QList<QSslCertificate> SidiConfig::caCertificates() const
{
    if (m_caFile.isEmpty())
        return {};
    // A certificate another user could replace would let that user's server
    // pass for SIDI.
    if (QFileInfo::exists(m_caFile)) {
        // The trust check runs only when the file exists. A missing file falls through to the open
        // below and fails there with the system's reason.
        if (const QString motivo = MotivoNonFidato(m_caFile); !motivo.isEmpty())
            throw SoapError(SoapError::Kind::Configuration,
                            QStringLiteral("Il file dei certificati CA %1 non si usa perché altri utenti potrebbero "
                                           "averlo scritto: %2")
                                .arg(QDir::toNativeSeparators(m_caFile), motivo));
    }
    QFile f(m_caFile);
    if (!f.open(QIODevice::ReadOnly)) {
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("Impossibile leggere il file dei certificati CA %1: %2")
                            .arg(QDir::toNativeSeparators(m_caFile), f.errorString()));
    }
    // Only PEM is parsed. A DER file yields no certificate and is refused below.
    const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    if (certs.isEmpty()) {
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("Il file %1 non contiene certificati PEM")
                            .arg(QDir::toNativeSeparators(m_caFile)));
    }
    return certs;
}

void SidiConfig::save(const QString &path) const
{
    // Written by hand: QSettings would quote and escape the URLs.
    QByteArray out = "[SIDI]\n";
    out += "Produzione=" + m_produzione.toUtf8() + '\n';
    out += "Test=" + m_test.toUtf8() + '\n';
    out += "CaFile=" + m_caFile.toUtf8() + '\n';
    // The time-out is written as whole seconds, so 1500 ms is saved as 1, and 0 leaves the key out
    // so that each client's default holds on reload.
    if (m_receiveTimeout > 0)
        out += "TimeoutRicezione=" + QByteArray::number(m_receiveTimeout / 1000) + '\n';
    out += "\n[Namespace]\n";
    // Writes every listed port with its effective namespace, defaults included. A namespace stored
    // under a key not in portInterfaces() is not saved.
    for (const QString &port : portInterfaces())
        out += port.toUtf8() + '=' + namespaceOf(port).toUtf8() + '\n';
    // The bytes are handed to ScriviFilePrivato, and any error text it reports becomes a
    // Configuration SoapError naming the path.
    if (QString errore; !ScriviFilePrivato(path, out, &errore))
        throw SoapError(SoapError::Kind::Configuration,
                        QStringLiteral("Impossibile scrivere il file di configurazione SIDI %1: %2")
                            .arg(QDir::toNativeSeparators(path), errore));
}

} // namespace sidi
