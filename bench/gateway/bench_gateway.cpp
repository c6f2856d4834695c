// The gateway object against its floor: the time from creating the object to
// its first answer, the cost of Esegui (operation 1) beyond the same SOAP call
// made directly against the simulator in the same run, and the server's
// resident memory after 10 and after 1 000 sequential calls. The overhead
// comes from the first 100 calls, each paired with a direct one.
//
// Then the downloads 101 (pupil registry) and 100 (school archives) of a
// generated school of 2 000 pupils in 90 classes: the time to receive the
// answer as the client sees it (request sent to last byte) against the time
// to decode it and pack the datasets, in the same run, and the server's peak
// memory during one download against the size of the answer. One line per
// figure on stdout.
//
//   bench_gateway [--server PATH] [--sidisim PATH] [--calls N] [--pupils N]
#include "DokWS.h"
#include "TDokRIOAccessoSidi.h"
#include "TDokRIODownloadArchiviScuola.h"
#include "TDokRIOUtility.h"
#include "TNefConfig.h"
#include "TNefDati.h"

#include <SidiConfig.h>
#include <Table.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

QString opzione(const QStringList &a, const QString &nome, const QString &predefinito)
{
    const int i = a.indexOf(nome);
    return i >= 0 && i + 1 < a.size() ? a[i + 1] : predefinito;
}

long rssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n')) {
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The peak resident size since the last reset, and the reset itself.
long piccoKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n')) {
        if (riga.startsWith("VmHWM:"))
            return riga.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool azzeraPicco(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

dataset::Table input()
{
    dataset::Table t;
    t.addField(QStringLiteral("annoScolastico"), dataset::FieldType::String, 4);
    t.addField(QStringLiteral("codiceDeboleScuola"), dataset::FieldType::String, 10);
    t.append({QStringLiteral("2021"), QStringLiteral("RMIC81200X")});
    return t;
}

const QString kScuolaGrande = QStringLiteral("RMIC8BENCH");

// A fixture with user demo and a school of the given number of pupils in 90
// classes (5 years, sections A to R), every pupil with every field, plus the
// archive lists of a large institute.
QByteArray fixtureGrande(int alunni)
{
    QJsonArray classi, pupils;
    const QString sezioni = QStringLiteral("ABCDEFGHIJKLMNOPQR");
    for (int anno = 1; anno <= 5; ++anno) {
        for (const QChar sez : sezioni) {
            classi.append(QJsonObject{{"annoCronologico", QString::number(anno)}, {"sezione", QString(sez)},
                                      {"codiceSedeSidi", QStringLiteral("%1").arg(anno % 3 + 1, 4, 10, QLatin1Char('0'))},
                                      {"tempoScuola", "30"}, {"codiceIndirizzoSidi", "77"}});
        }
    }
    for (int i = 0; i < alunni; ++i) {
        const QJsonObject c = classi[i % classi.size()].toObject();
        pupils.append(QJsonObject{
            {"codAlunno", QString::number(1000000 + i)}, {"codiceFiscale", QStringLiteral("RSSMRA10A01H%1").arg(i, 4, 10, QLatin1Char('0'))},
            {"cognome", QStringLiteral("Cognome%1").arg(i)}, {"nome", QStringLiteral("Nome%1").arg(i)},
            {"sesso", i % 2 ? "F" : "M"}, {"dataNascita", "20100315"}, {"comuneNascita", "H501"},
            {"comuneResidenza", "H501"}, {"capResidenza", "00100"},
            {"indirizzoResidenza", QStringLiteral("Via dei Fori Imperiali %1").arg(i)}, {"primaCittadinanza", "200"},
            {"secondaCittadinanza", ""}, {"statoEsteroNascita", ""}, {"luogoStatoEsteroNascita", ""},
            {"statoSogei", "00"}, {"flagS2F", "N"}, {"statoAlunno", "F"}, {"tipologiaStatoAlunno", "1"},
            {"dataEvento", "20210913"}, {"numOreSett", "30"}, {"flagEsameIdoneita", "N"}, {"codPianoStudio", "PS0001"},
            {"annoCronologico", c.value("annoCronologico")}, {"sezione", c.value("sezione")},
            {"codiceSedeSidi", c.value("codiceSedeSidi")}, {"codIndirizzoSidi", "77"}});
    }
    QJsonArray sedi, indirizzi, pluri, tempi, frazioni, interruzioni, ministeriali;
    for (int i = 1; i <= 3; ++i)
        sedi.append(QJsonObject{{"codiceSede", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))}, {"cap", "00100"},
                                {"codComuneSidi", "H501"}, {"descr", QStringLiteral("Plesso %1").arg(i)},
                                {"indirizzo", "Via Roma 1"}, {"telefono", "061234567"}, {"fax", "061234568"},
                                {"dataInizioValidita", "20000901"}});
    for (int i = 1; i <= 5; ++i)
        indirizzi.append(QJsonObject{{"codIndSidi", QString::number(70 + i)}, {"classificaz", "PR"},
                                     {"descr", QStringLiteral("Indirizzo %1").arg(i)}, {"indirizzoMinist", "EE01"},
                                     {"percorso", "O"}});
    for (int i = 1; i <= 5; ++i)
        pluri.append(QJsonObject{{"codPluriclasseSidi", QString::number(9000 + i)}, {"codiceSede", "0002"},
                                 {"descrizione", QStringLiteral("Pluriclasse %1").arg(i)},
                                 {"classiComponenti", QJsonArray{QJsonObject{{"annoCronologico", "1"}, {"sezione", "S"}},
                                                                 QJsonObject{{"annoCronologico", "2"}, {"sezione", "S"}}}}});
    for (int i = 1; i <= 4; ++i)
        tempi.append(QJsonObject{{"ordineScuola", "EE"}, {"tempoScuola", QString::number(24 + 2 * i)},
                                 {"descrTempoScuola", QStringLiteral("Tempo %1").arg(i)}});
    for (int i = 1; i <= 3; ++i)
        frazioni.append(QJsonObject{{"tipoFrazioneTemporale", "T"}, {"frazioneTemporale", QString::number(i)},
                                    {"indicatorePresenzaEsiti", "S"}, {"descrFrazioneTemporale", QStringLiteral("Trimestre %1").arg(i)}});
    for (int i = 1; i <= 20; ++i)
        interruzioni.append(QJsonObject{{"annoSco", "2021"}, {"codiceInterruzione", QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))},
                                        {"descrInterruzione", QStringLiteral("Interruzione %1").arg(i)},
                                        {"fasciaEtaIni", "6"}, {"fasciaEtaFin", "16"}, {"statoAlunno", "I"}});
    for (int i = 1; i <= 50; ++i)
        ministeriali.append(QJsonObject{{"classificazioneMinisteriale", "PR"}, {"tipoIstituto", "Istituto comprensivo"},
                                        {"descrIndirizzoMinisteriale", QStringLiteral("Indirizzo ministeriale %1").arg(i)},
                                        {"codPiaora", "P01"}, {"durataAnni", "5"}, {"indirizzoMinisteriale", QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'))},
                                        {"codCon", "C1"}, {"settore", "Primo ciclo"}, {"annoCorso", "1"}});
    const QJsonObject scuola{{"classes", classi}, {"pupils", pupils}, {"sites", sedi}, {"addresses", indirizzi},
                             {"multiGradeClasses", pluri}, {"schoolTimes", tempi}, {"timeFractions", frazioni},
                             {"interruptionTypes", interruzioni}, {"ministerialAddresses", ministeriali}};
    const QJsonObject fixture{{"users", QJsonObject{{"demo", "demo"}}},
                              {"schools", QJsonObject{{kScuolaGrande, scuola}}}};
    return QJsonDocument(fixture).toJson(QJsonDocument::Compact);
}

// A download client that notes when its request leaves and when the last
// byte of the answer has arrived (the dump hooks run just around the exchange).
template <typename Base>
class Cronometrato : public Base
{
public:
    Cronometrato() : Base(nullptr, nullptr) {}
    void SalvaRichiesta(const QString &method, QByteArray &request) override
    {
        Base::SalvaRichiesta(method, request);
        inviata = orologio.nsecsElapsed();
    }
    void SalvaRisposta(const QString &method, const QByteArray &response) override
    {
        ricevuta = orologio.nsecsElapsed();
        byteRisposta = response.size();
        Base::SalvaRisposta(method, response);
        salvata = orologio.nsecsElapsed();
    }
    QElapsedTimer orologio;
    qint64 inviata = 0, ricevuta = 0, salvata = 0;
    qint64 byteRisposta = 0;
};

struct Misura
{
    std::vector<double> ricezione, decodifica;
    qint64 byteRisposta = 0;
};

