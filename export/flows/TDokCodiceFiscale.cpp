#include "TDokCodiceFiscale.h"

#include <QStringList>

namespace {

// Positions (0-based) that hold digits, or their letters for homonyms.
constexpr int kCifre[] = {6, 7, 9, 10, 12, 13, 14};
const QString kOmocodia = QStringLiteral("LMNPQRSTUV");
const QString kMesi = QStringLiteral("ABCDEHLMPRST");

// Values of a character in an odd position (1st, 3rd, ... 15th): digits and
// letters A-Z share one table, digit n counting as the n-th letter.
constexpr int kDispari[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                              20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

bool lettera(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit a digit position stands for, letters for homonyms included; -1 for none.
int valoreCifra(QChar c)
{
    if (cifra(c))
        return c.unicode() - '0';
    const qsizetype i = kOmocodia.indexOf(c);
    return i < 0 ? -1 : int(i);
}

int numero(const QString &c, int da)
{
    return valoreCifra(c.at(da)) * 10 + valoreCifra(c.at(da + 1));
}

// The days of a month in a year known by its last two digits: every year ending
// in a multiple of 4 is taken as a leap year, as 2000 was (a pupil born in 1900
// is not to be expected).
int giorniDelMese(int mese, int anno)
{
    switch (mese) {
    case 2:
        return anno % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

// The right shape: letters and digits where they belong, a month letter, a day
// of that month (plus 40 for women).
bool forma(const QString &c)
{
    if (c.size() != 16)
        return false;
    for (int i : {0, 1, 2, 3, 4, 5, 8, 11, 15})
        if (!lettera(c.at(i)))
            return false;
    for (int i : kCifre)
        if (valoreCifra(c.at(i)) < 0)
            return false;
    if (!kMesi.contains(c.at(8)))
        return false;
    const int giorno = numero(c, 9) > 40 ? numero(c, 9) - 40 : numero(c, 9);
    return giorno >= 1 && giorno <= giorniDelMese(int(kMesi.indexOf(c.at(8))) + 1, numero(c, 6));
}

} // namespace

QChar TDokCodiceFiscale::CarattereControllo(const QString &Primi15)
{
    if (Primi15.size() != 15 || !forma(Primi15 + QLatin1Char('A')))
        return QChar();
    int somma = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = Primi15.at(i);
        const int v = cifra(c) ? c.unicode() - '0' : c.unicode() - 'A';
        // Position i + 1 counted from 1: odd positions use the table.
        somma += (i % 2 == 0) ? kDispari[v] : v;
    }
    return QChar(u'A' + somma % 26);
}

bool TDokCodiceFiscale::NumeroUndiciCifre(const QString &Codice)
{
    if (Codice.size() != 11)
        return false;
    for (QChar c : Codice)
        if (!cifra(c))
            return false;
    return true;
}

TDokCodiceFiscale::Esito TDokCodiceFiscale::Controlla(const QString &Codice)
{
    const QString c = Codice.toUpper();
    if (!forma(c))
        return Esito::Forma;
    return CarattereControllo(c.left(15)) == c.at(15) ? Esito::Valido : Esito::Controllo;
}

bool TDokCodiceFiscale::Decodifica(const QString &Codice, Dati &Risultato)
{
    const QString c = Codice.toUpper();
    if (!forma(c))
        return false;
    Risultato.Anno = numero(c, 6);
    Risultato.Mese = int(kMesi.indexOf(c.at(8))) + 1;
    const int giorno = numero(c, 9);
    Risultato.Femmina = giorno > 40;
    Risultato.Giorno = Risultato.Femmina ? giorno - 40 : giorno;
    return true;
}

QString TDokCodiceFiscale::Discordanze(const QString &Codice, const QDate &Nascita, const QString &Sesso)
{
    Dati d;
    if (!Nascita.isValid() || !Decodifica(Codice, d))
        return QString();
    QStringList diversi;
    if (d.Anno != Nascita.year() % 100)
        diversi << QStringLiteral("anno");
    if (d.Mese != Nascita.month())
        diversi << QStringLiteral("mese");
    if (d.Giorno != Nascita.day())
        diversi << QStringLiteral("giorno");
    const QString sesso = Sesso.trimmed().toUpper();
    if ((sesso == QLatin1String("F") && !d.Femmina) || (sesso == QLatin1String("M") && d.Femmina))
        diversi << QStringLiteral("sesso");
    return diversi.join(QStringLiteral(", "));
}
