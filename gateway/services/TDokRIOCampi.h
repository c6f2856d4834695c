#pragma once

#include "DokRighe.h"
#include "TDokWSRIO.h"
#include "TNefDati.h"

#include <SoapValue.h>
#include <Table.h>

#include <QList>

namespace TDokRIOCampi {

// A new request object of the type, its properties read from the input row.
inline sidi::Value Richiesta(const sidi::Type &tipo, const dataset::Table &cds,
                             const QList<TDokRIOCampo> &campi)
{
    sidi::Value v = sidi::Value::object(tipo);
    for (const TDokRIOCampo &c : campi) {
        const QString colonna = QString::fromLatin1(c.colonna);
        switch (c.tipo) {
        case TDokRIOCampo::Testo:
            v.set(c.proprieta, sidi::Value(TDokWSRIO::Testo(cds, colonna)));
            break;
        case TDokRIOCampo::Rifilato:
            v.set(c.proprieta, sidi::Value(TDokWSRIO::Testo(cds, colonna).trimmed()));
            break;
        case TDokRIOCampo::Data:
            v.set(c.proprieta, sidi::Value(TDokWSRIO::Data(cds, colonna)));
            break;
        }
    }
    return v;
}

// One output row from an answer's object, appended and posted at once.
inline void Riga(dataset::Table &out, const sidi::Value &v, const QList<TDokRIOCampo> &campi)
{
    out.appendRecord();
    for (const TDokRIOCampo &c : campi) {
        const QString testo = v.get(c.proprieta).toString();
        out.setValue(QString::fromLatin1(c.colonna),
                     c.tipo == TDokRIOCampo::Data ? TNefDati::StrToDate(testo) : QVariant(testo));
    }
    out.post();
}

// An answer's esito is 1.
inline bool Riuscito(const sidi::Value &risposta)
{
    return risposta.get(u"esito").toInt() == 1;
}

} // namespace TDokRIOCampi
