// doksrv-call: one call of the gateway object from a script.
//
//   doksrv-call --user NAME --password-file FILE esegui OPER --input IN.cbor
//               [--output OUT.cbor] [--messages MSG.cbor]
//   doksrv-call --user NAME --password-file FILE download OPER CODMECC ANNO --output-dir DIR
//
// Starts its own YbAppDokSrv (beside this program), prints the outcome on
// standard output and writes the packets asked for. Exit 0 when the call
// returned, whatever the outcome; 1 when it failed (the error on standard
// error; the message list of a failed esegui, which names what SIDI stored
// before the failure, is still written to --messages); 64 for a bad command
// line.
#include "Aiuti.h"
#include "DokWS.h"
#include "DokWSErrore.h"

#include <CartellaPrivata.h>
#include <FileFidati.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

constexpr char kUso[] =
    "uso: doksrv-call --user NOME --password-file FILE esegui OPER --input IN.cbor\n"
    "                 [--output OUT.cbor] [--messages MSG.cbor]\n"
    "     doksrv-call --user NOME --password-file FILE download OPER CODMECC ANNO --output-dir DIR\n";

struct Comando
{
    QString utente;
    QString filePassword;
    QString azione;
    int oper = 0;
    QString codMecc;
    QString anno;
    QString input;
    QString output;
    QString messaggi;
    QString cartella;
};

struct RigaErrata
{
    QString motivo;
};

int intero(const QString &testo)
{
    bool ok = false;
    const int n = testo.toInt(&ok);
    if (!ok)
        throw RigaErrata{QStringLiteral("OPER deve essere un numero intero: %1").arg(testo)};
    return n;
}

