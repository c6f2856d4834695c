#pragma once

#include <Table.h>

#include <QDate>
#include <QString>
#include <QVariant>

// The gateway's dataset factory: the layouts of the message list, of each
// operation's output and of the downloads, every one created empty, plus the
// two conversions between SIDI's date texts and dates. Class operations only.
class TNefDati
{
public:
    TNefDati() = delete;

    static dataset::Table CreateMessaggi();
    // Throws std::runtime_error "Operazione sconusciuta" for a code outside 1-13.
    static dataset::Table CreateOutput(int Oper);

    static dataset::Table InitOutputTempoScuolaSidi();
    static dataset::Table InitOutputFrazioneTemporaleSidi();
    static dataset::Table InitOutputClassiSidi();
    static dataset::Table InitOutputAnagrafePluriclasse();
    static dataset::Table InitOutputIndirizzoSidi();
    static dataset::Table InitOutputTipoInterruzFrequenza();
    static dataset::Table InitOutputIndirizzoMinisteriale();
    static dataset::Table InitOutputAnagrafeAlunni();

    // "dd?mm?yyyy" (10 characters) or "yyyymmdd" (8) to a date; anything else,
    // or a date that does not exist, gives a null QVariant.
    static QVariant StrToDate(const QString &D);
    // "yyyymmdd"; the empty text for a null or invalid date.
    static QString DateToStr(const QDate &D);
    // A dataset value (Null or a date) the same way.
    static QString DateToStr(const QVariant &D);
};
