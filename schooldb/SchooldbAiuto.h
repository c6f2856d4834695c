#pragma once

// The text of "schooldb --help"; the manual page is made from it.
inline constexpr char kSchooldbAiuto[] = R"(Uso: schooldb create DATABASE [--user NOME] [--password-file FILE]
  o: schooldb demo DATABASE [--pupils N] [--seed S] [--user NOME] [--password-file FILE]
Crea il database della scuola: vuoto, con lo schema (create), oppure con un
istituto dimostrativo per le prove e la formazione (demo). DATABASE è un file
locale oppure server[/porta]:percorso di un server Firebird.

Comandi:
  create DATABASE         database vuoto con lo schema
  demo DATABASE           database con un istituto dimostrativo

Opzioni:
  --pupils N              demo: il numero di alunni dell'istituto (predefinito
                          600)
  --seed S                demo: il seme dei dati; lo stesso seme dà gli stessi
                          dati
  --user NOME             l'utente del database (predefinito SYSDBA)
  --password-file FILE    la password del server è la prima riga di FILE
                          (necessaria per server[/porta]:percorso)
  -h, --help              mostra questo aiuto ed esce
  -v, --version           mostra la versione ed esce

Stato di uscita:
  0                       database creato
  1                       errore (il messaggio è sullo standard error)
  64                      riga di comando non valida

Esempi:
  $ schooldb demo /srv/scuola/prova.fdb --pupils 200
)";
