/*
 * A dialog that lists the differences between two sends as a read-only table, with a text filter,
 * header sorting and three outputs: CSV, PDF or print. Rows go into m_modello and are seen through
 * m_filtro. RigheVisibili reads the proxy, so every output holds exactly what the table shows, in
 * its current order. Html builds one document from those rows for both the PDF and the printer,
 * and Salva is the single path by which CSV and PDF reach disk. MostraOfferto opens the window
 * from the map a result window carries, while the other constructor takes a TDokConfronto result
 * directly.
 */
#include "TfmDokConfronto.h"

#include "TDokUtil.h"
#include "TQxInteraction.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <exception>

QStringList TfmDokConfronto::TestoConteggi(const TDokConfronto::Risultato &Risultato)
{
    QStringList conti;
    for (const TDokConfronto::Conteggio &c : Risultato.Conteggi)
        conti << QStringLiteral("%1: %2 nuovi, %3 tolti, %4 modificati").arg(c.File).arg(c.Nuovi).arg(c.Tolti).arg(c.Modificati);
    return conti;
}

void TfmDokConfronto::MostraOfferto(TQxInteraction &Interazione, const QVariantMap &Confronto, QWidget *parent,
                                    const std::function<void(QDialog &)> &Mostra)
{
    // Errore wins over any rows: the operator gets the message and no window is built.
    if (Confronto.contains(QStringLiteral("Errore"))) {
        Interazione.ShowError(Confronto.value(QStringLiteral("Errore")).toString());
        return;
    }
    QList<QStringList> righe;
    // Each row arrives as a QVariant holding a string list, the form the comparison takes inside a
    // details map.
    for (const QVariant &r : Confronto.value(QStringLiteral("Righe")).toList())
        righe << r.toStringList();
    TfmDokConfronto finestra(Interazione, righe, Confronto.value(QStringLiteral("Conteggi")).toStringList(),
                             Confronto.value(QStringLiteral("Titolo")).toString(), parent);
    // The window lives on this stack frame, so Mostra must be done with it, normally by exec,
    // before it returns.
    Mostra(finestra);
}

// Turns the result into the same rows and count lines that the map form carries, so both
// constructors build an identical window.
TfmDokConfronto::TfmDokConfronto(TQxInteraction &Interazione, const TDokConfronto::Risultato &Risultato,
                                 const QString &Titolo, QWidget *parent)
    : TfmDokConfronto(Interazione, TDokConfronto::Righe(Risultato), TestoConteggi(Risultato), Titolo, parent)
{
}

