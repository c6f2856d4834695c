#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The gateway's settings file (YbAppDokSrv.ini), which also holds the proxy
// credentials that every SIDI client of the user answers a proxy's 407 with.
// Once installed it is the user's own file in the configuration folder, read
// over the system file that the package installs; the file beside the
// program's folder counts only in a build tree.
namespace sidi::ImpostazioniGateway {

// $XDG_CONFIG_HOME/SidiLink/YbAppDokSrv.ini: where the user's settings are
// written.
QString FileUtente();
// The files read, the first one's value of a key winning: the user's, the
// system's (SidiLink/YbAppDokSrv.ini under XDG_CONFIG_DIRS, /etc/xdg by
// default), and in a build tree etc/dok/YbAppDokSrv.ini beside bin/.
QStringList FileDaLeggere();

// Every "Sezione/chiave" of the files, as text: the one place where the
// gateway's settings are read. A file that is missing or unreadable adds
// nothing.
QHash<QString, QString> Leggi(const QStringList &file = FileDaLeggere());

// Sets the given "Sezione/chiave" values in File, keeping the rest of it,
// and writes it whole, 0600, its folder made 0700 when it is the user's
// configuration folder. False, with the Italian reason in Errore, when the
// file cannot be written.
bool Scrivi(const QString &File, const QList<QPair<QString, QString>> &Valori, QString *Errore = nullptr);

// The proxy password as the file keeps it: scrambled, two upper-case hex
// digits per character (its low 8 bits), and back. Decripta throws
// std::runtime_error "Assertion failure" for a text that is not upper-case
// hexadecimal; a final odd digit is ignored.
QString Cripta(const QString &chiaro);
QString Decripta(const QString &cifrato);
// The scramble keeps 8 bits a character: the Italian refusal for a password
// it would change, empty when it keeps it whole.
QString PasswordNonConservabile(const QString &password);

// The stored proxy credentials (section HTTP); empty when none or unreadable.
struct CredenzialiProxy
{
    QString utente;
    QString password;
    bool complete() const { return !utente.isEmpty() && !password.isEmpty(); }
};
CredenzialiProxy Credenziali();
// Stores them in the user's file (FileUtente()).
bool MemorizzaCredenziali(const CredenzialiProxy &c, QString *Errore = nullptr);

} // namespace sidi::ImpostazioniGateway
