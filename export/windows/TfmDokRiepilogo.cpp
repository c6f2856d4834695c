/*
 * Builds a summary dialog with two pages in a tab widget whose tab bar is hidden, so the page
 * shown is the one the last MostraFrequenze or MostraEsiti call selected. The attendance page is a
 * grid of labels that the constructor reaches through four static arrays of member pointers, so
 * the fill loop needs only the year to find its four labels. The outcome page holds a fixed
 * three-row totals grid above a details grid. MostraEsiti writes the details with their captions
 * in row 0, and AdattaEsiti then moves that row into the header and sizes the window to the rows.
 * OffriConfronto only rewires and shows the hidden compare button.
 */
#include "TfmDokRiepilogo.h"

#include "TDokFrequenze.h"
#include "TfmDokConfronto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using T = TfmDokRiepilogo;
// Each array holds the six labels of one column, with year n at index n - 1, so the attendance
// loops write the 24 named label fields with a single index.
const T::Colonna T::kFrequentanti{&T::laF1, &T::laF2, &T::laF3, &T::laF4, &T::laF5, &T::laF6};
const T::Colonna T::kRitirati{&T::laR1, &T::laR2, &T::laR3, &T::laR4, &T::laR5, &T::laR6};
const T::Colonna T::kTrasferiti{&T::laT1, &T::laT2, &T::laT3, &T::laT4, &T::laT5, &T::laT6};
const T::Colonna T::kEsportati{&T::laExp1, &T::laExp2, &T::laExp3, &T::laExp4, &T::laExp5, &T::laExp6};

TfmDokRiepilogo::TfmDokRiepilogo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmDokRiepilogo"));
    setWindowTitle(QStringLiteral("Riepilogo"));
    setModal(true);
    resize(420, 330);

    pcRiepilogo = new QTabWidget(this);
    pcRiepilogo->setObjectName(QStringLiteral("pcRiepilogo"));
    // With the tab bar hidden, the operator cannot switch pages; only setCurrentWidget in the
    // Mostra* methods decides which page is in sight.
    pcRiepilogo->tabBar()->hide();
    CreaPaginaFrequenze();
    CreaPaginaScrutini();

    buOk = new QPushButton(QStringLiteral("OK"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    buOk->setDefault(true);
    connect(buOk, &QPushButton::clicked, this, &QDialog::accept);
    buConfronta = new QPushButton(QStringLiteral("Confronta con l'&ultimo invio"), this);
    buConfronta->setObjectName(QStringLiteral("buConfronta"));
    // Keeps the compare button from becoming the default when it has focus, so Enter still presses
    // OK.
    buConfronta->setAutoDefault(false);
    // Stays hidden unless OffriConfronto is called.
    buConfronta->setVisible(false);

    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(buConfronta);
    bottoni->addWidget(buOk);
    bottoni->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcRiepilogo, 1);
    layout->addLayout(bottoni);
}

void TfmDokRiepilogo::CreaPaginaFrequenze()
{
    tsRiepFreq = new QWidget;
    tsRiepFreq->setObjectName(QStringLiteral("tsRiepFreq"));
    auto *griglia = new QGridLayout(tsRiepFreq);
    const QStringList intestazioni{QStringLiteral("Anno di corso"), QStringLiteral("Frequentanti"),
                                   QStringLiteral("Ritirati"), QStringLiteral("Trasferiti"),
                                   QStringLiteral("Esportati")};
    for (int c = 0; c < intestazioni.size(); ++c) {
        auto *intestazione = new QLabel(intestazioni.at(c), tsRiepFreq);
        QFont grassetto = intestazione->font();
        grassetto.setBold(true);
        intestazione->setFont(grassetto);
        griglia->addWidget(intestazione, 0, c, Qt::AlignCenter);
    }
    // Creates one count label, starting at "0", in grid row n and column c, and names it from the
    // prefix and year, for example "laF3" for year 3. It then stores the label through colonna[n -
    // 1], so the member-pointer arrays point at it. Row 0 holds the captions, which is why year n
    // sits in row n.
    const auto crea = [this, griglia](const Colonna &colonna, const char *prefisso, int n, int c) {
        auto *l = new QLabel(QStringLiteral("0"), tsRiepFreq);
        l->setObjectName(QLatin1String(prefisso) + QString::number(n));
        l->setAlignment(Qt::AlignCenter);
        griglia->addWidget(l, n, c);
        this->*colonna[size_t(n - 1)] = l;
    };
    for (int n = 1; n <= 6; ++n) {
        griglia->addWidget(new QLabel(QString::number(n), tsRiepFreq), n, 0, Qt::AlignCenter);
        crea(kFrequentanti, "laF", n, 1);
        crea(kRitirati, "laR", n, 2);
        crea(kTrasferiti, "laT", n, 3);
        crea(kEsportati, "laExp", n, 4);
    }
    // An empty row 7 takes all the spare height, so rows 0 to 6 stay packed at the top of the
    // page.
    griglia->setRowStretch(7, 1);
    pcRiepilogo->addTab(tsRiepFreq, QStringLiteral("Frequenze"));
}

