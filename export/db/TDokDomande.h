#pragma once

// The export client's own questions to the operator, asked through
// TQxInteraction::Ask(). Each implementation answers them its own way: the windows
// with the dialogs of export/driver and export/windows, batch mode from its
// options, tests from a script.
namespace TDokDomande {

// The site chooser, when a meccanographic code has none or several sites.
//   details: CodMecc (text)
//   answer:  the chosen site id (int), or an invalid QVariant when cancelled.
inline constexpr const char *kSceltaSede = "sceltaSede";

// The school type confirmation. The dialog itself stores the confirmed type
// (TDokTipoScuola::Salva) before it closes with OK.
//   details: CodMecc (text), Messaggio (text of the upper label), Tipo (initial
//            text of the type box: the stored type description, may be empty)
//   answer:  QVariantMap { Ok (bool), Tipo (the type box text as left) }.
inline constexpr const char *kTipoScuola = "tipoScuola";

// The study-address log window: blocking conflicts of the study addresses.
//   details: Righe (QStringList, the lines of the log)
//   answer:  ignored.
inline constexpr const char *kLogIndirizzi = "logIndirizzi";
// The file its lines are saved in.
inline constexpr const char *kFileLogIndirizzi = "TevoLogInd.Log";

// The validation log window with the rejected records.
//   details: Righe (QStringList, the entries of ListaLog; an entry may hold CR LF)
//   answer:  true to continue without the rejected records, false to cancel.
inline constexpr const char *kDatiNonImportati = "datiNonImportati";

// The summary after the record files are written (attendance page).
//   details: AnnoScolastico, CodMecc (text), Frequenze (QVariantList of 6 rows,
//            one per year of course 1..6, each a QVariantMap with Frequentanti,
//            Ritirati, Trasferiti, Esportati (int)), Confronto (only when the
//            site, kind and year were sent before and the driver offers it: the
//            record files about to be packed against the last send, as for kVerifica)
//   answer:  ignored.
inline constexpr const char *kRiepilogoFrequenze = "riepilogoFrequenze";

// The class selection of the scrutini export.
//   details: CodMecc, AnnoScolastico (text), TipoScuola (two-letter code of the
//            stored type), Tipo (export kind, int), IdSessione (int)
//   answer:  the chosen class ids joined by ", " in list order (text), or an
//            invalid QVariant when cancelled.
inline constexpr const char *kSelezioneClassi = "selezioneClassi";

// The SIDI religion grade of one school religion grade.
//   details: Chiave (text: upper-cased "short - long" grade), GiaAnnullato (bool:
//            the operator already cancelled this grade in this run, so the
//            window offers not to ask again)
//   answer:  the grade as chosen or typed (text, may be empty); an invalid
//            QVariant when cancelled (this row is left out); or a QVariantMap
//            whose Azione is kVotoReligioneNonChiedere (every row of this grade
//            left out, without asking again) or kVotoReligioneInterrompi (the
//            export ends, as any other cancel of the run).
inline constexpr const char *kVotoReligione = "votoReligione";
inline constexpr const char *kVotoReligioneNonChiedere = "nonChiedere";
inline constexpr const char *kVotoReligioneInterrompi = "interrompi";

// The summary of a year-end export (outcome page).
//   details: Totali (QVariantList of 3 ints: exported, not exported, not
//            attending pupils), Esiti (QVariantList of QVariantMap with
//            AnnoCorso (int), Esito (label text), Codice (int), Totale (int))
//   answer:  ignored.
inline constexpr const char *kRiepilogoEsiti = "riepilogoEsiti";

// The end of a check-only run: the validation log as the export would show it,
// the records of each file and the warnings. Nothing to decide: only "&Salva
// LOG" (the log alone, never the warnings) and "&Chiudi".
//   details: Righe (QStringList, the entries of ListaLog; empty without rejected
//            records), Riepilogo (QStringList, "FILE<TAB>BUILT<TAB>ACCEPTED<TAB>
//            REJECTED" per record file), Avvisi (QStringList, one line per warning),
//            Confronto (QVariantMap, only when the site, kind and year were sent
//            before and the driver offers it: Titolo, Righe (QVariantList of
//            QStringList, the comparison table's rows), Conteggi (QStringList),
//            or Errore (text) when the last send could not be compared)
//   answer:  ignored.
inline constexpr const char *kVerifica = "verifica";

} // namespace TDokDomande
