// Any bytes as a configuration file: the SIDI file (sidi.ini) and the gateway's
// own (YbAppDokSrv.ini, with its scrambled proxy password). Reading may refuse
// the file with the readers' own errors; it must never crash or hang, and a
// time-out read from it is never negative.
#include <SidiConfig.h>
#include <SoapError.h>
#include <TNefConfig.h>
#include <TNefErrore.h>
#include <TNefProxyConfig.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString fileDiProva()
{
    static const QString nome =
        QDir::temp().filePath(QStringLiteral("fuzz_config_%1.ini").arg(::getpid()));
    return nome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // QSettings warns on every odd key; the warnings say nothing the run needs.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(fileDiProva());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }

    try {
        const sidi::SidiConfig c = sidi::SidiConfig::fromFile(fileDiProva());
        if (c.receiveTimeout() < 0)
            std::abort();
        for (const QString &porta : sidi::SidiConfig::portInterfaces())
            if (!c.namespaceOf(porta).endsWith(QLatin1Char('/')))
                std::abort();
        (void)c.serviceAddress(QStringLiteral("UtilitySidiWSTrsSoapHttpPort"));
    } catch (const sidi::SoapError &) {
    }

    {
        TNefConfig config(fileDiProva());
        (void)config.AmbienteTest();
        if (config.TimeOutRx(QStringLiteral("leggiModalitaOperativaScuola"), 120000) < 0)
            std::abort();
        (void)config.LogBufferLen();
        try {
            config.OpenProxyData();
            (void)config.ProxyUtente();
            (void)config.ProxyPassword();
        } catch (const TNefErrore &) {
        }
    }

    // The scrambled password alone: what unscrambles scrambles back to itself.
    const QString testo = QString::fromLatin1(bytes);
    try {
        const QString chiaro = TNefProxyConfig::Decripta(testo);
        const QString pari = testo.left(testo.size() & ~qsizetype(1));
        if (TNefProxyConfig::Cripta(chiaro) != pari)
            std::abort();
    } catch (const TNefErrore &) {
    }
    return 0;
}
