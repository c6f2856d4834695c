#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class TQxInteraction;
namespace sidi { class TDokRioBase; }

// The SIDI login in front of every call that reaches SIDI from the export client
// and the pupil-extraction library. The operator's answer comes through the
// interaction's question "sidiLogin":
//   details: URL (the endpoint shown, read only), Errore (why the last try was
//            refused; absent on the first)
//   answer:  a QVariantMap with Utente and Password, or an invalid QVariant when
//            the operator cancelled.
namespace DokSidiLogin {

inline constexpr const char *kQuestion = "sidiLogin";
// The developer folders that switch the address to the test environment.
inline constexpr const char *kDeveloperFolderDok = "P:/DOK-ALUEXPORTTEVO/BIN/";
inline constexpr const char *kDeveloperFolderEstraiAlu = "P:/DOKSSSS-ALUEXPORTTEVO/BIN/";
// Where each SOAP response is dumped, inside the user's main directory.
inline constexpr const char *kDumpFolder = "usr/Tevo/SogeiCert/";

// The address the dialog shows: the client's endpoint, switched from the production
// to the test base when the developer folder exists.
QString AddressShown(const QString &clientUrl, const QString &developerFolder);

// Shows the login for the client. On OK: the client gets user, password and the
// address shown, its after-call hook dumps every response, and the process-wide
// extra header carries the credentials. Returns false when cancelled, leaving the
// client as it was. Errore, on a new try, tells the operator why the last one failed;
// that try's user name is offered again, with which try of kTentativi it is.
// Throws std::runtime_error, before asking anything, when the dump folder is not
// the user's own or others can write in it.
bool EseguiLogin(TQxInteraction &interaction, sidi::TDokRioBase &client,
                 const QString &developerFolder = QString::fromLatin1(kDeveloperFolderDok),
                 const QString &errore = QString(), int tentativo = 1);
// How many times the operator may try the login before the run ends with SIDI's refusal.
inline constexpr int kTentativi = 3;

// The batch answer to the login: the user from the command line, the password
// from the first line of a file, or asked on the terminal when no file is given.
// Without a user the login cannot be answered and the run ends with an error.
std::function<QVariant(const QVariantMap &)> BatchAnswer(const QString &user, const QString &passwordFile);

// The credentials line of the extra header.
QString CredentialsHeader(const QString &user, const QString &password);

// The dump folder: kDumpFolder inside the main directory, with a separator.
QString DumpFolder();

// Writes a raw SOAP response to <DumpFolder()><method>_SOAPResponse.xml. The
// responses hold personal data: the folder must be the user's own, that no one
// else can write in (made 0700), and the file is readable by the user only.
// SIDI has answered by then: a dump that cannot be written never fails the
// call; the returned text (empty when written) says why, for a warning.
QString DumpResponse(const QString &method, const QByteArray &response);

} // namespace DokSidiLogin
