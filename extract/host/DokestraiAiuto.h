#pragma once

// The text of "dokestrai --help"; the manual page is made from it.
inline constexpr char kDokestraiAiuto[] = R"(Uso: dokestrai --code CODICE --year AAAA --sidi-user NOME --sidi-password-file FILE --output OUT.json [--sidi-config FILE]
Scarica da SIDI gli alunni certificati dall'anagrafe nazionale per una scuola e
un anno scolastico, con l'oggetto DokEstraiAlunni (la libreria DokEstraiAlu),
e li scrive in un file JSON: {"columns": [{"name", "type", "size"}], "rows":
[[...]]}, date come aaaa-mm-gg e valori assenti come null. Sullo standard
output il numero degli alunni.

Opzioni:
  --code CODICE           il codice meccanografico della scuola (10 caratteri)
  --year AAAA             l'anno di inizio dell'anno scolastico, per esempio
                          2016
  --sidi-user NOME        l'utente SIDI
  --sidi-password-file FILE
                          la password SIDI è la prima riga di FILE
  --output OUT.json       il file da scrivere
  --sidi-config FILE      gli indirizzi dei servizi SIDI (altrimenti
                          DOK_SIDI_INI, poi etc/sidi.ini della cartella
                          principale)
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       file scritto (anche senza alunni)
  1                       errore (il messaggio è sullo standard error)
  64                      riga di comando non valida
  129, 130, 143           interrotto da SIGHUP, SIGINT o SIGTERM

Variabili d'ambiente:
  SIDILINK_CLASSES        il registro delle classi dell'utente (predefinito
                          ~/.config/SidiLink/classes.ini; poi quello di
                          sistema, /etc/xdg/SidiLink/classes.ini, poi le
                          librerie in /usr/lib/sidilink/plugins)
  SIDILINK_MAIN_DIR       la cartella principale
  DOK_SIDI_INI            gli indirizzi dei servizi SIDI

Esempi:
  $ dokestrai --code RMIC81200X --year 2016 --sidi-user utente --sidi-password-file ~/.sidi --output alunni.json
)";