void TfmDokRiepilogo::CreaPaginaScrutini()
{
    tsRiepScrutini = new QWidget;
    tsRiepScrutini->setObjectName(QStringLiteral("tsRiepScrutini"));
    // The captions and rows are written when the page is filled; the grids draw
    // their own header row, so the built-in headers stay hidden.
    sgTotali = new QTableWidget(3, 2, tsRiepScrutini);
    sgTotali->setObjectName(QStringLiteral("sgTotali"));
    sgTotali->setColumnWidth(0, 200);
    sgTotali->setColumnWidth(1, 50);
    sgDettEsiti = new QTableWidget(0, 3, tsRiepScrutini);
    sgDettEsiti->setObjectName(QStringLiteral("sgDettEsiti"));
    sgDettEsiti->setColumnWidth(0, 80);
    sgDettEsiti->setColumnWidth(1, 200);
    sgDettEsiti->setColumnWidth(2, 50);
    for (QTableWidget *g : {sgTotali, sgDettEsiti}) {
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The three totals take just their rows; the details get the rest.
    sgTotali->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgTotali->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the two column widths (200 + 50) plus the frames, and the height is three
    // default rows, so the grid never scrolls or leaves blank space.
    sgTotali->setFixedSize(250 + 2 * sgTotali->frameWidth(), 3 * sgTotali->verticalHeader()->defaultSectionSize()
                                                                 + 2 * sgTotali->frameWidth());
    auto *layout = new QVBoxLayout(tsRiepScrutini);
    layout->addWidget(sgTotali);
    layout->addWidget(sgDettEsiti, 1);
    pcRiepilogo->addTab(tsRiepScrutini, QStringLiteral("Esiti"));
}

void TfmDokRiepilogo::MostraFrequenze(const TDokFrequenze &Frequenze)
{
    pcRiepilogo->setCurrentWidget(tsRiepFreq);
    for (int n = 1; n <= 6; ++n) {
        // The loop runs over years 1 to 6, the same range as the label arrays.
        const TDokFrequenze::Anno &a = Frequenze.DiAnno(n);
        const size_t i = size_t(n - 1);
        (this->*kFrequentanti[i])->setText(QString::number(a.Frequentanti));
        (this->*kRitirati[i])->setText(QString::number(a.Ritirati));
        (this->*kTrasferiti[i])->setText(QString::number(a.Trasferiti));
        QLabel *esportati = this->*kEsportati[i];
        esportati->setText(QString::number(a.Esportati));
        QPalette palette = esportati->palette();
        // Only the exported count is coloured, green or red according to Frequenze.Coerente for
        // that year.
        palette.setColor(QPalette::WindowText, Frequenze.Coerente(n) ? ColoreCoerente() : ColoreIncoerente());
        esportati->setPalette(palette);
    }
}

void TfmDokRiepilogo::MostraFrequenze(const QSqlDatabase &Db, const QString &AnnoScolastico, const QString &CodMecc,
                                      dataset::Table &cdsCurriculum)
{
    // Conta runs before any label is touched, so if it throws, the page keeps its previous
    // numbers.
    MostraFrequenze(TDokFrequenze::Conta(Db, AnnoScolastico, CodMecc, cdsCurriculum));
}

void TfmDokRiepilogo::MostraEsiti(const QVariantMap &Dettagli)
{
    pcRiepilogo->setCurrentWidget(tsRiepScrutini);
    const auto cella = [](QTableWidget *g, int r, int c, const QString &testo) {
        g->setItem(r, c, new QTableWidgetItem(testo));
    };
    const QStringList voci{QStringLiteral("Alunni esportati"), QStringLiteral("Alunni non esportati"),
                           QStringLiteral("Alunni non frequentanti")};
    const QVariantList totali = Dettagli.value(QStringLiteral("Totali")).toList();
    for (int r = 0; r < voci.size(); ++r) {
        cella(sgTotali, r, 0, voci.at(r));
        // A missing total leaves its cell empty; for example, a Totali list with two entries
        // leaves "Alunni non frequentanti" blank.
        cella(sgTotali, r, 1, r < totali.size() ? QString::number(totali.at(r).toInt()) : QString());
    }
    // The header row is the grid's own first row, fixed once a detail row follows.
    const QVariantList esiti = Dettagli.value(QStringLiteral("Esiti")).toList();
    // One caption row plus one row per outcome; with no outcomes the grid holds only the caption
    // row.
    sgDettEsiti->setRowCount(1 + int(esiti.size()));
    cella(sgDettEsiti, 0, 0, QStringLiteral("Anno di corso"));
    cella(sgDettEsiti, 0, 1, QStringLiteral("Esito"));
    cella(sgDettEsiti, 0, 2, QStringLiteral("Totale"));
    for (int c = 0; c < 3; ++c) {
        QFont grassetto = sgDettEsiti->item(0, c)->font();
        // The captions are bold only when at least one detail row follows.
        grassetto.setBold(!esiti.isEmpty());
        sgDettEsiti->item(0, c)->setFont(grassetto);
    }
    for (int i = 0; i < esiti.size(); ++i) {
        const QVariantMap e = esiti.at(i).toMap();
        cella(sgDettEsiti, i + 1, 0, QString::number(e.value(QStringLiteral("AnnoCorso")).toInt()));
        cella(sgDettEsiti, i + 1, 1, e.value(QStringLiteral("Esito")).toString());
        cella(sgDettEsiti, i + 1, 2, QString::number(e.value(QStringLiteral("Totale")).toInt()));
    }
    AdattaEsiti();
}

void TfmDokRiepilogo::AdattaEsiti()
{
    // The captions row stays where it is while the rows scroll: the grid's
    // header shows it, and the row itself is not drawn twice.
    QStringList titoli;
    // The header labels are read back from row 0; a missing item gives an empty caption rather
    // than a null dereference.
    for (int c = 0; c < sgDettEsiti->columnCount(); ++c)
        titoli << (sgDettEsiti->item(0, c) ? sgDettEsiti->item(0, c)->text() : QString());
    sgDettEsiti->setHorizontalHeaderLabels(titoli);
    QFont grassetto = sgDettEsiti->horizontalHeader()->font();
    grassetto.setBold(true);
    sgDettEsiti->horizontalHeader()->setFont(grassetto);
    sgDettEsiti->horizontalHeader()->show();
    // Row 0 is hidden, not removed, so the details still start at row 1 as MostraEsiti wrote them.
    sgDettEsiti->setRowHidden(0, true);

    // Columns as wide as their content (never narrower than usual), the
    // window as tall as its rows, up to what the screen has room for.
    const int minime[] = {80, 200, 50};
    sgDettEsiti->resizeColumnsToContents();
    int larghezza = 0;
    for (int c = 0; c < sgDettEsiti->columnCount(); ++c) {
        // A column is never narrower than its usual width; for example, if column 0's content
        // needs 60 pixels it gets 80.
        sgDettEsiti->setColumnWidth(c, qMax(sgDettEsiti->columnWidth(c), c < 3 ? minime[c] : 0));
        larghezza += sgDettEsiti->columnWidth(c);
    }
    sgDettEsiti->horizontalHeader()->setStretchLastSection(true);
    // Starts from row 1 because row 0 is hidden and its text is drawn by the header counted here.
    int altezza = sgDettEsiti->horizontalHeader()->sizeHint().height() + 2 * sgDettEsiti->frameWidth();
    for (int r = 1; r < sgDettEsiti->rowCount(); ++r)
        altezza += sgDettEsiti->rowHeight(r);
    // Leaves room for a vertical scroll bar, so that when one appears it does not cover the last
    // column.
    const int bordo = 2 * sgDettEsiti->frameWidth() + sgDettEsiti->verticalScrollBar()->sizeHint().width();
    // The details are at least as wide as the totals grid above them.
    sgDettEsiti->setMinimumWidth(qMax(larghezza + bordo, sgTotali->width()));
    // 800 is used only when the window has no screen to measure.
    int spazio = 800;
    if (const QScreen *schermo = screen())
        spazio = schermo->availableGeometry().height() - 60; // the title bar
    // What the rest of the window takes: the totals, the OK button, margins.
    const int resto = qMax(0, layout()->sizeHint().height() - sgDettEsiti->sizeHint().height());
    // Clamps the grid to the screen; for example, rows needing 900 with 1000 available and 200
    // taken elsewhere give a minimum of 800, and the remaining rows scroll.
    sgDettEsiti->setMinimumHeight(qMax(0, qMin(altezza, spazio - resto)));
    adjustSize();
}

void TfmDokRiepilogo::OffriConfronto(TQxInteraction &Interazione, const QVariantMap &Confronto)
{
    // Drops the connection made by an earlier call, so one click opens only one comparison.
    buConfronta->disconnect(this);
    connect(buConfronta, &QPushButton::clicked, this,
            [this, &Interazione, Confronto] { TfmDokConfronto::MostraOfferto(Interazione, Confronto, this, MostraConfronto); });
    buConfronta->setVisible(true);
}
