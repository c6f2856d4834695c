#include "DokWSService.h"

#include "dokws_adaptor.h"

#include <DokSrvBus.h>

#include <exception>

namespace {

// A call waits for SIDI in a local event loop, where a second call of the
// same client could arrive; calls are one at a time.
struct InCorso
{
    bool &flag;
    explicit InCorso(bool &f) : flag(f) { flag = true; }
    ~InCorso() { flag = false; }
};

} // namespace

DokWSService::DokWSService(QObject *parent) : QObject(parent)
{
    new IDokWSAdaptor(this);
}

void DokWSService::rispondiErrore(const QString &testo)
{
    if (calledFromDBus())
        sendErrorReply(QString::fromLatin1(DokSrvBus::kErrore), testo);
}

template <typename Chiamata>
int DokWSService::protetta(Chiamata chiamata)
{
    if (m_inCorso) {
        rispondiErrore(QStringLiteral("Una chiamata dell'oggetto è già in corso"));
        return 0;
    }
    InCorso guardia(m_inCorso);
    try {
        return chiamata();
    } catch (const std::exception &e) {
        rispondiErrore(QString::fromUtf8(e.what()));
    } catch (...) {
        rispondiErrore(QStringLiteral("Errore interno di YbAppDokSrv"));
    }
    return 0;
}

int DokWSService::Esegui(int Oper, const QByteArray &InputPar, QByteArray &OutputPar)
{
    return protetta([&] { return m_oggetto.Esegui(Oper, InputPar, OutputPar); });
}

int DokWSService::Download(int Oper, const QString &CodMecc, const QString &AnnoScol, QByteArrayList &Output)
{
    return protetta([&] { return m_oggetto.Download(Oper, CodMecc, AnnoScol, Output); });
}
