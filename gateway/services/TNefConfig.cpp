#include "TNefConfig.h"

#include <FileFidati.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

std::unique_ptr<TNefConfig> &istanza()
{
    static std::unique_ptr<TNefConfig> config;
    return config;
}

} // namespace

TNefConfig::TNefConfig(const QString &file) : QSettings(file, QSettings::IniFormat) {}

TNefConfig::~TNefConfig() = default;

QString TNefConfig::PercorsoPredefinito()
{
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    return QDir::cleanPath(programma.absolutePath() + QStringLiteral("/../etc/dok/")
                           + programma.completeBaseName() + QStringLiteral(".ini"));
}

void TNefConfig::Init(const QString &file)
{
    istanza() = std::make_unique<TNefConfig>(file.isEmpty() ? PercorsoPredefinito() : file);
}

TNefConfig &TNefConfig::Config()
{
    if (!istanza())
        Init();
    return *istanza();
}

bool TNefConfig::Rileggi()
{
    sync();
    const QString file = fileName();
    if (!QFileInfo::exists(file) || sidi::MotivoNonFidato(file).isEmpty())
        return true;
    // Said once; the defaults stand for every look-up.
    if (!m_avvisato)
        sidi::FileFidato(file);
    m_avvisato = true;
    return false;
}

bool TNefConfig::AmbienteTest()
{
    if (!Rileggi())
        return false;
    return value(QStringLiteral("AMBIENTE/TipoConnessione")).toString() == QLatin1String("http");
}

int TNefConfig::TimeOutRx(const QString &MethodName, int Def)
{
    if (!Rileggi())
        return Def;
    bool ok = false;
    const int secondi = value(QStringLiteral("INTERNET/") + MethodName + QStringLiteral("_RX"))
                            .toString()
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
    const int n = Rileggi() ? value(QStringLiteral("Misc/LogBufferLen")).toString().trimmed().toInt(&ok) : 0;
    return ok && n >= 0 ? n : 10;
}

void TNefConfig::OpenProxyData()
{
    if (FProxyData)
        return;
    auto dati = std::make_unique<TNefProxyConfig>();
    if (Rileggi())
        dati->read(*this);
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
    FProxyData->ImpostaValore(QStringLiteral("PROXY_USER_NAME"), value);
}

QString TNefConfig::ProxyPassword()
{
    OpenProxyData();
    return FProxyData->Valore(QStringLiteral("PROXY_PASSWORD"));
}

void TNefConfig::setProxyPassword(const QString &value)
{
    OpenProxyData();
    FProxyData->ImpostaValore(QStringLiteral("PROXY_PASSWORD"), value);
    FProxyData->save(*this);
}
