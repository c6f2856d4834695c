#pragma once

// The text of "objreg --help"; the manual page is made from it.
inline constexpr char kObjregAiuto[] = R"(Uso: objreg register LIBRERIA [--registry FILE]
  o: objreg unregister LIBRERIA [--registry FILE]
Scrive nel registro delle classi la classe servita da una libreria di oggetti
(per esempio DokEstraiAlu.so) o la toglie, come fa l'installazione di una
libreria. L'identificatore della classe viene dalla libreria stessa.

Il registro dell'utente ha la precedenza: una classe che non vi compare si
cerca nel registro di sistema (/etc/xdg/SidiLink/classes.ini, installato con
il pacchetto) e poi tra le librerie accanto ai programmi
(/usr/lib/sidilink/plugins); registrarla serve solo a usarne un'altra.

La libreria si registra con il suo percorso assoluto, link risolti. Una
libreria o un registro che altri utenti potrebbero aver scritto (il file o
una cartella sopra di esso non è dell'utente o di root, o altri possono
scriverlo) non si usa: la registrazione è rifiutata, e la libreria non
viene caricata nemmeno se sostituita dopo la registrazione.

Comandi:
  register LIBRERIA       registra la classe della libreria
  unregister LIBRERIA     toglie la classe della libreria (anche se il file
                          non c'è più)

Opzioni:
  --registry FILE         il registro da scrivere (altrimenti
                          SIDILINK_CLASSES, poi
                          ~/.config/SidiLink/classes.ini)
  -h, --help              mostra questo aiuto ed esce

Stato di uscita:
  0                       fatto
  1                       errore (il messaggio è sullo standard error)
  64                      riga di comando non valida

Variabili d'ambiente:
  SIDILINK_CLASSES        il registro delle classi dell'utente

Esempi:
  $ objreg register /usr/lib/sidilink/plugins/DokEstraiAlu.so
)";
