/*
 * Describes the DatiAlunni columns once, in kColonne, and builds the table from that list: Crea
 * adds the fields in order, and Riempi reads, for each pupil, the property named in the same
 * entry. Dates pass through Data, which accepts two textual forms and throws on anything else.
 * Text passes through Testo, which drops trailing blanks to fit a column and throws, naming the
 * pupil, when a value still does not fit.
 */
#include "DokUDatiAlunni.h"

#include <EstraiDatiAlunniSogeiWSTrs.h>

#include <QRegularExpression>

#include <stdexcept>

namespace DokUDatiAlunni {

namespace {

// One column: its name, its type, its width in characters (0 for dates) and the AlunnoSogei
// property it is read from.
struct Colonna
{
    const char *nome;
    dataset::FieldType tipo;
    int dimensione;
    const char *proprieta;
};

using dataset::FieldType;

// Column, type, width and the AlunnoSogei property it is filled from.
const Colonna kColonne[] = {
    {"PER_ANN_SCO", FieldType::String, 4, "annoScolastico"},
    {"COD_CAP", FieldType::String, 5, "capRes"},
    {"COD_ALU", FieldType::String, 12, "codAlunno"},
    {"COD_FIS", FieldType::String, 16, "codFisSog"},
    {"COD_SCU_UTE", FieldType::String, 16, "codMeccanografico"},
    {"COD_FIS_SOG", FieldType::String, 16, "codiceFiscale"},
    {"DES_COG", FieldType::String, 60, "cognome"},
    {"COD_COM_NAS", FieldType::String, 5, "comuneNas"},
    {"COD_COM_RES", FieldType::String, 5, "comuneRes"},
    {"DAT_AGG_SOG", FieldType::Date, 0, "datAggSog"},
    {"DAT_NAS", FieldType::Date, 0, "dataNascita"},
    {"COD_STA_EST_NAS", FieldType::String, 4, "descStatoNasAlunno"},
    {"COD_ESI", FieldType::String, 2, "esito"},
    {"DES_IND_RES", FieldType::String, 100, "indirizzoRes"},
    {"DES_NOM", FieldType::String, 60, "nome"},
    {"COD_PRI_CIT", FieldType::String, 4, "primaCittadinanza"},
    {"FLG_S2F", FieldType::String, 1, "s2f"},
    {"COD_SEC_CIT", FieldType::String, 4, "secondaCittadinanza"},
    {"FLG_SES", FieldType::String, 1, "sesso"},
    {"COD_STA_ALU", FieldType::String, 2, "statoAlunno"},
    {"COD_STA_SOG", FieldType::String, 2, "statoSogei"},
};

// Surname and first name are cut to their 60 characters; every other value is
// a code or an address that a cut would turn into another one.
bool SiTaglia(const Colonna &c)
{
    // The check is by column name, so renaming either column in kColonne changes which values may
    // exceed their width.
    return qstrcmp(c.nome, "DES_COG") == 0 || qstrcmp(c.nome, "DES_NOM") == 0;
}

QString Testo(const sidi::Value &alunno, const Colonna &c, const QString &testo)
{
    // Values that fit, and surnames and first names of any length, are returned as they are here.
    if (testo.size() <= c.dimensione || SiTaglia(c))
        return testo;
    // Blanks after the value are no part of it.
    qsizetype n = testo.size();
    // Only trailing blanks are dropped; for example, "00184" followed by three spaces, for a width
    // of 5, gives n = 5 and returns "00184".
    while (n > 0 && testo.at(n - 1).isSpace())
        --n;
    if (n <= c.dimensione)
        return testo.left(n);
    // Reads further properties of the same pupil, used only to name them in the message.
    const auto p = [&alunno](const char *nome) { return alunno.get(QString::fromLatin1(nome)).toString(); };
    throw std::runtime_error(
        QStringLiteral("Dato certificato troppo lungo per l'alunno %1 %2 (codice fiscale %3, codice SIDI %4): %5 = "
                       "\"%6\", al massimo %7 caratteri")
            .arg(p("cognome"), p("nome"), p("codiceFiscale"), p("codAlunno"), QString::fromLatin1(c.proprieta), testo)
            .arg(c.dimensione)
            .toUtf8()
            .toStdString());
}

} // namespace

dataset::Table Crea()
{
    dataset::Table t;
    for (const Colonna &c : kColonne)
        t.addField(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
    return t;
}

QDate Data(const QString &text, const QString &field)
{
    // Surrounding blanks are ignored, and an empty value is a null date, not an error.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QDate();
    // An optional time part: T or a space, hours and minutes, optional seconds and fraction, and
    // an optional Z or offset. It is matched so such values are accepted, but it is discarded.
    static const QString ora = QStringLiteral("(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:?\\d{2})?)?");
    static const QRegularExpression italiana(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})") + ora + QLatin1Char('$'));
    static const QRegularExpression xml(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})") + ora + QLatin1Char('$'));
    QDate d;
    // The regional form captures day, month and year in that order, so QDate takes them reversed.
    if (const auto m = italiana.match(s); m.hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const auto m = xml.match(s); m.hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A string matching neither form leaves d invalid, as does an impossible day such as month 13;
    // both throw.
    if (!d.isValid() || d.year() < 1)
        throw std::runtime_error(QStringLiteral("Data non valida nella risposta di SIDI per %1: \"%2\"")
                                     .arg(field, text)
                                     .toUtf8()
                                     .toStdString());
    return d;
}

void Riempi(dataset::Table &DatiAlunni, const sidi::Value &alunni)
{
    for (const sidi::Value &alunno : alunni.items()) {
        QVariantList valori;
        valori.reserve(int(std::size(kColonne)));
        for (const Colonna &c : kColonne) {
            const QString testo = alunno.get(QString::fromLatin1(c.proprieta)).toString();
            if (c.tipo == FieldType::Date) {
                const QDate d = Data(testo, QString::fromLatin1(c.nome));
                // An empty date is stored as a null variant, not an invalid QDate.
                valori << (d.isValid() ? QVariant(d) : QVariant());
            } else {
                valori << Testo(alunno, c, testo);
            }
        }
        // The values follow kColonne's order, the same order Crea gave the fields.
        DatiAlunni.append(valori);
    }
}

} // namespace DokUDatiAlunni
