#pragma once

#include "TDokLogScarti.h"

#include <QDialog>
#include <QVariant>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TQxInteraction;

// The validation log window: the rejected records of the run. The operator may
// save the log, continue without the rejected records (accepted) or cancel the
// export (rejected, also by the close box).
class TfmDatiNonImportati : public QDialog
{
    Q_OBJECT
public:
    // Interazione asks for the folder and shows the messages of "&Salva LOG".
    explicit TfmDatiNonImportati(TQxInteraction &Interazione, QWidget *parent = nullptr);

    // Shows ListaLog; entries may hold CR LF pairs.
    void MostraLog(const QStringList &ListaLog);
    const QStringList &ListaLog() const { return m_log.ListaLog; }
    // Why the window opened, above the log; hidden when empty.
    void MostraMessaggio(const QString &Messaggio);

    // The window's answer to TDokDomande::kDatiNonImportati: true to continue.
    static QVariant Ask(TQxInteraction &Interazione, QWidget *owner, const QVariantMap &details);

    // The end of a check-only run (TDokDomande::kVerifica): the records of each
    // file, the log and the warnings ("Avvisi"); only "&Salva LOG", which saves
    // the log alone, and "&Chiudi".
    void MostraVerifica(const QStringList &ListaLog, const QStringList &Riepilogo, const QStringList &Avvisi);
    static QVariant AskVerifica(TQxInteraction &Interazione, QWidget *owner, const QVariantMap &details);
    // A check whose site, kind and year were sent before: buConfronta shows
    // the comparison with the last send. Confronto holds Titolo, Righe (rows of
    // the comparison table) and Conteggi, or Errore when it could not be made.
    void OffriConfronto(const QVariantMap &Confronto);
    void Confronta();
    // Shows the comparison window; tests replace it to look at the window.
    std::function<void(QDialog &)> MostraConfronto = [](QDialog &d) { d.exec(); };

    QLabel *laMessaggio;
    QPlainTextEdit *meLog;
    QPushButton *buSalvaLog;
    QPushButton *buOk;
    QPushButton *buAnnulla;
    QPushButton *buConfronta; // "Confronta con l'&ultimo invio", after a check only

private slots:
    void buSalvaLogClick();

private:
    TQxInteraction &m_interazione;
    TDokLogScarti m_log;
    QVariantMap m_confronto;
};
