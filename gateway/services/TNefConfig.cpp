/*
 * Keeps one process-wide configuration object and answers each setting by reading the ini files
 * again through sidi::ImpostazioniGateway. Config() creates the object on first use when Init()
 * was not called. An object with an empty file name reads the user's and system files and writes
 * the user's; one with a name uses that file alone. The proxy section is the exception: the
 * getters load it once through OpenProxyData() and keep it until CloseProxyData(), and only
 * setProxyPassword() writes it back.
 */
#include "TNefConfig.h"

#include "TNefErrore.h"

#include <ImpostazioniGateway.h>

namespace {

std::unique_ptr<TNefConfig> &istanza()
{
    // Lives for the whole process; a later Init() replaces the object, and references taken
    // earlier from Config() then point at the destroyed one.
    static std::unique_ptr<TNefConfig> config;
    return config;
}

} // namespace

TNefConfig::TNefConfig(const QString &file) : m_file(file) {}

TNefConfig::~TNefConfig() = default;

void TNefConfig::Init(const QString &file)
{
    istanza() = std::make_unique<TNefConfig>(file);
}

TNefConfig &TNefConfig::Config()
{
    if (!istanza())
        Init();
    return *istanza();
}

QString TNefConfig::FileScritto() const
{
    return m_file.isEmpty() ? sidi::ImpostazioniGateway::FileUtente() : m_file;
}

QStringList TNefConfig::FileLetti() const
{
    return m_file.isEmpty() ? sidi::ImpostazioniGateway::FileDaLeggere() : QStringList{m_file};
}

QHash<QString, QString> TNefConfig::Valori() const
{
    return sidi::ImpostazioniGateway::Leggi(FileLetti());
}

bool TNefConfig::AmbienteTest()
{
    return Valori().value(QStringLiteral("AMBIENTE/TipoConnessione")) == QLatin1String("http");
}

int TNefConfig::TimeOutRx(const QString &MethodName, int Def)
{
    bool ok = false;
    // For the key "INTERNET/Run_RX" with value " 30 ", the value is trimmed and the result is
    // 30000 ms. Values such as "abc" or "-5" return Def unchanged, so Def is expected in
    // milliseconds already.
    const int secondi = Valori().value(QStringLiteral("INTERNET/") + MethodName + QStringLiteral("_RX"))
                            .trimmed()
                            .toInt(&ok);
    // Beyond what milliseconds in 32 bits can hold the default stands.
    if (!ok || secondi < 0 || secondi > 2000000)
        return Def;
    return secondi * 1000;
}

int TNefConfig::LogBufferLen()
{
    bool ok = false;
    const int n = Valori().value(QStringLiteral("Misc/LogBufferLen")).trimmed().toInt(&ok);
    // A missing, non-numeric or negative value gives 10; 0 is kept.
    return ok && n >= 0 ? n : 10;
}

void TNefConfig::OpenProxyData()
{
    // Loaded once; later calls reuse the held copy, even after the file changes, until
    // CloseProxyData().
    if (FProxyData)
        return;
    auto dati = std::make_unique<TNefProxyConfig>();
    dati->read(Valori());
    FProxyData = std::move(dati);
}

void TNefConfig::CloseProxyData()
{
    FProxyData.reset();
}

QString TNefConfig::ProxyUtente()
{
    OpenProxyData();
    return FProxyData->Valore(QStringLiteral("PROXY_USER_NAME"));
}

void TNefConfig::setProxyUtente(const QString &value)
{
    OpenProxyData();
    // Changes only the held copy; it reaches the file when setProxyPassword() saves the whole
    // section.
    FProxyData->ImpostaValore(QStringLiteral("PROXY_USER_NAME"), value);
}

QString TNefConfig::ProxyPassword()
{
    OpenProxyData();
    return FProxyData->Valore(QStringLiteral("PROXY_PASSWORD"));
}

void TNefConfig::setProxyPassword(const QString &value)
{
    // Refused before anything is changed or loaded.
    const QString rifiuto = sidi::ImpostazioniGateway::PasswordNonConservabile(value);
    if (!rifiuto.isEmpty())
        throw TNefErrore(rifiuto);
    OpenProxyData();
    FProxyData->ImpostaValore(QStringLiteral("PROXY_PASSWORD"), value);
    QString errore;
    // Writes all four proxy keys, so a user name set earlier is saved here too.
    if (!sidi::ImpostazioniGateway::Scrivi(FileScritto(), FProxyData->save(), &errore))
        throw TNefErrore(errore);
}
