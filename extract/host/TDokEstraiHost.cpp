/*
 * Runs the command-line extraction: leggi parses and checks the options and refuses the output
 * path before SIDI is contacted. Esegui then sets up a batch interaction that answers the SIDI
 * login from the given user and password file, configures the extraction object, and downloads the
 * pupils as a packet. PacchettoJson turns that packet into the JSON written to the output file.
 * Every failure after parsing is caught and ends in kErrore through io.Fine; only a bad command
 * line returns kUso.
 */
#include "TDokEstraiHost.h"

#include <CartellaPrivata.h>
#include <DokSidiLogin.h>
#include <IDokEstraiAlunni.h>
#include <Table.h>
#include <TQxArresto.h>
#include <TQxBatchInteraction.h>
#include <TQxRigaComando.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <stdexcept>

namespace TDokEstraiHost {

namespace {

// The short usage text appended to every command-line error.
const char kTestoUso[] =
    "Uso: dokestrai --code CODMIUR --year 2016 --sidi-user NAME --sidi-password-file FILE\n"
    "               [--sidi-config FILE] --output OUT.json\n"
    "Uscita: 0 file scritto, 1 errore, 64 riga di comando non valida.\n";

using TQxRigaComando::Scrivi;

struct Opzioni
{
    QString Codice, Anno, SidiUtente, SidiPasswordFile, SidiConfig, Output;
};

QString leggi(const QStringList &arguments, Opzioni &o)
{
    QCommandLineParser p;
    // Value options come first, then an empty list, then the options that must be given; a
    // non-empty result is the error text.
    const QString errore = TQxRigaComando::Leggi(
        p, arguments,
        {QStringLiteral("code"), QStringLiteral("year"), QStringLiteral("sidi-user"),
         QStringLiteral("sidi-password-file"), QStringLiteral("sidi-config"), QStringLiteral("output")},
        {},
        {QStringLiteral("code"), QStringLiteral("year"), QStringLiteral("sidi-user"),
         QStringLiteral("sidi-password-file"), QStringLiteral("output")});
    if (!errore.isEmpty())
        return errore;
    o.Codice = p.value(QStringLiteral("code")).trimmed();
    o.Anno = p.value(QStringLiteral("year")).trimmed();
    static const QRegularExpression anno(QStringLiteral("^\\d{4}$"));
    // The year must be exactly four digits; "16" or "2016/17" are refused.
    if (!anno.match(o.Anno).hasMatch())
        return QStringLiteral("Anno scolastico non valido: %1 (l'anno di inizio, per esempio 2016)").arg(o.Anno);
    o.SidiUtente = p.value(QStringLiteral("sidi-user"));
    o.SidiPasswordFile = p.value(QStringLiteral("sidi-password-file"));
    o.SidiConfig = p.value(QStringLiteral("sidi-config"));
    o.Output = p.value(QStringLiteral("output"));
    // Refused before SIDI is called: a link, a device, a folder or a FIFO.
    return sidi::DestinazioneRifiutata(o.Output);
}

QJsonValue valoreJson(const dataset::Record &r, int i, dataset::FieldType tipo)
{
    // A null field becomes JSON null whatever its type.
    if (r.isNull(i))
        return QJsonValue(QJsonValue::Null);
    switch (tipo) {
    case dataset::FieldType::Integer: return r.value(i).toInt();
    case dataset::FieldType::Boolean: return r.value(i).toBool();
    // Dates are written as yyyy-MM-dd.
    case dataset::FieldType::Date: return r.value(i).toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case dataset::FieldType::String: break;
    }
    // Strings, and any type without its own case, are written as text.
    return r.value(i).toString();
}

} // namespace

QByteArray PacchettoJson(const QByteArray &packet)
{
    const dataset::Table t = dataset::Table::fromPacket(packet);
    QJsonArray colonne;
    for (const dataset::Field &f : t.fields())
        colonne.append(QJsonObject{{QStringLiteral("name"), f.name},
                                   {QStringLiteral("type"), dataset::fieldTypeName(f.type)},
                                   {QStringLiteral("size"), f.size}});
    QJsonArray righe;
    // Records are numbered from 1, up to recordCount inclusive.
    for (int n = 1; n <= t.recordCount(); ++n) {
        const dataset::Record r = t.recordAt(n);
        QJsonArray riga;
        for (int i = 0; i < t.fieldCount(); ++i)
            riga.append(valoreJson(r, i, t.field(i).type));
        righe.append(riga);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("columns"), colonne}, {QStringLiteral("rows"), righe}})
        .toJson(QJsonDocument::Compact);
}

int Esegui(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    Opzioni o;
    const QString errore = leggi(arguments, o);
    if (!errore.isEmpty()) {
        // The error is followed by the usage text, and the exit code is kUso.
        Scrivi(err, errore + QLatin1Char('\n') + QString::fromUtf8(kTestoUso));
        return kUso;
    }
    TQxBatchInteraction io(err);
    try {
        // The login question is answered from the user and the password file, so no prompt is
        // shown.
        io.SetHandler(QString::fromLatin1(DokSidiLogin::kQuestion),
                      DokSidiLogin::BatchAnswer(o.SidiUtente, o.SidiPasswordFile));
        CoDokEstraiAlunni::Instance alunni = CoDokEstraiAlunni::Create();
        if (alunni.Site) {
            TObjSite site;
            site.Interaction = &io;
            // A relative config path is made absolute; an empty one leaves the choice of file to
            // the extraction object.
            site.SidiConfigFile = o.SidiConfig.isEmpty() ? QString() : QFileInfo(o.SidiConfig).absoluteFilePath();
            alunni.Site->SetSite(site);
        }
        OleCheck(alunni.Intf->SetCodMiur(o.Codice));
        OleCheck(alunni.Intf->SetAnnoScolastico(o.Anno));
        io.Console().Status(QStringLiteral("Download dati SOGEI da SIDI in corso"));
        QByteArray packet;
        OleCheck(alunni.Intf->EstraiAlunni(packet));
        // A stop that came during the call: no file is written.
        TQxArresto::Controlla();
        // An empty packet is the sign that the login was cancelled, and it is reported as an
        // error.
        if (packet.isEmpty())
            throw std::runtime_error("Login a SIDI annullato: nessun dato scaricato.");
        const QByteArray json = PacchettoJson(packet);
        // The count is taken from a second parse of the same packet.
        const int quanti = dataset::Table::fromPacket(packet).recordCount();
        // Names and tax codes of minors: readable by the user alone.
        sidi::ScriviFile(o.Output, json);
        io.Console().Finish();
        // The number of pupils is printed only after the file has been written.
        Scrivi(out, QString::number(quanti) + QLatin1Char('\n'));
        return kScritto;
    } catch (const std::exception &e) {
        // io.Fine reports the exception and returns kErrore.
        return io.Fine(e, kErrore);
    }
}

} // namespace TDokEstraiHost
