// The gateway object against its floor: the time from creating the object to
// its first answer, the cost of Esegui (operation 1) beyond the same SOAP call
// made directly against the simulator in the same run, and the server's
// resident memory after 10 and after 1 000 sequential calls. The overhead
// comes from the first 100 calls, each paired with a direct one. One line per
// figure on stdout.
//
//   bench_gateway [--server PATH] [--sidisim PATH] [--calls N]
#include "DokWS.h"
#include "TDokRIOUtility.h"
#include "TNefConfig.h"
#include "TNefDati.h"

#include <SidiConfig.h>
#include <Table.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString bin = QCoreApplication::applicationDirPath();
    const QString server = opzione(a, QStringLiteral("--server"), bin + QStringLiteral("/YbAppDokSrv"));
    const QString simulatore = opzione(a, QStringLiteral("--sidisim"), bin + QStringLiteral("/sidisim"));
    const int chiamate = opzione(a, QStringLiteral("--calls"), QStringLiteral("1000")).toInt();

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("sidi.ini"));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(simulatore, {QStringLiteral("--cert-dir"), dir.filePath(QStringLiteral("cert")),
                           QStringLiteral("--write-config"), ini});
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
