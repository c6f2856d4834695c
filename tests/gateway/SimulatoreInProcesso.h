#pragma once

// The gateway's SIDI clients in the test's own process: their temporary
// folder (logs, dumps) and configuration file in a private folder, and an
// in-process simulator over HTTPS that SidiConfig points at.
#include "TNefConfig.h"

#include <SidiConfig.h>
#include <SidiSimulator.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

struct SimulatoreInProcesso
{
    QString tmp;  // TMPDIR of the clients
    QString ini;  // YbAppDokSrv.ini
    std::unique_ptr<sidisim::SidiSimulator> sim;

    // Everything under cartella; throws std::runtime_error when the simulator
    // cannot start.
    void avvia(const QString &cartella, const sidisim::SimFixture &fixture = sidisim::SimFixture::defaults())
    {
        tmp = cartella + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        ini = cartella + QStringLiteral("/YbAppDokSrv.ini");
        TNefConfig::Init(ini);
        sim = std::make_unique<sidisim::SidiSimulator>(fixture);
        sidisim::SidiSimulator::Options tls;
        tls.https = true;
        tls.certDir = cartella + QStringLiteral("/cert");
        sim->start(tls);
        sidi::SidiConfig::setCurrent(sim->config());
    }
};