Comando leggiComando(const QStringList &argomenti)
{
    Comando c;
    QStringList posizionali;
    std::optional<bool> utenteDato;
    for (int i = 1; i < argomenti.size(); ++i) {
        const QString &a = argomenti[i];
        auto valore = [&]() -> QString {
            if (i + 1 >= argomenti.size())
                throw RigaErrata{QStringLiteral("manca il valore di %1").arg(a)};
            return argomenti[++i];
        };
        if (a == QLatin1String("--user")) {
            c.utente = valore();
            utenteDato = true;
        } else if (a == QLatin1String("--password-file")) {
            c.filePassword = valore();
        } else if (a == QLatin1String("--input")) {
            c.input = valore();
        } else if (a == QLatin1String("--output")) {
            c.output = valore();
        } else if (a == QLatin1String("--messages")) {
            c.messaggi = valore();
        } else if (a == QLatin1String("--output-dir")) {
            c.cartella = valore();
        } else if (a.startsWith(QLatin1String("--"))) {
            throw RigaErrata{QStringLiteral("opzione sconosciuta %1").arg(a)};
        } else {
            posizionali << a;
        }
    }
    if (!utenteDato)
        throw RigaErrata{QStringLiteral("manca --user")};
    if (c.filePassword.isEmpty())
        throw RigaErrata{QStringLiteral("manca --password-file")};
    if (posizionali.isEmpty())
        throw RigaErrata{QStringLiteral("manca il comando (esegui o download)")};
    c.azione = posizionali.takeFirst();
    if (c.azione == QLatin1String("esegui")) {
        if (posizionali.size() != 1)
            throw RigaErrata{QStringLiteral("esegui vuole solo OPER")};
        c.oper = intero(posizionali[0]);
        if (c.input.isEmpty())
            throw RigaErrata{QStringLiteral("esegui vuole --input")};
        if (!c.cartella.isEmpty())
            throw RigaErrata{QStringLiteral("--output-dir vale solo per download")};
    } else if (c.azione == QLatin1String("download")) {
        if (posizionali.size() != 3)
            throw RigaErrata{QStringLiteral("download vuole OPER CODMECC ANNO")};
        c.oper = intero(posizionali[0]);
        c.codMecc = posizionali[1];
        c.anno = posizionali[2];
        if (c.cartella.isEmpty())
            throw RigaErrata{QStringLiteral("download vuole --output-dir")};
        if (!c.input.isEmpty() || !c.output.isEmpty() || !c.messaggi.isEmpty())
            throw RigaErrata{QStringLiteral("--input, --output e --messages valgono solo per esegui")};
    } else {
        throw RigaErrata{QStringLiteral("comando sconosciuto %1").arg(c.azione)};
    }
    // A target that would be refused is a bad command line, found before the
    // server is started or SIDI called.
    QStringList destinazioni{c.output, c.messaggi};
    if (!c.cartella.isEmpty()) {
        const QFileInfo cartella(c.cartella);
        if (cartella.exists() && !cartella.isDir())
            throw RigaErrata{QStringLiteral("--output-dir %1 non è una cartella").arg(c.cartella)};
        const QDir d(c.cartella);
        for (const QString &nome : d.entryList({QStringLiteral("Output_*.cbor"), QStringLiteral("ListaMessaggi.cbor")},
                                               QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            destinazioni << d.filePath(nome);
    }
    for (const QString &file : std::as_const(destinazioni))
        if (const QString rifiuto = file.isEmpty() ? QString() : sidi::DestinazioneRifiutata(file); !rifiuto.isEmpty())
            throw RigaErrata{rifiuto};
    return c;
}

// Why a file could not be opened, in Italian and with what to check; the
// system's own (English) text follows as detail.
QString motivo(const QString &percorso, const QFileDevice &f, bool scrittura)
{
    const QFileInfo info(percorso);
    QString perche;
    if (info.isDir())
        perche = QStringLiteral("è una cartella, non un file: indicare il percorso di un file");
    else if (!info.dir().exists())
        perche = QStringLiteral("la cartella %1 non esiste: controllare il percorso").arg(info.dir().path());
    else if (!info.exists() && !scrittura)
        perche = QStringLiteral("il file non esiste: controllare il percorso");
    else if (f.error() == QFileDevice::PermissionsError || (info.exists() && !info.isReadable()))
        perche = QStringLiteral("permesso negato: controllare i permessi del file e della cartella");
    else
        perche = QStringLiteral("controllare il percorso, i permessi e lo spazio su disco");
    return perche + QStringLiteral(" (") + f.errorString() + QLatin1Char(')');
}

QByteArray leggi(const QString &percorso, const char *cosa)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw DokWSErrore(QStringLiteral("Impossibile leggere %1 %2: %3")
                              .arg(QString::fromLatin1(cosa), percorso, motivo(percorso, f, false)));
    return f.readAll();
}

// Whole or not at all, the user's alone: a script never finds half a packet,
// and no one else reads the pupils' data in it.
void scrivi(const QString &percorso, const QByteArray &dati)
{
    if (QString errore; !sidi::ScriviFilePrivato(percorso, dati, &errore))
        throw DokWSErrore(errore);
}

QString primaRiga(const QByteArray &testo)
{
    QByteArray riga = testo;
    const qsizetype fine = riga.indexOf('\n');
    if (fine >= 0)
        riga.truncate(fine);
    if (riga.endsWith('\r'))
        riga.chop(1);
    return QString::fromUtf8(riga);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    if (argomenti.contains(QLatin1String("--help")) || argomenti.contains(QLatin1String("-help"))
        || argomenti.contains(QLatin1String("-h"))) {
        std::fputs(kDoksrvCallAiuto, stdout);
        return 0;
    }
    Comando c;
    try {
        c = leggiComando(argomenti);
    } catch (const RigaErrata &e) {
        std::fprintf(stderr, "doksrv-call: %s\n%s", qPrintable(e.motivo), kUso);
        return 64;
    }
    try {
        sidi::AvvisaSeNonFidato(c.filePassword); // named by the operator: a warning only
        const QString password = primaRiga(leggi(c.filePassword, "il file della password"));
        const QByteArray input = c.azione == QLatin1String("esegui") ? leggi(c.input, "il pacchetto") : QByteArray();

        DokWS oggetto;
        oggetto.setUtente(c.utente);
        oggetto.setPassword(password);
        int esito = 0;
        if (c.azione == QLatin1String("esegui")) {
            QByteArray output;
            try {
                esito = oggetto.Esegui(c.oper, input, output);
            } catch (const std::exception &) {
                // A failed call may still have stored records in SIDI, which
                // its message list names: the script gets that list.
                QByteArray messaggi;
                try {
                    if (!c.messaggi.isEmpty())
                        messaggi = oggetto.ListaMessaggi();
                } catch (const std::exception &) {
                    // A server that is gone has no list to give; the call's error stands.
                }
                if (!messaggi.isEmpty()) {
                    scrivi(c.messaggi, messaggi);
                    std::fprintf(stderr, "doksrv-call: la lista dei messaggi della chiamata fallita è in %s\n",
                                 qPrintable(c.messaggi));
                }
                throw;
            }
            if (!c.output.isEmpty())
                scrivi(c.output, output);
            if (!c.messaggi.isEmpty())
                scrivi(c.messaggi, oggetto.ListaMessaggi());
        } else {
            QByteArrayList output;
            esito = oggetto.Download(c.oper, c.codMecc, c.anno, output);
            if (QString errore; !sidi::CreaCartella(c.cartella, &errore))
                throw DokWSErrore(errore);
            const QDir cartella(c.cartella);
            for (int i = 0; i < output.size(); ++i)
                scrivi(cartella.filePath(QStringLiteral("Output_%1.cbor").arg(i)), output[i]);
            const QByteArray messaggi = oggetto.ListaMessaggi();
            if (!messaggi.isEmpty())
                scrivi(cartella.filePath(QStringLiteral("ListaMessaggi.cbor")), messaggi);
        }
        std::printf("%d\n", esito);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "doksrv-call: errore: %s\n", e.what());
        return 1;
    }
}
