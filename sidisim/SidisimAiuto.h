#pragma once

// The text of "sidisim --help"; the manual page is made from it.
inline constexpr char kSidisimAiuto[] = R"(Uso: sidisim [OPZIONE]...
Simulatore di SIDI: serve i servizi web SOAP di SIDI su 127.0.0.1, sotto
/SSANWSTRS/<nome della porta>, in HTTP o HTTPS, per le prove, la
dimostrazione e la formazione.

Porte servite: EstraiCodicePrenotazioneWSTrsSoapHttpPort
(getCodicePrenotazione). Porte di gestione sull'archivio di ogni scuola (una
ricerca trova ciò che un inserimento ha memorizzato):
GestioneSedeSidiWSTrsSoapHttpPort, GestioneIndirizzoSidiWSTrsSoapHttpPort,
GestioneClasseSidiWSTrsSoapHttpPort (ricerca, inserimento, modifica,
cancellazione).

Alunni (GestioneAlunnoSidiWSTrsSoapHttpPort) e pluriclassi
(GestionePluriclasseWSTrsSoapHttpPort) lavorano su "pupils" e
"multiGradeClasses" della scuola nella fixture: una ricerca trova ciò che un
inserimento ha memorizzato, i nuovi record hanno nuovi codici numerici, un
codice sconosciuto cercato dà esito 0.

Gli scaricamenti leggono lo stesso archivio: ArchiviSidiWSTrsSoapHttpPort
(estraiAnagraficaArchivi: sedi, classi, pluriclassi, indirizzi di studio e
"schoolTimes", "timeFractions", "interruptionTypes", "ministerialAddresses"
della scuola) e AccessoSidiWSTrsSoapHttpPort, document/literal
(estraiSidiAnagrafeAlunni: le classi con i loro alunni;
estraiSidiArchiviScuola). Un codice scuola che inizia con "ERR" dà esito 0 con
errori e un messaggio (archivi) o due testi in "errors" (accesso); "ESITO"
seguito da una cifra dà solo quell'esito, "SENZAESITO" nessun esito (archivi).

Quando è pronto scrive il suo indirizzo di base (per esempio
http://127.0.0.1:40123) come prima riga dello standard output, poi serve finché
viene fermato.

Ogni richiesta vuole le credenziali HTTP Basic di un utente della fixture
(altrimenti 401). Il codice di prenotazione di una scuola è quello della
fixture, che può essere di proposito una risposta strana ("", 4 o 6
caratteri, un messaggio); una scuola che la fixture non nomina riceve un codice
fisso di 5 caratteri fatto dal suo codice.

La fixture (JSON, --fixture) è un oggetto con: "users", utente e password
({"demo": "demo"}); "bookingCodes", codice della scuola e codice di
prenotazione ({"RMIC81200X": "A1B2C", "RMEE81201Y": ""}); "injections", i
guasti ([{"kind": "soap-fault", "text": "Servizio sospeso", "operation":
"getCodicePrenotazione", "times": 1}]); "schools", per codice della scuola i
suoi "sites", "addresses", "classes", "multiGradeClasses", "pupils",
"schoolTimes", "timeFractions", "interruptionTypes" e "ministerialAddresses".
Senza fixture l'unico utente è "demo" con password "demo".

Guasti (nella fixture o con --inject): soap-fault (HTTP 500 con un SOAP
Fault), http-500 (HTTP 500 con una pagina HTML), slow (la risposta --delay ms
dopo), empty (HTTP 200, corpo vuoto), not-xml (HTTP 200, testo semplice), cut
(metà della risposta, poi la connessione chiusa), malformed (HTTP 200, una
busta troncata), business (una risposta normale con esito 0, il testo come
unico errore e unico messaggio; "errors" per lo scaricamento dell'anagrafe).

Configurazione scritta (--write-config): un file ini la cui sezione [SIDI] ha
come Produzione e Test l'indirizzo di base del simulatore e come CaFile il suo
certificato (HTTPS), e la cui sezione [Namespace] elenca lo spazio dei nomi
dell'interfaccia di ogni porta.

Opzioni:
  --port N                la porta TCP su cui ascoltare; 0 (il predefinito)
                          ne sceglie una libera
  --https                 serve HTTPS invece di HTTP
  --cert-dir CARTELLA     la cartella di sidisim.crt e sidisim.key; se mancano
                          vi si crea con openssl una coppia autofirmata per
                          localhost e 127.0.0.1; implica --https (predefinita
                          una cartella nella cartella temporanea)
  --fixture FILE          la fixture JSON: utenti, codici di prenotazione,
                          guasti, scuole
  --write-config FILE     scrive un file ini che punta a questo simulatore
  --inject TIPO           un guasto in ogni risposta: soap-fault, http-500,
                          slow, empty, not-xml, malformed, cut
  --fault-text TESTO      il testo del guasto di --inject soap-fault
  --delay MS              il ritardo di --inject slow, in millisecondi
                          (predefinito 5000)
  --multiref              risponde con riferimenti multipli href/id invece dei
                          valori in linea
  --log FILE              aggiunge a FILE ogni richiesta ricevuta (righe di
                          intestazione e corpo)
  -h, --help              mostra questo aiuto ed esce
  -v, --version           mostra la versione ed esce

Stato di uscita:
  0                       fermato normalmente
  1                       errore (il messaggio è sullo standard error)
  2                       valore non valido per --inject o --port
  64                      riga di comando non valida (un'opzione sconosciuta)

Esempi:
  $ sidisim --https --write-config /tmp/sidi.ini
)";
