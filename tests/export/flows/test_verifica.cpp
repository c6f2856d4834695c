// The warnings of a check-only run: the tax code's own rules, checked on codes
// written out by hand, and the warnings each pupil carries.
#include "TDokCodiceFiscale.h"
#include "TDokVerifica.h"

#include <QTest>

using Esito = TDokCodiceFiscale::Esito;
// Registers Esito with Qt's meta-type system so that taxCode_data can declare an Esito column and
// taxCode can read it back with QFETCH.
Q_DECLARE_METATYPE(Esito)

namespace {

// The class name is the course year followed by 'A', so year 1 gives "1A", the text that
// warningsOfEachPupil expects in a warning's Classe and Messaggio. Ordine is left at its default
// here; only age sets it.
TDokAlunnoVerifica alunno(const QString &nome, const QString &cf, const QDate &nascita, const QString &sesso,
                          int anno, bool fittizio = false)
{
    TDokAlunnoVerifica a;
    a.Alunno = nome;
    a.Classe = QString::number(anno) + QLatin1Char('A');
    a.CodiceFiscale = cf;
    a.Nascita = nascita;
    a.Sesso = sesso;
    a.AnnoCorso = anno;
    a.Fittizio = fittizio;
    return a;
}

// Flattens each warning to "pupil code" in the order CalcolaAvvisi returns them, so a QCOMPARE on
// the result checks both which warnings appear and their order.
QStringList codici(const QList<TDokAvviso> &avvisi)
{
    QStringList c;
    for (const TDokAvviso &a : avvisi)
        c << a.Alunno + QLatin1Char(' ') + a.Codice;
    return c;
}

} // namespace

class TestVerifica : public QObject
{
    Q_OBJECT

private slots:
    // Check letters worked out by hand with the odd and even tables.
    void taxCode_data()
    {
        // Valido is a code that passes, Controllo is a well-formed code whose last letter does not
        // match, and Forma covers wrong length, a character out of place or a date no calendar
        // has.
        QTest::addColumn<QString>("codice");
        QTest::addColumn<Esito>("esito");
        QTest::newRow("valido") << "RSSMRA85T10A562S" << Esito::Valido;
        QTest::newRow("minuscole") << "rssmra85t10a562s" << Esito::Valido;
        QTest::newRow("donna, giorno + 40") << "BNCGLI05C44H501C" << Esito::Valido;
        // A letter standing for a digit still gives a valid code, but the check letter is taken
        // over the characters as written: the next two rows keep the letter of the all-digit form
        // and fail.
        QTest::newRow("omocodia, comune") << "RSSMRA85T10A56NH" << Esito::Valido;
        QTest::newRow("omocodia, anno") << "RSSMRAU5T10A562P" << Esito::Valido;
        QTest::newRow("controllo errato") << "RSSMRA85T10A562T" << Esito::Controllo;
        QTest::newRow("controllo della forma non omocodica") << "RSSMRA85T10A56NS" << Esito::Controllo;
        QTest::newRow("donna, controllo errato") << "BNCGLI05C44H501A" << Esito::Controllo;
        QTest::newRow("15 caratteri") << "RSSMRA85T10A562" << Esito::Forma;
        QTest::newRow("17 caratteri") << "RSSMRA85T10A562SS" << Esito::Forma;
        QTest::newRow("vuoto") << "" << Esito::Forma;
        // Forma is expected for each of these, however the check letter turns out.
        QTest::newRow("cifra nel cognome") << "R5SMRA85T10A562S" << Esito::Forma;
        QTest::newRow("lettera O al posto dello zero") << "RSSMRA85T1OA562S" << Esito::Forma;
        QTest::newRow("lettera non di omocodia") << "RSSMRA8XT10A562S" << Esito::Forma;
        QTest::newRow("mese inesistente") << "RSSMRA85Z10A562S" << Esito::Forma;
        QTest::newRow("giorno 35") << "RSSMRA85T35A562S" << Esito::Forma;
        QTest::newRow("giorno 00") << "RSSMRA85T00A562S" << Esito::Forma;
        QTest::newRow("cifra di controllo") << "RSSMRA85T10A5621" << Esito::Forma;
        QTest::newRow("spazio") << "RSSMRA85T10 562S" << Esito::Forma;
        // Days a calendar has, whatever the check letter says.
        QTest::newRow("29 febbraio, anno bisestile") << "RSSMRA08B29A562K" << Esito::Valido;
        // For a woman the day is 29 + 40 = 69, and 2008 is a leap year, so 29 February is
        // accepted.
        QTest::newRow("29 febbraio di donna, anno bisestile") << "BNCGLI08B69H501O" << Esito::Valido;
        QTest::newRow("30 aprile") << "RSSMRA09D30A562Z" << Esito::Valido;
        // 2009 is not a leap year, so the same day is a shape fault, not a wrong check letter.
        QTest::newRow("29 febbraio, anno non bisestile") << "RSSMRA09B29A562L" << Esito::Forma;
        QTest::newRow("29 febbraio di donna, anno non bisestile") << "BNCGLI09B69H501P" << Esito::Forma;
        QTest::newRow("30 febbraio") << "RSSMRA09B30A562S" << Esito::Forma;
        QTest::newRow("31 aprile") << "RSSMRA09D31A562Y" << Esito::Forma;
        // The 11-digit number fails here like any other wrong length; shapeWarnings shows it gets
        // a message of its own.
        QTest::newRow("11 cifre") << "01234567890" << Esito::Forma;
    }
    void taxCode()
    {
        QFETCH(QString, codice);
        QFETCH(Esito, esito);
        QCOMPARE(TDokCodiceFiscale::Controlla(codice), esito);
    }

