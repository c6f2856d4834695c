#pragma once

#include <QDate>
#include <QString>

// The Italian tax code of a person (codice fiscale) as the revenue agency
// builds it: three letters of the surname, three of the name, two digits of the
// birth year, the month letter, two digits of the day (plus 40 for women), the
// place of birth (a letter and three digits) and a check letter. For homonyms
// the agency replaces digits by letters (L M N P Q R S T U V for 0-9) at the
// seven digit positions; such a code stays valid.
class TDokCodiceFiscale
{
public:
    TDokCodiceFiscale() = delete;

    enum class Esito {
        Valido,    // shape and check letter right
        Forma,     // not 16 characters, letters and digits in the wrong places, or
                   // a birth date no calendar has (31 April, 30 February)
        Controllo, // the right shape, but the check letter is wrong
    };

    // Codice as given (no blank, upper or lower case letters).
    static Esito Controlla(const QString &Codice);

    // 11 digits: the tax code of a company or body (the VAT number's shape), never
    // the 16-character code of a person; worth telling apart from a mistyped code.
    static bool NumeroUndiciCifre(const QString &Codice);

    // The check letter of the first 15 characters of a code of the right shape;
    // a null QChar when they do not have it.
    static QChar CarattereControllo(const QString &Primi15);

    // What a code of the right shape says of its holder.
    struct Dati
    {
        int Anno = -1;   // the two digits of the birth year, 0-99
        int Mese = -1;   // 1-12
        int Giorno = -1; // 1-31
        bool Femmina = false;
    };
    // False when the code has not the right shape (Controlla gives Forma).
    static bool Decodifica(const QString &Codice, Dati &Risultato);

    // The differences between a valid code and the birth date and sex held for
    // its holder ("F" female, "M" male, anything else unknown: not compared), as
    // a text for the operator; empty when they agree or the date is unknown.
    static QString Discordanze(const QString &Codice, const QDate &Nascita, const QString &Sesso);
};