TfmDokConfronto::TfmDokConfronto(TQxInteraction &Interazione, const QList<QStringList> &Righe,
                                 const QStringList &Conteggi, const QString &Titolo, QWidget *parent)
    : QDialog(parent)
    , m_interazione(Interazione)
    , m_titolo(Titolo)
{
    setObjectName(QStringLiteral("TfmDokConfronto"));
    setWindowTitle(QStringLiteral("Confronto tra invii"));
    resize(900, 500);

    m_modello = new QStandardItemModel(this);
    // Headings come from TDokConfronto::Intestazione and not from the rows, so each row's cells
    // fill the columns in that order.
    m_modello->setHorizontalHeaderLabels(TDokConfronto::Intestazione());
    for (const QStringList &r : Righe) {
        QList<QStandardItem *> celle;
        for (const QString &v : r) {
            auto *c = new QStandardItem(v);
            // Read-only cells, so editing in the table cannot change what gets saved or printed.
            c->setEditable(false);
            celle << c;
        }
        m_modello->appendRow(celle);
    }
    m_filtro = new QSortFilterProxyModel(this);
    m_filtro->setSourceModel(m_modello);
    // Column -1 matches the filter text against every column, so a pupil, a class or a field name
    // all work as a filter.
    m_filtro->setFilterKeyColumn(-1);
    m_filtro->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto *titolo = new QLabel(Titolo, this);
    edFiltro = new QLineEdit(this);
    edFiltro->setObjectName(QStringLiteral("edFiltro"));
    edFiltro->setPlaceholderText(QStringLiteral("Filtra (alunno, classe, campo...)"));
    tvConfronto = new QTableView(this);
    tvConfronto->setObjectName(QStringLiteral("tvConfronto"));
    tvConfronto->setModel(m_filtro);
    tvConfronto->setSortingEnabled(true);
    tvConfronto->sortByColumn(-1, Qt::AscendingOrder); // the comparison's own order until a heading is clicked
    tvConfronto->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvConfronto->horizontalHeader()->setStretchLastSection(true);
    tvConfronto->resizeColumnsToContents();
    buCsv = new QPushButton(QStringLiteral("Salva C&SV"), this);
    buCsv->setObjectName(QStringLiteral("buCsv"));
    buPdf = new QPushButton(QStringLiteral("Salva &PDF"), this);
    buPdf->setObjectName(QStringLiteral("buPdf"));
    buStampa = new QPushButton(QStringLiteral("S&tampa"), this);
    buStampa->setObjectName(QStringLiteral("buStampa"));
    buChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    buChiudi->setObjectName(QStringLiteral("buChiudi"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titolo);
    auto *filtro = new QHBoxLayout;
    auto *laFiltro = new QLabel(QStringLiteral("&Filtro:"), this);
    laFiltro->setBuddy(edFiltro);
    filtro->addWidget(laFiltro);
    filtro->addWidget(edFiltro, 1);
    layout->addLayout(filtro);
    layout->addWidget(tvConfronto, 1);
    auto *pulsanti = new QHBoxLayout;
    auto *riepilogo = new QLabel(Conteggi.join(QLatin1Char('\n')), this);
    riepilogo->setObjectName(QStringLiteral("laRiepilogo"));
    pulsanti->addWidget(riepilogo, 1);
    pulsanti->addWidget(buCsv);
    pulsanti->addWidget(buPdf);
    pulsanti->addWidget(buStampa);
    pulsanti->addWidget(buChiudi);
    layout->addLayout(pulsanti);

    // Stampa treats a false return, meaning the dialog was cancelled, as giving up.
    ScegliStampante = [this](QPrinter &Stampante) {
        QPrintDialog dialogo(&Stampante, this);
        dialogo.setWindowTitle(QStringLiteral("Stampa del confronto"));
        return dialogo.exec() == QDialog::Accepted;
    };

    // The filter is a fixed string, not a pattern: characters such as '.' or '(' typed in the
    // filter match themselves.
    connect(edFiltro, &QLineEdit::textChanged, m_filtro, &QSortFilterProxyModel::setFilterFixedString);
    connect(buCsv, &QPushButton::clicked, this, [this] { SalvaCsv(); });
    connect(buPdf, &QPushButton::clicked, this, [this] { SalvaPdf(); });
    connect(buStampa, &QPushButton::clicked, this, [this] { Stampa(); });
    connect(buChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

QList<QStringList> TfmDokConfronto::RigheVisibili() const
{
    QList<QStringList> righe;
    for (int r = 0; r < m_filtro->rowCount(); ++r) {
        QStringList riga;
        // Cells are read through proxy indexes; data() defaults to the display role, which is the
        // text shown in each cell.
        for (int c = 0; c < m_filtro->columnCount(); ++c)
            riga << m_filtro->index(r, c).data().toString();
        righe << riga;
    }
    return righe;
}

QString TfmDokConfronto::Salva(const QString &Estensione, const QByteArray &Dati)
{
    const QString cartella = m_interazione.BrowseFolder(
        QStringLiteral("Scegliere la cartella in cui salvare il confronto"), QString());
    // No folder chosen: nothing is written and no message is shown.
    if (cartella.isEmpty())
        return QString();
    // The file is named after the moment of saving, to the second, inside the chosen folder.
    const QString file = QDir(cartella).filePath(
        QStringLiteral("confronto_%1.%2").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")), Estensione));
    try {
        // Pupils' data: whole or not at all, the user's alone.
        TDokUtil::ScriviFile(file, Dati);
    } catch (const std::exception &e) {
        // A write failure reaches the operator as an error, and the empty return means no file was
        // written.
        m_interazione.ShowError(QString::fromUtf8(e.what()));
        return QString();
    }
    m_interazione.ShowInformation(QStringLiteral("Confronto salvato nel file ") + QDir::toNativeSeparators(file));
    return file;
}

QString TfmDokConfronto::SalvaCsv()
{
    return Salva(QStringLiteral("csv"), TDokConfronto::Csv(RigheVisibili()));
}

QString TfmDokConfronto::Html() const
{
    // The title and every cell are HTML-escaped, so names holding '<' or '&' print as written.
    QString html = QStringLiteral("<h3>") + m_titolo.toHtmlEscaped() + QStringLiteral("</h3><table border=\"1\" "
                                                                                          "cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (const QString &t : TDokConfronto::Intestazione())
        html += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (const QStringList &r : RigheVisibili()) {
        html += QStringLiteral("<tr>");
        for (const QString &v : r)
            html += QStringLiteral("<td>") + v.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

QByteArray TfmDokConfronto::Pdf() const
{
    // The PDF is rendered into memory; the writer is closed at the end of the inner block, before
    // the bytes are read.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(m_titolo);
        QTextDocument doc;
        doc.setHtml(Html());
        doc.print(&pdf);
    }
    return buffer.data();
}

QString TfmDokConfronto::SalvaPdf()
{
    // Made in memory, then written by the one writer like every other file.
    return Salva(QStringLiteral("pdf"), Pdf());
}

bool TfmDokConfronto::Stampa()
{
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setPageSize(QPageSize(QPageSize::A4));
    stampante.setPageOrientation(QPageLayout::Landscape);
    stampante.setDocName(m_titolo);
    // An unset chooser is treated like a cancelled dialog.
    if (!ScegliStampante || !ScegliStampante(stampante))
        return false;
    // Print-to-file is recognised by PDF format with a file name. That file gets Pdf(), made by
    // its own A4 landscape writer, whatever settings the printer dialog held.
    if (stampante.outputFormat() == QPrinter::PdfFormat && !stampante.outputFileName().isEmpty()) {
        // "Print to file" holds pupils' data too: the same PDF, written whole and
        // the user's alone, rather than QPrinter's own file.
        try {
            TDokUtil::ScriviFile(stampante.outputFileName(), Pdf());
        } catch (const std::exception &e) {
            m_interazione.ShowError(QString::fromUtf8(e.what()));
            return false;
        }
        return true;
    }
    QTextDocument doc;
    doc.setHtml(Html());
    // A real printer gets the same HTML the PDF is made from.
    doc.print(&stampante);
    return true;
}