    void taxCodeAgainstPupil_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QDate>("nascita");
        QTest::addColumn<QString>("sesso");
        // The names of the fields that disagree, joined by ", " in the order anno, mese, giorno,
        // sesso; empty when all agree.
        QTest::addColumn<QString>("diversi");
        QTest::newRow("concorda") << "RSSMRA85T10A562S" << QDate(1985, 12, 10) << "M" << "";
        QTest::newRow("sesso") << "RSSMRA85T10A562S" << QDate(1985, 12, 10) << "F" << "sesso";
        // Sex "U" is not compared against the code.
        QTest::newRow("sesso ignoto") << "RSSMRA85T10A562S" << QDate(1985, 12, 10) << "U" << "";
        QTest::newRow("giorno") << "RSSMRA85T10A562S" << QDate(1985, 12, 11) << "M" << "giorno";
        QTest::newRow("anno e mese") << "RSSMRA85T10A562S" << QDate(1986, 11, 10) << "M" << "anno, mese";
        QTest::newRow("donna") << "BNCGLI05C44H501C" << QDate(2005, 3, 4) << "F" << "";
        QTest::newRow("donna segnata maschio") << "BNCGLI05C44H501C" << QDate(2005, 3, 4) << "M" << "sesso";
        // U stands in for the year's digit 8, so the code still reads as 1985 and matches.
        QTest::newRow("omocodia nell'anno") << "RSSMRAU5T10A562P" << QDate(1985, 12, 10) << "M" << "";
        // With an invalid birth date nothing is reported, not even the sex, although F differs
        // from the code's male day 10.
        QTest::newRow("data ignota") << "RSSMRA85T10A562S" << QDate() << "F" << "";
    }
    void taxCodeAgainstPupil()
    {
        QFETCH(QString, codice);
        QFETCH(QDate, nascita);
        QFETCH(QString, sesso);
        QFETCH(QString, diversi);
        QCOMPARE(TDokCodiceFiscale::Discordanze(codice, nascita, sesso), diversi);
    }

    // Age = start year - birth year against 5 + N (primary), 10 + N (lower
    // secondary), 13 + N (upper secondary): more than 2 above or 1 below warns.
    void age_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("nato");
        QTest::addColumn<int>("anno");
        // When non-empty, the class's ordine sets the band instead of the school type: tipo MM
        // with ordine EE, born 2006, year 5 gives 10 against 5 + 5, no warning, while ordine MM
        // gives 10 against 15 and warns.
        QTest::addColumn<QString>("ordine"); // of the class's study address
        QTest::addColumn<bool>("avviso");
        QTest::newRow("primaria, usuale") << "EE" << 2010 << 1 << "" << false;
        QTest::newRow("primaria, 2 sopra") << "EE" << 2006 << 3 << "" << false;
        // 2016 - 2005 = 11 against 5 + 3 = 8 is 3 above, so it warns; the row before has 10
        // against 8, only 2 above.
        QTest::newRow("primaria, 3 sopra") << "EE" << 2005 << 3 << "" << true;
        QTest::newRow("media, 1 sotto") << "MM" << 2006 << 1 << "" << false;
        // 2016 - 2007 = 9 against 10 + 1 = 11 is 2 below.
        QTest::newRow("media, 2 sotto") << "MM" << 2007 << 1 << "" << true;
        QTest::newRow("superiore, usuale") << "SS" << 1998 << 5 << "LI" << false;
        // 2016 - 1999 = 17 against 13 + 1 = 14 is 3 above.
        QTest::newRow("superiore, 3 sopra") << "SS" << 1999 << 1 << "Q3" << true;
        QTest::newRow("comprensivo, classe primaria") << "MM" << 2006 << 5 << "EE" << false;
        QTest::newRow("comprensivo, classe media") << "MM" << 2006 << 5 << "MM" << true;
        QTest::newRow("classe d'infanzia") << "EE" << 2000 << 1 << "AA" << false;
        QTest::newRow("tipo infanzia: mai") << "AA" << 2000 << 1 << "" << false;
        // An empty school type gives no warning even with ordine EE, where born 2000 in year 1
        // would be 10 above.
        QTest::newRow("sede d'infanzia: mai") << "" << 2000 << 1 << "EE" << false;
    }
    void age()
    {
        QFETCH(QString, tipo);
        QFETCH(int, nato);
        QFETCH(int, anno);
        QFETCH(QString, ordine);
        QFETCH(bool, avviso);
        // Only the birth year enters the age. The code is empty so that no tax-code warning joins
        // ETA.
        TDokAlunnoVerifica a0 = alunno("ROSSI MARIO", QString(), QDate(nato, 6, 30), "M", anno);
        a0.Ordine = ordine;
        const QList<TDokAvviso> a = TDokVerifica::CalcolaAvvisi({a0}, 2016, tipo);
        QCOMPARE(codici(a), avviso ? QStringList{"ROSSI MARIO ETA"} : QStringList{});
    }

    // Every pupil is checked; a made-up code follows no rule but still counts
    // for the duplicates, one warning per pupil involved.
    void warningsOfEachPupil()
    {
        // Traced: ROSSI is 31 against 11 and shares his code with GIALLI's lowercase copy, so
        // duplicates ignore case. VERDI's valid code disagrees with his 2005 birth. NERI has X in
        // the year. BLU ANNA and SENZA CODICE give nothing.
        const QList<TDokAlunnoVerifica> alunni{
            alunno("ROSSI MARIO", "RSSMRA85T10A562S", QDate(1985, 12, 10), "M", 1),
            alunno("BIANCHI GIULIA", "BNCGLI05C44H501A", QDate(2005, 3, 4), "F", 1),
            alunno("VERDI LUCA", "RSSMRA85T10A56NH", QDate(2005, 7, 7), "M", 1),
            alunno("NERI PAOLO", "NRIPLA0XM08H501G", QDate(2005, 8, 8), "M", 1),
            alunno("GIALLI SARA", "rssmra85t10a562s", QDate(2005, 9, 9), "F", 1, true),
            alunno("BLU ANNA", "XX123", QDate(2005, 1, 1), "F", 1, true),
            alunno("SENZA CODICE", "", QDate(2005, 1, 1), "F", 1),
        };
        const QList<TDokAvviso> a = TDokVerifica::CalcolaAvvisi(alunni, 2016, QStringLiteral("MM"));
        QCOMPARE(codici(a), (QStringList{"ROSSI MARIO ETA", "ROSSI MARIO CF_DOPPIO", "BIANCHI GIULIA CF_CONTROLLO",
                                         "VERDI LUCA CF_DATI", "NERI PAOLO CF_FORMA", "GIALLI SARA CF_DOPPIO"}));
        // Index 2 is BIANCHI GIULIA, after ROSSI's two warnings.
        QCOMPARE(a.at(2).Messaggio, QStringLiteral("Codice fiscale non valido: carattere di controllo errato"));
        QCOMPARE(a.at(2).Classe, QStringLiteral("1A"));
        // ROSSI's duplicate warning names the other pupil together with that pupil's class.
        QVERIFY2(a.at(1).Messaggio.contains(QStringLiteral("GIALLI SARA (classe 1A)")), qPrintable(a.at(1).Messaggio));
        // VERDI's code reads 10 December 1985 against 7 July 2005, so year, month and day all
        // differ.
        QVERIFY2(a.at(3).Messaggio.contains(QStringLiteral("(anno, mese, giorno)")), qPrintable(a.at(3).Messaggio));
    }

    // A date no calendar has is the code's shape, not a disagreement with the
    // pupil's data; 11 digits are said to be a number, not a person's code.
    void shapeWarnings_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("30 febbraio") << "RSSMRA09B30A562S"
                                     << "Codice fiscale non valido: lettere e cifre fuori posto (RSSMRA09B30A562S)";
        QTest::newRow("29 febbraio 2009") << "RSSMRA09B29A562L"
                                          << "Codice fiscale non valido: lettere e cifre fuori posto (RSSMRA09B29A562L)";
        QTest::newRow("31 aprile") << "RSSMRA09D31A562Y"
                                   << "Codice fiscale non valido: lettere e cifre fuori posto (RSSMRA09D31A562Y)";
        QTest::newRow("11 cifre") << "01234567890"
                                  << "Codice fiscale non valido: 01234567890 è un numero di 11 cifre, non il codice di "
                                     "16 caratteri di una persona";
        QTest::newRow("10 cifre") << "0123456789"
                                  << "Codice fiscale non valido: lettere e cifre fuori posto (0123456789)";
    }
    void shapeWarnings()
    {
        QFETCH(QString, codice);
        QFETCH(QString, messaggio);
        // Born on 1 March 2009: the code's date is wrong, not the pupil's.
        const QList<TDokAvviso> a =
            TDokVerifica::CalcolaAvvisi({alunno("ROSSI MARIO", codice, QDate(2009, 3, 1), "M", 2)}, 2016, "EE");
        // An impossible date gives only CF_FORMA, never CF_DATI. The age adds nothing: 2016 - 2009
        // = 7 against 5 + 2.
        QCOMPARE(codici(a), QStringList{"ROSSI MARIO CF_FORMA"});
        QCOMPARE(a.first().Messaggio, messaggio);
    }
};

// Builds a main that runs the tests without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestVerifica)
#include "test_verifica.moc"
