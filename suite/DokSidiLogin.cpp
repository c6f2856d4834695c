/*
 * Runs the SIDI login through the interaction, or answers it from the command line in batch, and
 * wires the client to what was typed. EseguiLogin sets the credentials and the address shown, and
 * installs an after-call hook that dumps each response through DumpResponse. It also puts the
 * Basic credentials into the transport's extra header. BatchAnswer returns a function that plays
 * the operator's part in a run without windows.
 */
#include "DokSidiLogin.h"

#include "Base64.h"
#include "HttpTransport.h"
#include "SidiConfig.h"
#include "TDokRioBase.h"
#include "TQxConsole.h"
#include "TQxInteraction.h"
#include "TQxParam.h"

#include <CartellaPrivata.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace DokSidiLogin {

QString AddressShown(const QString &clientUrl, const QString &developerFolder)
{
    QString url = clientUrl;
    // Only the first occurrence of the production base is replaced, and only when the developer
    // folder is given and exists. A URL without that base comes back unchanged.
    if (!developerFolder.isEmpty() && QDir(developerFolder).exists()) {
        const sidi::SidiConfig &config = sidi::SidiConfig::current();
        const int at = url.indexOf(config.produzione());
        if (at >= 0)
            url.replace(at, config.produzione().size(), config.test());
    }
    return url;
}

QString CredentialsHeader(const QString &user, const QString &password)
{
    // Builds the HTTP Basic credential, the Base64 of user:password; user a and password b encode
    // "a:b".
    return QStringLiteral("AUTHORIZATION: Basic ")
        + sidi::Base64Encode((user + QLatin1Char(':') + password).toLatin1());
}

QString DumpFolder()
{
    // Plain concatenation: no separator is added here.
    return TQxParam::GetMainDir() + QString::fromLatin1(kDumpFolder);
}

QString DumpResponse(const QString &method, const QByteArray &response)
{
    const QString folder = DumpFolder();
    QString errore;
    // The folder is checked again on every dump. Either failure returns the warning with the
    // reason and never throws.
    if (!sidi::CartellaPropria(folder, &errore)
        || !sidi::ScriviFilePrivato(folder + method + QStringLiteral("_SOAPResponse.xml"), response, &errore))
        return QStringLiteral("La risposta di SIDI a %1 non è stata salvata: %2").arg(method, errore);
    return QString();
}

bool EseguiLogin(TQxInteraction &interaction, sidi::TDokRioBase &client, const QString &developerFolder,
                 const QString &errore, int tentativo)
{
    // SIDI's answers are dumped into a folder that must be the user's own:
    // one that is not stops the run here, before SIDI is called.
    if (QString cartella; !sidi::CartellaPropria(DumpFolder(), &cartella))
        throw std::runtime_error(cartella.toStdString());
    const QString url = AddressShown(client.URL(), developerFolder);
    QVariantMap details{{QStringLiteral("URL"), url}};
    // On the first try the details carry only the URL.
    if (!errore.isEmpty()) {
        details.insert(QStringLiteral("Errore"), errore);
        // A new try: the user name stays, only the password is typed again.
        details.insert(QStringLiteral("Utente"), client.Utente());
        // For example, the second try reads "Tentativo 2 di 3".
        details.insert(QStringLiteral("Tentativo"), QStringLiteral("Tentativo %1 di %2").arg(tentativo).arg(kTentativi));
    }
    const QVariant answer = interaction.Ask(QString::fromLatin1(kQuestion), details);
    // A cancel returns before the client is touched.
    if (!answer.isValid())
        return false;
    const QVariantMap m = answer.toMap();
    const QString user = m.value(QStringLiteral("Utente")).toString();
    const QString password = m.value(QStringLiteral("Password")).toString();
    client.setUtente(user);
    client.setPassword(password);
    client.setURL(url);
    // The hook holds interaction by reference, so the interaction must outlive every call the
    // client makes.
    client.AfterExecute = [&interaction](const QString &method, const QByteArray &response) {
        if (const QString avviso = DumpResponse(method, response); !avviso.isEmpty())
            interaction.ShowWarning(avviso);
    };
    // Set on the transport as a whole, not on this client alone.
    sidi::HttpTransport::setExtraHeader(CredentialsHeader(user, password));
    return true;
}

std::function<QVariant(const QVariantMap &)> BatchAnswer(const QString &user, const QString &passwordFile)
{
    // user and passwordFile are captured by value, so the function outlives its arguments.
    return [user, passwordFile](const QVariantMap &details) -> QVariant {
        // The same options would be refused again: the refusal ends the run.
        if (details.contains(QStringLiteral("Errore")))
            throw std::runtime_error(details.value(QStringLiteral("Errore")).toString().toStdString());
        if (user.isEmpty())
            throw std::runtime_error(QStringLiteral("Per accedere a SIDI indicare l'utente con --sidi-user e la "
                                                    "password con --sidi-password-file.").toStdString());
        // An empty passwordFile means the password is asked on the terminal, with the user and the
        // URL in the prompt.
        const QString password = passwordFile.isEmpty()
            ? TQxSecrets::ReadFromTerminal(QStringLiteral("Password SIDI di %1 (%2): ")
                                               .arg(user, details.value(QStringLiteral("URL")).toString()))
            : TQxSecrets::ReadFirstLine(passwordFile);
        return QVariantMap{{QStringLiteral("Utente"), user}, {QStringLiteral("Password"), password}};
    };
}

} // namespace DokSidiLogin
