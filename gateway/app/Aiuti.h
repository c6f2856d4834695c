/*
 * Three help texts, one per gateway program, each a raw string literal, so its line breaks and
 * column alignment are printed exactly as written; the mains shown write theirs with fputs to
 * standard output and exit with 0. Each text keeps the same order: usage, a short description,
 * commands or options, exit status, then examples. This first one describes YbAppDokSrv's two ways
 * of running, serving clients or saving the proxy credentials and leaving, and its exit codes,
 * with the three signal codes besides 0, 1 and 64.
 */
#pragma once

// The texts of "--help" of the gateway's programs; their manual pages are made
// from them.

inline constexpr char kYbAppDokSrvAiuto[] = R"(Uso: YbAppDokSrv [--embedding] [--listen INDIRIZZO] [--sidi-config FILE]
  o: YbAppDokSrv --proxy-user NOME --proxy-password-file FILE
Collegamento al SIDI: il server di oggetti (D-Bus) che gli altri programmi
della scuola usano per eseguire le operazioni dei servizi web SIDI (sedi,
indirizzi di studio, classi, alunni, pluriclassi, archivi e anagrafe degli
alunni).

Avviato a mano mostra la sua icona nell'area di notifica e serve ogni client
finché l'operatore sceglie "Esci"; senza schermo funziona senza icona. Quando è
pronto scrive sullo standard output una riga con l'indirizzo su cui ascolta.

Con --proxy-user e --proxy-password-file salva le credenziali del proxy
nelle impostazioni dell'utente, senza schermo, ed esce: le usano tutti i
programmi quando il proxy chiede l'autenticazione (HTTP 407).

Opzioni:
  --embedding             serve solo il client che l'ha avviato e termina
                          quando se ne va (anche -Embedding)
  --listen INDIRIZZO      l'indirizzo D-Bus su cui ascoltare (unix:path=...);
                          senza, un indirizzo nuovo nella cartella privata
                          dell'utente
  --sidi-config FILE      gli indirizzi dei servizi SIDI (anche
                          --sidi-config=FILE; altrimenti DOK_SIDI_INI, poi
                          etc/sidi.ini della cartella principale)
  --proxy-user NOME       l'utente del proxy da salvare
  --proxy-password-file FILE
                          la password del proxy è la prima riga di FILE (-
                          per lo standard input); scrive il file delle
                          impostazioni e ne stampa il nome
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       terminato normalmente; credenziali salvate
  1                       errore (il messaggio è sullo standard error)
  64                      riga di comando non valida
  129, 130, 143           fermato da SIGHUP, SIGINT o SIGTERM

File:
  ~/.config/SidiLink/YbAppDokSrv.ini
                          le impostazioni dell'utente (XDG_CONFIG_HOME), con
                          le credenziali del proxy; lette prima di
                          /etc/xdg/SidiLink/YbAppDokSrv.ini, quelle di sistema

Variabili d'ambiente:
  SIDILINK_MAIN_DIR       la cartella principale
  DOK_SIDI_INI            gli indirizzi dei servizi SIDI
  https_proxy, all_proxy  il proxy verso SIDI (http://[utente:password@]host:porta,
                          con i caratteri speciali codificati, come %40 per @);
                          http_proxy per gli indirizzi http
  no_proxy                i nomi raggiunti senza proxy, separati da virgole

Esempi:
  $ YbAppDokSrv --listen unix:path=/run/user/1000/doksrv
  $ YbAppDokSrv --proxy-user mario --proxy-password-file - < password-proxy
)";

// Printed when -h, -help or --help appears anywhere on the line. Its usage lines match kUso in
// doksrv-call.cpp, whose leggiComando enforces the same pairing shown here: --input, --output and
// --messages only with esegui, --output-dir only with download. Exit 0 means only that the call
// returned, so a script reads the outcome printed on standard output to learn what SIDI answered;
// the message list of a failed esegui may still be written to --messages.
inline constexpr char kDoksrvCallAiuto[] = R"(Uso: doksrv-call --user NOME --password-file FILE esegui OPER --input IN.cbor [--output OUT.cbor] [--messages MSG.cbor]
  o: doksrv-call --user NOME --password-file FILE download OPER CODMECC ANNO --output-dir CARTELLA
Esegue una chiamata dell'oggetto DokWS di YbAppDokSrv da uno script: avvia un
proprio YbAppDokSrv (quello accanto a questo programma), scrive l'esito SIDI
sullo standard output e i pacchetti di dati richiesti nei file indicati.

Comandi:
  esegui OPER             esegue l'operazione OPER (un numero) con il pacchetto
                          di --input
  download OPER CODMECC ANNO
                          scarica gli archivi o l'anagrafe della scuola CODMECC
                          per l'anno ANNO in --output-dir (Output_N.cbor e
                          ListaMessaggi.cbor)

Opzioni:
  --user NOME             l'utente SIDI
  --password-file FILE    la password SIDI è la prima riga di FILE
  --input IN.cbor         esegui: il pacchetto di dati in ingresso
  --output OUT.cbor       esegui: dove scrivere il pacchetto di dati in uscita
  --messages MSG.cbor     esegui: dove scrivere la lista dei messaggi, anche
                          di una chiamata fallita
  --output-dir CARTELLA   download: la cartella dei pacchetti scaricati
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       la chiamata è tornata, qualunque sia l'esito SIDI
  1                       la chiamata è fallita (l'errore è sullo standard
                          error)
  64                      riga di comando non valida

Esempi:
  $ doksrv-call --user utente --password-file ~/.sidi esegui 1 --input sedi.cbor --output esito.cbor
)";

// Printed only when the help flag is the sole argument; with other arguments beside it the flag is
// taken as an ordinary argument, so for example a second word that is not to-cbor or to-json gives
// exit 64. The JSON shape named here is the one the converter reads and writes.
inline constexpr char kDokpacketAiuto[] = R"(Uso: dokpacket to-cbor IN.json OUT.cbor
  o: dokpacket to-json IN.cbor OUT.json
Converte un pacchetto di dati tra la sua forma CBOR, che passa tra i programmi,
e JSON, che si legge e si scrive a mano: {"columns": [{"name", "type",
"size"}], "rows": [[...]]}.

Comandi:
  to-cbor IN.json OUT.cbor
                          da JSON a CBOR
  to-json IN.cbor OUT.json
                          da CBOR a JSON

Opzioni:
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       file scritto
  1                       errore (il messaggio è sullo standard error)
  64                      riga di comando non valida

Esempi:
  $ dokpacket to-json Output_0.cbor sedi.json
)";
