#include "TDokFlusso.h"

#include "TDokContesto.h"
#include "TDokSql.h"
#include "TDokUtil.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TDokFlusso {

namespace {
const QString kE = QStringLiteral("E");
const QString kCampoScartato = QStringLiteral("CampoScartato");
} // namespace

QString DataIso(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return TDokUtil::DataIso(v.toString());
}

void Apri(TDokContesto &Ctx, QSqlQuery &Query, const QString &Sql, const QList<QPair<QString, QVariant>> &Valori)
{
    Ctx.PreparaQuery(Query, Sql);
    for (const auto &[nome, valore] : Valori)
        Query.bindValue(nome, valore);
    if (!Query.exec())
        TDokSql::Errore(Query, Ctx.Db);
}

void ControllaLettura(const TDokContesto &Ctx, const QSqlQuery &Query)
{
    if (Query.lastError().isValid())
        TDokSql::Errore(Query, Ctx.Db);
}

std::vector<int> Posizioni(const QSqlRecord &Riga, const dataset::Table &Tabella, const QHash<QString, QString> &Alias)
{
    std::vector<int> pos;
    for (int c = 0; c < Tabella.fieldCount(); ++c) {
        const QString nome = Tabella.field(c).name;
        if (nome == kE || nome == kCampoScartato)
            continue;
        pos.push_back(Riga.indexOf(Alias.value(nome, nome)));
    }
    return pos;
}

void ValoriRiga(const QSqlQuery &Query, const std::vector<int> &Pos, QVariantList &Valori)
{
    const qsizetype n = qsizetype(Pos.size());
    if (Valori.size() != n + 2) {
        Valori = QVariantList(n + 2);
        Valori[n] = 0;
        Valori[n + 1] = QString();
    }
    for (qsizetype i = 0; i < n; ++i)
        Valori[i] = Pos[i] >= 0 ? Query.value(Pos[i]) : QVariant();
}

Scarto::Scarto(dataset::Table &Tabella)
    : m_t(Tabella)
    , m_e(Tabella.fieldIndex(kE))
    , m_campo(Tabella.fieldIndex(kCampoScartato))
{
}

void Scarto::operator()(const QString &Messaggio, bool Accoda)
{
    const QString prima = m_t.asString(m_campo);
    m_t.edit();
    m_t.setValue(m_e, 1);
    m_t.setValue(m_campo, Accoda && !prima.isEmpty() ? prima + QStringLiteral(", ") + Messaggio : Messaggio);
    m_t.post();
}

ColonneAlunno::ColonneAlunno(const QSqlRecord &Riga)
    : m_nascita(Riga.indexOf(QStringLiteral("CodComuneNascita")))
    , m_stato(Riga.indexOf(QStringLiteral("StatoNascita")))
    , m_residenza(Riga.indexOf(QStringLiteral("CodComuneResidenza")))
    , m_cittadinanza1(Riga.indexOf(QStringLiteral("CodCittadinanza1")))
    , m_cap(Riga.indexOf(QStringLiteral("CodCap")))
{
}

void ColonneAlunno::Controlla(const QSqlQuery &Query, Scarto &Scarta) const
{
    const QString nascita = Testo(Query.value(m_nascita));
    const QString stato = Testo(Query.value(m_stato));
    const QString residenza = Testo(Query.value(m_residenza));
    if (nascita.isEmpty() && stato.isEmpty())
        Scarta(QStringLiteral("Codice castastale comune di nascita"), false);
    if (residenza.isEmpty())
        Scarta(QStringLiteral("Codice castastale comune di residenza"), true);
    if (Testo(Query.value(m_cittadinanza1)).contains(QLatin1Char('#')) && !stato.contains(QLatin1Char('#')))
        Scarta(QStringLiteral("Prima cittadinanza non valida"), true);
    if (residenza.toUpper() != QLatin1String("EEEE") && Testo(Query.value(m_cap)).trimmed().isEmpty())
        Scarta(QStringLiteral("Cap indirizzo di residenza mancante"), true);
}

QStringList ColonneAlunno::Obbligatori()
{
    return {QStringLiteral("DataNascita"), QStringLiteral("FlagCodFiscFittizio"), QStringLiteral("CodFiscAlunno"),
            QStringLiteral("CodCittadinanza1"), QStringLiteral("Indirizzo"), QStringLiteral("Cognome"),
            QStringLiteral("Nome"), QStringLiteral("Sesso"), QStringLiteral("IDAlunno")};
}

const QString &IdScuola::operator()(const QVariant &v)
{
    const int id = v.isNull() ? -1 : v.toInt();
    if (!m_fatto || id != m_id) {
        m_testo = TDokUtil::IdSidi(TDokUtil::FormattaIdScuola(id), m_prenotazione);
        m_id = id;
        m_fatto = true;
    }
    return m_testo;
}

} // namespace TDokFlusso
