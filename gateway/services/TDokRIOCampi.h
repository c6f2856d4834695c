#pragma once

#include "DokRighe.h"
#include "TDokWSRIO.h"
#include "TNefDati.h"

#include <SoapValue.h>
#include <Table.h>

#include <QList>

#include <exception>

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

// Runs Assegna, one value of an output row; an error is kept in Errore (the
// first one only) instead of thrown. SIDI has answered and stored by then: the
// row is posted with its other values (the new code among them), so that the
// caller still learns what SIDI stored, and the error is thrown after.
template <typename Fn>
void Assegna(std::exception_ptr &Errore, Fn Assegnazione)
{
    try {
        Assegnazione();
    } catch (...) {
        if (!Errore)
            Errore = std::current_exception();
    }
}

// One output row from an answer's object, appended and posted at once.
inline void Riga(dataset::Table &out, const sidi::Value &v, const QList<TDokRIOCampo> &campi)
{
    out.appendRecord();
    std::exception_ptr errore;
    for (const TDokRIOCampo &c : campi) {
        const QString testo = v.get(c.proprieta).toString();
        Assegna(errore, [&] {
            out.setValue(QString::fromLatin1(c.colonna),
                         c.tipo == TDokRIOCampo::Data ? TNefDati::StrToDate(testo) : QVariant(testo));
        });
    }
    out.post();
    if (errore)
        std::rethrow_exception(errore);
}

// The answer gives the request's values back into the output row: a value the
// row cannot take would be refused only after SIDI stored it. Richiesta is
// written into an empty copy of the output first, so that such a call is
// refused before anything is sent.
inline void ControllaRiga(const dataset::Table &out, const sidi::Value &richiesta, const QList<TDokRIOCampo> &campi)
{
    dataset::Table prova(out.fields());
    Riga(prova, richiesta, campi);
}

// An answer's esito is 1.
inline bool Riuscito(const sidi::Value &risposta)
{
    return risposta.get(u"esito").toInt() == 1;
}

} // namespace TDokRIOCampi
