#pragma once

#include "SimPortHandler.h"

namespace sidisim {

// A management port whose records SIDI keys by a code of its own (sites,
// study addresses), on one list of the school's store: a search by code (a
// code SIDI does not have is esito 0 with an error), by description (the same
// text, case aside; maybe none) or, with neither, every record in order; an
// insert gives the record a new code; a modify or delete finds it by code.
// Schools starting "ERR" fail with esito 0.
class SimCodedHandler : public SimPortHandler
{
public:
    // Where each thing is, by property name, on the port's types.
    struct Layout
    {
        const sidi::Port *port;
        const sidi::Operation *cancella, *inserisci, *modifica, *ricerca;
        const char *flow;                    // codFlusso of the header
        QList<QJsonObject> SimSchool::*records;
        const sidi::Type *sidiType;          // the record as SIDI returns it
        const sidi::Type *arrayType;
        const char16_t *code;                // the record's own code
        const char16_t *searchSchool;        // search input: school, code, description
        const char16_t *searchCode;
        const char16_t *searchDescr;
        const char16_t *inputCode;           // modify and delete input: the code
        const char16_t *insertRecord;        // insert and modify input: the record
        const char16_t *modifyRecord;
        const char16_t *outputRecord;        // insert and modify output: the record
        const char16_t *outputList;          // search output
        const char *area;
        const char *notFound;                // "... %1 ..." with the code
    };

    explicit SimCodedHandler(const Layout &layout) : m(layout) {}

    const sidi::Port &port() const override { return *m.port; }
    QList<const sidi::Operation *> operations() const override;
    sidi::Value answer(const sidi::Operation &operation, const QList<sidi::Value> &parameters,
                       SimCall &call) override;

private:
    Layout m;
};

} // namespace sidisim
