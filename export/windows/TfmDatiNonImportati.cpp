/*
 * A modal dialog that shows the records an export run rejected. It serves either as the question
 * whether to go on without them or, after a check-only run, as a report with per-file counts and
 * warnings. The static Ask and AskVerifica build the window from a details map, fill it and run
 * it. m_log keeps the shown entries for the save button, and m_confronto keeps the comparison
 * handed to OffriConfronto until buConfronta is pressed.
 */
#include "TfmDatiNonImportati.h"

#include "QxMemoLog.h"
#include "TDokUtil.h"
#include "TQxInteraction.h"
#include "TfmDokConfronto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmDatiNonImportati::TfmDatiNonImportati(TQxInteraction &Interazione, QWidget *parent)
    : QDialog(parent), m_interazione(Interazione)
{
    setObjectName(QStringLiteral("TfmDatiNonImportati"));
    setWindowTitle(QStringLiteral("Dati non importati"));
    setModal(true);
    resize(900, 500);

    // Starts hidden; MostraMessaggio shows it only when there is text.
    laMessaggio = new QLabel(this);
    laMessaggio->setObjectName(QStringLiteral("laMessaggio"));
    laMessaggio->setWordWrap(true);
    QFont grassetto = laMessaggio->font();
    grassetto.setBold(true);
    laMessaggio->setFont(grassetto);
    laMessaggio->setVisible(false);
    meLog = QxMemoLog(this, QStringLiteral("meLog"));

    buSalvaLog = new QPushButton(QStringLiteral("&Salva LOG"), this);
    buSalvaLog->setObjectName(QStringLiteral("buSalvaLog"));
    buOk = new QPushButton(QStringLiteral("&Continua ugualmente"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    buAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    buAnnulla->setObjectName(QStringLiteral("buAnnulla"));
    buConfronta = new QPushButton(QStringLiteral("Confronta con l'&ultimo invio"), this);
    buConfronta->setObjectName(QStringLiteral("buConfronta"));
    buConfronta->setVisible(false);
    // Return never cancels the export.
    for (QPushButton *b : {buSalvaLog, buConfronta, buOk, buAnnulla})
        b->setAutoDefault(false);

    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(buSalvaLog);
    bottoni->addWidget(buConfronta);
    bottoni->addStretch(1);
    bottoni->addWidget(buOk);
    bottoni->addWidget(buAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laMessaggio);
    // Stretch factor 1: the log takes any extra height of the window.
    layout->addWidget(meLog, 1);
    layout->addLayout(bottoni);

    connect(buSalvaLog, &QPushButton::clicked, this, &TfmDatiNonImportati::buSalvaLogClick);
    connect(buConfronta, &QPushButton::clicked, this, &TfmDatiNonImportati::Confronta);
    connect(buOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmDatiNonImportati::MostraLog(const QStringList &ListaLog)
{
    // Stored raw for buSalvaLogClick; only the displayed copy is normalised.
    m_log.ListaLog = ListaLog;
    QString testo = ListaLog.join(QLatin1Char('\n'));
    // Line breaks inside entries become a plain \n, the same break the join uses.
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    meLog->setPlainText(testo);
}

void TfmDatiNonImportati::MostraVerifica(const QStringList &ListaLog, const QStringList &Riepilogo,
                                         const QStringList &Avvisi)
{
    setWindowTitle(QStringLiteral("Verifica"));
    // With the continue button hidden, Chiudi (reject) is the only way out, so AskVerifica ignores
    // the result of exec.
    buOk->setVisible(false);
    buAnnulla->setText(QStringLiteral("&Chiudi"));
    m_log.ListaLog = ListaLog;
    QStringList righe{QStringLiteral("Record per file (costruiti, accettati, scartati):")};
    for (const QString &r : Riepilogo) {
        const QStringList campi = r.split(QLatin1Char('\t'));
        // Four tab-separated fields, as "F\t10\t8\t2", give "  F: 10, 8, 2"; a row of any other
        // shape is shown indented as it came.
        righe << (campi.size() == 4 ? QStringLiteral("  %1: %2, %3, %4").arg(campi.at(0), campi.at(1), campi.at(2),
                                                                             campi.at(3))
                                    : QStringLiteral("  ") + r);
    }
    righe << QString();
    // An empty log or warning list is stated in words rather than left as a blank section.
    if (ListaLog.isEmpty())
        righe << QStringLiteral("Nessun record scartato.");
    else
        righe << ListaLog;
    righe << QString() << QStringLiteral("Avvisi");
    if (Avvisi.isEmpty())
        righe << QStringLiteral("Nessun avviso.");
    else
        righe << Avvisi;
    QString testo = righe.join(QLatin1Char('\n'));
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    meLog->setPlainText(testo);
}

QVariant TfmDatiNonImportati::AskVerifica(TQxInteraction &Interazione, QWidget *owner, const QVariantMap &details)
{
    TfmDatiNonImportati finestra(Interazione, owner);
    finestra.MostraVerifica(details.value(QStringLiteral("Righe")).toStringList(),
                            details.value(QStringLiteral("Riepilogo")).toStringList(),
                            details.value(QStringLiteral("Avvisi")).toStringList());
    // A Confronto holding only Errore still shows the button; pressing it then reports the error.
    if (details.contains(QStringLiteral("Confronto")))
        finestra.OffriConfronto(details.value(QStringLiteral("Confronto")).toMap());
    finestra.exec();
    return QVariant();
}

void TfmDatiNonImportati::OffriConfronto(const QVariantMap &Confronto)
{
    m_confronto = Confronto;
    buConfronta->setVisible(true);
}

void TfmDatiNonImportati::Confronta()
{
    // MostraConfronto is the hook that runs the comparison window; MostraOfferto reports an Errore
    // instead of opening it.
    TfmDokConfronto::MostraOfferto(m_interazione, m_confronto, this, MostraConfronto);
}

void TfmDatiNonImportati::MostraMessaggio(const QString &Messaggio)
{
    // The message comes with the dialog's CR LF pairs; a label wants plain lines.
    QString testo = Messaggio;
    // Pairs are replaced first, then lone CRs, so "a\r\nb" gives one break and not two.
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trimmed, so a message made only of line breaks keeps the label hidden.
    laMessaggio->setText(testo.trimmed());
    laMessaggio->setVisible(!testo.trimmed().isEmpty());
}

void TfmDatiNonImportati::buSalvaLogClick()
{
    // Writes m_log.ListaLog as it was stored, including any CR LF pairs inside its entries.
    TDokUtil::SalvaLogInCartella(m_interazione, TDokLogScarti::NomeFile(), m_log.ListaLog,
                                 QStringLiteral("TevoExport.log salvato in "));
}

QVariant TfmDatiNonImportati::Ask(TQxInteraction &Interazione, QWidget *owner, const QVariantMap &details)
{
    TfmDatiNonImportati finestra(Interazione, owner);
    finestra.MostraMessaggio(details.value(QStringLiteral("Messaggio")).toString());
    finestra.MostraLog(details.value(QStringLiteral("Righe")).toStringList());
    // Only buOk accepts; buAnnulla, Escape and the close box all reject and give false.
    return finestra.exec() == QDialog::Accepted;
}
