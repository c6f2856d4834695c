#include "DokProxyLogin.h"

#include "HttpTransport.h"
#include "ImpostazioniGateway.h"
#include "TQxInteraction.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace DokProxyLogin {

namespace {

// Reached by name through the application object, so that a plugin's own
// copy of the transport finds it too.
class Richiesta : public QObject
{
    Q_OBJECT

public:
    Richiesta(TQxInteraction &io, QObject *parent) : QObject(parent), m_io(io) {}

    Q_INVOKABLE QStringList chiedi(const QString &proxy)
    {
        const sidi::ImpostazioniGateway::CredenzialiProxy memorizzate = sidi::ImpostazioniGateway::Credenziali();
        const QVariant risposta = m_io.Ask(QString::fromLatin1(kQuestion),
                                           {{QStringLiteral("Proxy"), proxy},
                                            {QStringLiteral("Utente"), memorizzate.utente}});
        if (!risposta.isValid())
            return {};
        const QVariantMap m = risposta.toMap();
        const sidi::ImpostazioniGateway::CredenzialiProxy c{m.value(QStringLiteral("Utente")).toString(),
                                                            m.value(QStringLiteral("Password")).toString()};
        // Confirmed: kept for the later calls. A file that cannot be written
        // does not stop this one; the operator learns why.
        QString errore;
        if (!sidi::ImpostazioniGateway::MemorizzaCredenziali(c, &errore))
            m_io.ShowWarning(errore);
        return {c.utente, c.password};
    }

private:
    TQxInteraction &m_io;
};

QPointer<QObject> &installata()
{
    static QPointer<QObject> r;
    return r;
}

} // namespace

void Installa(TQxInteraction &io)
{
    Disinstalla();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    installata() = new Richiesta(io, app);
    app->setProperty(sidi::kProprietaCredenzialiProxy, QVariant::fromValue<QObject *>(installata().data()));
}

void Disinstalla()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(sidi::kProprietaCredenzialiProxy, QVariant());
    delete installata().data();
}

} // namespace DokProxyLogin

#include "DokProxyLogin.moc"
