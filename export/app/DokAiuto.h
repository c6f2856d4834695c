#pragma once

// The text of "Dok --help"; the manual page is made from it.
inline constexpr char kDokAiuto[] = R"(Uso: Dok [--sidi-config FILE]
  o: Dok --batch --database DATABASE --user NOME --year AAAA/AAAA --kind TIPO --site CODICE --output CARTELLA [OPZIONE]...
Comunicazioni SIDI della scuola: esporta gli alunni, le situazioni e gli esiti
di una sede come file di record SIDI in un archivio ZIP da caricare su SIDI.

Senza --batch apre la finestra principale (anno scolastico, tipo di
esportazione, sede, "Esporta"). Con --batch esegue una sola esportazione senza
finestre: le opzioni rispondono alle domande delle finestre, i messaggi e
l'avanzamento vanno sullo standard error, il percorso dell'archivio sullo
standard output.

Opzioni:
  --batch                 esporta senza finestre
  --database DATABASE     il database della scuola: un file locale oppure
                          server[/porta]:percorso di un server Firebird
  --user NOME             l'utente del database
  --password-file FILE    la password del database è la prima riga di FILE
                          (senza, la si chiede sul terminale)
  --year AAAA/AAAA        l'anno scolastico, per esempio 2016/2017
  --kind TIPO             il tipo di esportazione: 0 avvio anno scolastico,
                          1 infanzia, 2 scrutini analitici, 3 esiti finali
  --site CODICE           il codice meccanografico della sede (10 caratteri)
  --site-id N             l'id della sede quando il codice ne ha più di una
  --output CARTELLA       la cartella in cui scrivere l'archivio
  --force-booking         chiede a SIDI un nuovo codice di prenotazione anche
                          se la sede ne ha già uno
  --school-type TIPO      il tipo di scuola da confermare (per esempio MEDIA)
  --on-rejected AZIONE    con record scartati: continue (esporta gli altri) o
                          cancel (annulla, il predefinito)
  --log-dir CARTELLA      salva in CARTELLA il registro dei record scartati
  --sidi-user NOME        l'utente SIDI
  --sidi-password-file FILE
                          la password SIDI è la prima riga di FILE
  --sidi-config FILE      gli indirizzi dei servizi SIDI (altrimenti
                          DOK_SIDI_INI, poi etc/sidi.ini della cartella
                          principale)
  --session ID            scrutini analitici: l'id della sessione (predefinita
                          la prima dell'elenco)
  --classes ELENCO        scrutini analitici: all (il predefinito) o gli id
                          delle classi separati da virgole
  --religion-map FILE     scrutini analitici: le risposte sui voti di
                          religione, righe CHIAVE=VOTO (per esempio
                          B - BUONO=Buono)
  --check-only            verifica senza esportare: gli stessi controlli
                          dell'esportazione fino al registro degli scarti, più
                          gli avvisi (codice fiscale, età, doppioni); nulla
                          scritto nel database, nessun file di record, nessuna
                          richiesta a SIDI; --output non serve
  --report FILE.json      con --check-only: scrive in FILE.json i record
                          scartati e gli avvisi
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       archivio scritto (verifica: nessuno scarto e nessun
                          avviso)
  1                       errore (il messaggio è sullo standard error)
  2                       esportazione conclusa senza archivio, per una regola
                          o per annullamento
  3                       verifica: record scartati o avvisi
  64                      riga di comando non valida
  129, 130, 143           interrotta da SIGHUP, SIGINT o SIGTERM

Variabili d'ambiente:
  SIDILINK_MAIN_DIR       la cartella principale (predefinita
                          ~/.local/share/SidiLink, fatta al primo avvio da
                          /usr/share/sidilink)
  DOK_SIDI_INI            gli indirizzi dei servizi SIDI
  TMPDIR                  la cartella dei file temporanei

Esempi:
  $ Dok --batch --database /srv/scuola/scuola.fdb --user SYSDBA --year 2016/2017 --kind 0 --site RMIC81200X --output ~/sidi --sidi-user utente --sidi-password-file ~/.sidi
  $ Dok --batch --database /srv/scuola/scuola.fdb --user SYSDBA --year 2016/2017 --kind 0 --site RMIC81200X --check-only --report ~/verifica.json
)";