// One direct download, timed in its two parts.
template <typename Client, typename Fn>
void scaricaDiretto(Misura &m, Fn chiamata)
{
    Cronometrato<Client> client;
    client.setUtente(QStringLiteral("demo"));
    client.setPassword(QStringLiteral("demo"));
    QByteArrayList out;
    client.orologio.start();
    chiamata(client, out);
    const qint64 fine = client.orologio.nsecsElapsed();
    if (out.isEmpty())
        throw std::runtime_error("scarico senza pacchetti");
    m.ricezione.push_back((client.ricevuta - client.inviata) / 1e6);
    m.decodifica.push_back((fine - client.salvata) / 1e6);
    m.byteRisposta = client.byteRisposta;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString bin = QCoreApplication::applicationDirPath();
    const QString server = opzione(a, QStringLiteral("--server"), bin + QStringLiteral("/YbAppDokSrv"));
    const QString simulatore = opzione(a, QStringLiteral("--sidisim"), bin + QStringLiteral("/sidisim"));
    const int chiamate = opzione(a, QStringLiteral("--calls"), QStringLiteral("1000")).toInt();
    const int alunni = opzione(a, QStringLiteral("--pupils"), QStringLiteral("2000")).toInt();

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("sidi.ini"));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString fixture = dir.filePath(QStringLiteral("fixture.json"));
    {
        QFile f(fixture);
        if (!f.open(QIODevice::WriteOnly) || f.write(fixtureGrande(alunni)) < 0) {
            std::fprintf(stderr, "bench_gateway: impossibile scrivere %s\n", qPrintable(fixture));
            return 1;
        }
    }
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(simulatore, {QStringLiteral("--cert-dir"), dir.filePath(QStringLiteral("cert")),
                           QStringLiteral("--write-config"), ini, QStringLiteral("--fixture"), fixture});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(30000)) {
        std::fprintf(stderr, "bench_gateway: sidisim non parte\n");
        return 1;
    }
    qputenv("DOK_SIDI_INI", QFile::encodeName(ini));

    try {
        sidi::SidiConfig::setCurrent(sidi::SidiConfig::fromFile(ini));
        TNefConfig::Init(dir.filePath(QStringLiteral("YbAppDokSrv.ini")));
        DokWS::Opzioni o;
        o.programma = server;

        // Creation: start of the process to its first answer.
        std::vector<double> creazione;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            DokWS oggetto(o);
            oggetto.ListaMessaggi();
            creazione.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("creazione oggetto (mediana di 20): %.1f ms\n", mediana(creazione));

        // The same SOAP call made here directly, and through the object.
        const QByteArray pacchetto = input().toPacket();
        std::vector<double> diretta, esegui;
        DokWS oggetto(o);
        oggetto.setUtente(QStringLiteral("demo"));
        oggetto.setPassword(QStringLiteral("demo"));
        long rss10 = 0;
        // The overhead from pairs of calls, one of each kind, so that both see
        // the same load; the rest of the calls only for the memory.
        const int coppie = std::min(chiamate, 100);
        for (int i = 1; i <= chiamate; ++i) {
            if (i <= coppie) {
                QElapsedTimer t;
                t.start();
                TDokRIOUtility client(nullptr, nullptr);
                client.setUtente(QStringLiteral("demo"));
                client.setPassword(QStringLiteral("demo"));
                dataset::Table in = input();
                dataset::Table out = TNefDati::CreateOutput(1);
                client.leggiModalitaOperativaScuola(in, out);
                diretta.push_back(t.nsecsElapsed() / 1e6);
            }
            QElapsedTimer t;
            t.start();
            QByteArray out;
            if (oggetto.Esegui(1, pacchetto, out) != 1)
                throw std::runtime_error("esito diverso da 1");
            if (i <= coppie)
                esegui.push_back(t.nsecsElapsed() / 1e6);
            if (i == 10)
                rss10 = rssKb(oggetto.pidServer());
        }
        const long rssN = rssKb(oggetto.pidServer());
        std::printf("chiamata SOAP diretta al simulatore (mediana di %d): %.2f ms\n", coppie, mediana(diretta));
        std::printf("Esegui operazione 1 (mediana di %d): %.2f ms\n", coppie, mediana(esegui));
        std::printf("sovraccarico di Esegui oltre la chiamata diretta: %.2f ms\n", mediana(esegui) - mediana(diretta));
        std::printf("memoria residente del server dopo 10 chiamate: %ld kB\n", rss10);
        std::printf("memoria residente del server dopo %d chiamate: %ld kB\n", chiamate, rssN);

        // The downloads of the large school, each measured directly (five
        // runs, medians) and once through a fresh server for its peak memory.
        const QString anno = QStringLiteral("2021");
        struct Scarico
        {
            int oper;
            const char *nome;
        };
        for (const Scarico &sc : {Scarico{101, "101 anagrafe alunni"}, Scarico{100, "100 archivi scuola"}}) {
            Misura m;
            for (int i = 0; i < 5; ++i) {
                if (sc.oper == 101) {
                    scaricaDiretto<TDokRIOAccessoSidi>(m, [&](TDokRIOAccessoSidi &c, QByteArrayList &out) {
                        c.estraiSidiAnagrafeAlunni(kScuolaGrande, anno, out);
                    });
                } else {
                    scaricaDiretto<TDokRIODownloadArchiviScuola>(m, [&](TDokRIODownloadArchiviScuola &c, QByteArrayList &out) {
                        c.estraiSidiArchiviScuola(kScuolaGrande, anno, out);
                    });
                }
            }
            DokWS server(o);
            server.setUtente(QStringLiteral("demo"));
            server.setPassword(QStringLiteral("demo"));
            // A first download of an empty school, so that what every first
            // call loads (TLS, certificates, logs) is not counted.
            QByteArrayList prova;
            server.Download(sc.oper, QStringLiteral("RMEE00000E"), anno, prova);
            const qint64 pid = server.pidServer();
            // What any download costs, whatever its size: the same empty one again.
            const long primaVuoto = rssKb(pid);
            azzeraPicco(pid);
            server.Download(sc.oper, QStringLiteral("RMEE00000E"), anno, prova);
            const long piccoVuoto = piccoKb(pid) - primaVuoto;
            const long prima = rssKb(pid);
            const bool azzerato = azzeraPicco(pid);
            QByteArrayList out;
            QElapsedTimer t;
            t.start();
            if (server.Download(sc.oper, kScuolaGrande, anno, out) != 1)
                throw std::runtime_error("esito dello scarico diverso da 1");
            const double totale = t.nsecsElapsed() / 1e6;
            const long picco = piccoKb(pid);
            qint64 righe = 0;
            for (const QByteArray &p : out)
                righe += dataset::Table::fromPacket(p).recordCount();
            const double kbRisposta = m.byteRisposta / 1024.0;
            std::printf("scarico %s: %d alunni, %lld righe in %lld pacchetti, risposta SOAP %.0f kB\n", sc.nome, alunni,
                        righe, qint64(out.size()), kbRisposta);
            std::printf("scarico %s: ricezione (richiesta inviata - ultimo byte, mediana di 5): %.1f ms\n", sc.nome,
                        mediana(m.ricezione));
            std::printf("scarico %s: decodifica e dataset (mediana di 5): %.1f ms (obiettivo: <= ricezione)\n", sc.nome,
                        mediana(m.decodifica));
            std::printf("scarico %s: Download tramite il server: %.1f ms\n", sc.nome, totale);
            if (azzerato) {
                std::printf("scarico %s: picco di memoria del server oltre la residente di partenza: %ld kB = %.1f x la "
                            "risposta (obiettivo: <= 5); per uno scarico vuoto: %ld kB\n",
                            sc.nome, picco - prima, (picco - prima) / kbRisposta, piccoVuoto);
                // The same download again: what every download of this size
                // costs once the server's heap has grown for the first one.
                const long prima2 = rssKb(pid);
                azzeraPicco(pid);
                QByteArrayList out2;
                server.Download(sc.oper, kScuolaGrande, anno, out2);
                const long picco2 = piccoKb(pid) - prima2;
                std::printf("scarico %s: lo stesso scarico una seconda volta: picco %ld kB = %.1f x la risposta\n",
                            sc.nome, picco2, picco2 / kbRisposta);
            } else {
                std::printf("scarico %s: picco di memoria del server %ld kB (partenza %ld kB; azzeramento del picco non "
                            "disponibile)\n", sc.nome, picco, prima);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_gateway: errore: %s\n", e.what());
        sim.kill();
        sim.waitForFinished();
        return 1;
    }
    sim.kill();
    sim.waitForFinished();
    return 0;
}
