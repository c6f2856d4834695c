/*
 * Implements the shared row-by-row steps of the record builders. Apri counts, prepares, binds and
 * runs a source query. Posizioni maps each table column to its query column once, ValoriRiga then
 * fills one reused value list per row, and after each append a Scarto can mark that record
 * rejected. RecordAlunni chains these for pupil rows, keeping the school id text in an IdScuola,
 * and checks the mandatory columns once the rows end.
 */
#include "TDokFlusso.h"

#include "TDokContesto.h"
#include "TDokSql.h"
#include "TDokUtil.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace TDokFlusso {

namespace {
// E and CampoScartato are the reject flag and reason columns: Posizioni skips them and ValoriRiga
// fills them itself.
const QString kE = QStringLiteral("E");
const QString kCampoScartato = QStringLiteral("CampoScartato");
} // namespace

QString DataIso(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // A value the driver gives as QDate is formatted directly; any other type goes through the
    // text parsing of TDokUtil::DataIso.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return TDokUtil::DataIso(v.toString());
}

void Apri(TDokContesto &Ctx, QSqlQuery &Query, const QString &Sql, const QList<QPair<QString, QVariant>> &Valori)
{
    Ctx.ContaRighe(Sql, Valori);
    Ctx.PreparaQuery(Query, Sql);
    for (const auto &[nome, valore] : Valori)
        Query.bindValue(nome, valore);
    if (!Query.exec())
        TDokSql::Errore(Query, Ctx.Db);
}

void ControllaLarghezza(const dataset::Table &Tabella, int Colonna, const QString &Valore, const QString &Di)
{
    // Length is measured in QString characters against the field's declared size, so a
    // 10-character code passes in a 10-wide column and an 11-character one throws.
    if (Valore.size() <= Tabella.field(Colonna).size)
        return;
    QString testo = QStringLiteral("Valore non valido per il campo %1: %2").arg(Tabella.field(Colonna).name, Valore);
    if (!Di.isEmpty())
        testo += QLatin1Char(' ') + Di;
    throw std::runtime_error(testo.toStdString());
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
        // A column with no alias looks up its own name; indexOf gives -1 when the query lacks it,
        // and ValoriRiga turns that into null.
        pos.push_back(Riga.indexOf(Alias.value(nome, nome)));
    }
    return pos;
}

