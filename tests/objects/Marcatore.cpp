// A plugin that serves the class of DokEstraiAlunni and leaves a mark as soon
// as it is loaded: the file named by SIDILINK_MARCATORE. A test that finds no
// mark knows the code was never run.
#include <IObjClassFactory.h>

#include <QObject>

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void Marca()
{
    if (const char *file = std::getenv("SIDILINK_MARCATORE"))
        if (std::FILE *f = std::fopen(file, "w")) {
            std::fputs("caricato\n", f);
            std::fclose(f);
        }
}

} // namespace

class Marcatore : public QObject, public IObjClassFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IObjClassFactory_iid FILE "marcatore.json")
    Q_INTERFACES(IObjClassFactory)

public:
    QObject *CreateInstance() override { return nullptr; }
};

#include "Marcatore.moc"
