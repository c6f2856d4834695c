#pragma once

// The text of "Zup --help"; the manual page is made from it.
inline constexpr char kZupAiuto[] = R"(Uso: Zup [--main-dir CARTELLA] [--sidi-config FILE]
  o: Zup --batch --database DATABASE --user NOME --year AAAA/AAAA --site CODICE --sidi-user NOME --sidi-password-file FILE [OPZIONE]...
Aggiornamento dell'anagrafe della scuola con i dati degli alunni certificati
dall'anagrafe nazionale: scarica da SIDI gli alunni certificati di una sede, li
associa agli alunni della scuola e scrive codici fiscali, nomi, dati di nascita
e stato di certificazione.

Senza --batch apre la procedura guidata. Con --batch scarica, associa e applica
l'aggiornamento generale senza finestre; con --path ALL passa poi per le pagine
di verifica in ordine e applica l'aggiornamento di ognuna come se l'operatore
rispondesse Sì. Sullo standard output una riga per pagina:
PAGINA<TAB>RIGHE<TAB>AGGIORNATE.

Opzioni:
  --batch                 aggiorna senza finestre
  --database DATABASE     il database della scuola: un file locale oppure
                          server[/porta]:percorso di un server Firebird
  --user NOME             l'utente del database
  --password-file FILE    la password del database è la prima riga di FILE
  --year AAAA/AAAA        l'anno scolastico, per esempio 2016/2017
  --site CODICE           il codice meccanografico della sede (10 caratteri)
  --sidi-user NOME        l'utente SIDI
  --sidi-password-file FILE
                          la password SIDI è la prima riga di FILE
  --sidi-config FILE      gli indirizzi dei servizi SIDI (altrimenti
                          DOK_SIDI_INI, poi etc/sidi.ini della cartella
                          principale)
  --main-dir CARTELLA     la cartella principale (altrimenti SIDILINK_MAIN_DIR,
                          poi ~/.local/share/SidiLink)
  --path PERCORSO         DEFAULT (il predefinito): solo l'aggiornamento
                          generale; ALL: anche le pagine di verifica
  --select SCELTA         con --path ALL, nelle pagine con una selezione:
                          all (tutte le righe) o none (nessuna, il predefinito)
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       fatto
  1                       errore (il messaggio è sullo standard error)
  2                       nessun alunno scaricato
  64                      riga di comando non valida
  129, 130, 143           interrotto da SIGHUP, SIGINT o SIGTERM

Variabili d'ambiente:
  SIDILINK_MAIN_DIR       la cartella principale
  SIDILINK_CLASSES        il registro delle classi dell'utente (predefinito
                          ~/.config/SidiLink/classes.ini; poi quello di
                          sistema, /etc/xdg/SidiLink/classes.ini)
  DOK_SIDI_INI            gli indirizzi dei servizi SIDI

Esempi:
  $ Zup --batch --database /srv/scuola/scuola.fdb --user SYSDBA --year 2016/2017 --site RMIC81200X --sidi-user utente --sidi-password-file ~/.sidi
)";