void ValoriRiga(const QSqlQuery &Query, const std::vector<int> &Pos, QVariantList &Valori)
{
    const qsizetype n = qsizetype(Pos.size());
    // The two slots after the n data values are E and CampoScartato, so the list lines up with the
    // table only when those are its last two columns.
    if (Valori.size() != n + 2) {
        // Rebuilt only when the size differs, as on the first row; later rows overwrite the data
        // slots and keep E = 0 and the empty reason set here.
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
    // The earlier reason is read before edit so that Accoda can extend it: "A" then "B" appended
    // gives "A, B"; with Accoda false or no earlier reason the message replaces it.
    const QString prima = m_t.asString(m_campo);
    m_t.edit();
    m_t.setValue(m_e, 1);
    m_t.setValue(m_campo, Accoda && !prima.isEmpty() ? prima + QStringLiteral(", ") + Messaggio : Messaggio);
    m_t.post();
}

const QString &IdScuola::operator()(const QVariant &v)
{
    // Null becomes -1, so a null id is cached like any other.
    const int id = v.isNull() ? -1 : v.toInt();
    // The text is rebuilt only when the id changes, so with one site per flow the formatting runs
    // once.
    if (!m_fatto || id != m_id) {
        m_testo = TDokUtil::IdSidi(TDokUtil::FormattaIdScuola(id), m_prenotazione);
        m_id = id;
        m_fatto = true;
    }
    return m_testo;
}

void RecordAlunni(TDokContesto &Ctx, QSqlQuery &q, dataset::Table &t, dataset::Table &Scuola,
                  const QString &CodPrenotazione, const QStringList &Date)
{
    const QSqlRecord riga = q.record();
    const std::vector<int> pos = Posizioni(riga, t);
    auto col = [&](const char *nome) { return t.fieldIndex(QLatin1String(nome)); };
    auto src = [&](const char *nome) { return riga.indexOf(QLatin1String(nome)); };
    std::vector<std::pair<int, int>> date;
    for (const QString &d : Date)
        date.emplace_back(t.fieldIndex(d), riga.indexOf(d));
    const int iIDAlunno = col("IDAlunno"), qIDAlunno = src("IDAlunno");
    const int iIndirizzo = col("Indirizzo"), qIndirizzo = src("Indirizzo");
    const int iIDScuola = col("IDScuola"), qIDScuola = src("IDScuola");
    const int qNascita = src("CodComuneNascita"), qStato = src("StatoNascita");
    const int qResidenza = src("CodComuneResidenza"), qCittadinanza1 = src("CodCittadinanza1");
    const int qCap = src("CodCap");
    Scarto scarta(t);
    const QString chiaveScuola = QStringLiteral("IDScuola");

    IdScuola idScuola(CodPrenotazione);
    QVariantList valori;
    while (q.next()) {
        Ctx.MostraAvanzamento(t.recNo());
        ValoriRiga(q, pos, valori);
        for (const auto &[i, c] : date)
            valori[i] = DataIso(q.value(c));
        valori[iIDAlunno] = TDokUtil::IdSidi(Testo(q.value(qIDAlunno)), CodPrenotazione);
        valori[iIndirizzo] = Testo(q.value(qIndirizzo)).remove(QLatin1Char('|'));
        // A school id missing from Scuola is recorded in Ctx.RiferimentiMancanti and reported on
        // the record by SegnalaRiferimentiMancanti after the row checks.
        valori[iIDScuola] = TDokUtil::VerificaRiferimento(Scuola, chiaveScuola, idScuola(q.value(qIDScuola)),
                                                          Ctx.RiferimentiMancanti);
        t.append(valori);

        // The checks come after append because Scarto edits the table's current record, the one
        // just added.
        const QString stato = Testo(q.value(qStato));
        const QString residenza = Testo(q.value(qResidenza));
        // Birth place fails only when both municipality and birth state are empty; this first
        // check replaces any reason, the later ones append.
        if (Vuoto(q.value(qNascita)) && Vuoto(q.value(qStato)))
            scarta(QStringLiteral("Codice castastale comune di nascita"), false);
        if (Vuoto(q.value(qResidenza)))
            scarta(QStringLiteral("Codice castastale comune di residenza"), true);
        if (Testo(q.value(qCittadinanza1)).contains(QLatin1Char('#')) && !stato.contains(QLatin1Char('#')))
            scarta(QStringLiteral("Prima cittadinanza non valida"), true);
        // A residence code of EEEE in any case skips the postal code check; any other residence
        // needs CodCap.
        if (residenza.toUpper() != QLatin1String("EEEE") && Vuoto(q.value(qCap)))
            scarta(QStringLiteral("Cap indirizzo di residenza mancante"), true);
        TDokUtil::SegnalaRiferimentiMancanti(t, Ctx.RiferimentiMancanti);
    }
    // A next() that stopped on an error would otherwise end the loop as if the rows were done.
    ControllaLettura(Ctx, q);
    TDokUtil::ControllaObbligatori(t,
                                   {QStringLiteral("DataNascita"), QStringLiteral("FlagCodFiscFittizio"),
                                    QStringLiteral("CodFiscAlunno"), QStringLiteral("CodCittadinanza1"),
                                    QStringLiteral("Indirizzo"), QStringLiteral("Cognome"), QStringLiteral("Nome"),
                                    QStringLiteral("Sesso"), QStringLiteral("IDAlunno")},
                                   CodPrenotazione);
}

} // namespace TDokFlusso
