/*
 * Runs the wizard that downloads a site's certified pupils and writes them into the local
 * registry. The start page picks year and site, and leaving it downloads, stages and associates
 * through TdmZupDati. On the DEFAULT path (pages 0 and 1) the OK button runs the bulk update. With
 * chkTuttiStati set, the ALL path walks the six review pages: leaving each page runs
 * TdmZupDati::LasciaPagina for it and then shows the next page's grid through the single model
 * dsGrigliaMain. Every data step runs inside Esegui, which turns a stop or an exception into a
 * message and keeps the current page.
 */
#include "TfmZupWizAggiornaDati.h"

#include <TQxArresto.h>
#include <TQxAttShell.h>
#include <TQxInteraction.h>
#include <TQxParam.h>
#include <TQxSQLConnection.h>
#include <TZupElenchi.h>
#include <TZupVersione.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace {

// The hourglass for the length of a step.
struct Clessidra
{
    // Sets the wait cursor for as long as the object lives; the destructor restores it even when
    // the step throws.
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
};

// Makes a label with an object name; an empty style leaves the inherited look.
QLabel *etichetta(const QString &testo, QWidget *parent, const char *nome, const QString &stile = QString())
{
    auto *l = new QLabel(testo, parent);
    l->setObjectName(QString::fromLatin1(nome));
    if (!stile.isEmpty())
        l->setStyleSheet(stile);
    return l;
}

// The selected row drawn on a light background with each cell's own colour,
// so that the red and green of the values stay readable on it.
class DelegatoSelezione : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The cell's ForegroundRole colour becomes the selected text colour, with the normal text
    // brush for plain cells, and the highlight becomes a fixed light blue.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colore = index.data(Qt::ForegroundRole);
        option->palette.setBrush(QPalette::HighlightedText,
                                 colore.isValid() ? QBrush(colore.value<QColor>()) : option->palette.brush(QPalette::Text));
        option->palette.setBrush(QPalette::Highlight, QColor(0xdd, 0xe8, 0xff));
    }
};

} // namespace

// Pages are added in TZupPagina order, because the page indexes in the paths, in PageChanging and
// in MostraGriglia are those enum values.
TfmZupWizAggiornaDati::TfmZupWizAggiornaDati(TQxSQLConnection &xqoMain, TQxInteraction &interaction, QWidget *parent)
    : TfmQxWizard(parent), m_conn(xqoMain), m_io(interaction)
{
    setObjectName(QStringLiteral("TfmZupWizAggiornaDati"));
    setWindowTitle(QStringLiteral("Aggiorna anagrafe con dati SOGEI"));
    resize(855, 526);
    dsGrigliaMain = new TZupGriglia(this);
    dsGrigliaMain->setObjectName(QStringLiteral("dsGrigliaMain"));

    // The buttons at the top right of every page, and the selection tool bar.
    auto *alto = new QHBoxLayout;
    paSelezione = new QWidget(this);
    paSelezione->setObjectName(QStringLiteral("paSelezione"));
    auto *sel = new QHBoxLayout(paSelezione);
    sel->setContentsMargins(0, 0, 0, 0);
    buSelezionaTutti = new QPushButton(QStringLiteral("Seleziona &Tutti"), paSelezione);
    buSelezionaTutti->setObjectName(QStringLiteral("buSelezionaTutti"));
    buSelezionaNessuno = new QPushButton(QStringLiteral("Seleziona Nessun&o"), paSelezione);
    buSelezionaNessuno->setObjectName(QStringLiteral("buSelezionaNessuno"));
    buInvertiSelezione = new QPushButton(QStringLiteral("In&verti selezione"), paSelezione);
    buInvertiSelezione->setObjectName(QStringLiteral("buInvertiSelezione"));
    sel->addWidget(buSelezionaTutti);
    sel->addWidget(buSelezionaNessuno);
    sel->addWidget(buInvertiSelezione);
    buLegenda = new QPushButton(QStringLiteral("&Legenda stati SOGEI"), this);
    buLegenda->setObjectName(QStringLiteral("buLegenda"));
    buNote = new QPushButton(QStringLiteral("&Note sull'aggiornamento"), this);
    buNote->setObjectName(QStringLiteral("buNote"));
    alto->addWidget(paSelezione);
    alto->addStretch(1);
    alto->addWidget(buLegenda);
    alto->addWidget(buNote);
    // The cast relies on the base wizard's layout being a QVBoxLayout; the top row goes above all
    // of its content.
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, alto);

    // Page 0: year and site.
    auto *start = new QWidget;
    start->setObjectName(QStringLiteral("tsStart"));
    auto *ls = new QVBoxLayout(start);
    laTitolo = etichetta(QStringLiteral("Aggiornamento degli alunni con i dati SIDI certificati SOGEI"), start, "laTitolo",
                         QStringLiteral("color: blue; font-weight: bold; font-size: 14pt;"));
    laSeleziona = etichetta(QStringLiteral("Selezionare l'anno scolastico e la sede di cui eseguire l'estrazione dati "
                                           "da SIDI : "),
                            start, "laSeleziona", QStringLiteral("color: red; font-weight: bold;"));
    cbAnni = new QComboBox(start);
    cbAnni->setObjectName(QStringLiteral("cbAnni"));
    lbSedi = new QListWidget(start);
    lbSedi->setObjectName(QStringLiteral("lbSedi"));
    lbSedi->setSelectionMode(QAbstractItemView::SingleSelection);
    laNoteStart = etichetta(QStringLiteral("Premere \"Avanti\" per continuare: verrà eseguito il download dei dati SOGEI "
                                           "da SIDI ed il loro inserimento \r\nnell'archivio locale"),
                            start, "laNoteStart");
    chkTuttiStati = new QCheckBox(QStringLiteral("&Dopo l'aggiornamento, esaminare gli alunni per stato SOGEI e "
                                                 "correggere nomi, codici fiscali e dati anagrafici"),
                                  start);
    chkTuttiStati->setObjectName(QStringLiteral("chkTuttiStati"));
    // The debug check box and its file label are shown only on a machine that has the developer
    // folder (see below).
    chkCdsDebug = new QCheckBox(QStringLiteral("&CDS DEBUG"), start);
    chkCdsDebug->setObjectName(QStringLiteral("chkCdsDebug"));
    laFileDebug = etichetta(QString(), start, "laFileDebug");
    laVersione = etichetta(QString(), start, "laVersione", QStringLiteral("color: red; font-weight: bold;"));
    ls->addWidget(laTitolo);
    ls->addWidget(laSeleziona);
    auto *anno = new QHBoxLayout;
    QLabel *laAnni = etichetta(QStringLiteral("Anno &scolastico:"), start, "laAnni");
    laAnni->setBuddy(cbAnni);
    anno->addWidget(laAnni);
    anno->addWidget(cbAnni, 1);
    ls->addLayout(anno);
    QLabel *laSedi = etichetta(QStringLiteral("&Elenco sedi:"), start, "laSedi");
    laSedi->setBuddy(lbSedi);
    ls->addWidget(laSedi);
    ls->addWidget(lbSedi, 1);
    ls->addWidget(laNoteStart);
    ls->addWidget(chkTuttiStati);
    auto *debug = new QHBoxLayout;
    debug->addWidget(chkCdsDebug);
    debug->addWidget(laFileDebug, 1);
    ls->addLayout(debug);
    ls->addWidget(laVersione);
    AddPage(start);

    // Page 1: the bulk update.
    auto *ok = new QWidget;
    ok->setObjectName(QStringLiteral("tsOK"));
    auto *lo = new QVBoxLayout(ok);
    // The note names the button that starts the update, and the chkTuttiStati handler rewrites it
    // when the path changes.
    laNoteOK = etichetta(NotaAggiorna(QStringLiteral("Aggiorna")), ok, "laNoteOK", QStringLiteral("font-weight: bold;"));
    lo->addWidget(laNoteOK);
    laConteggiOK = etichetta(QString(), ok, "laConteggiOK");
    lo->addWidget(laConteggiOK);
    lo->addStretch(1);
    AddPage(ok);

    AddPage(PaginaRevisione(ts03,
                            QStringLiteral("Alunni archivio locale con stato SOGEI 03 aventi Cognome e/o Nome diversi "
                                           "dai dati SOGEI"),
                            QStringLiteral("ALUNNI CON COGNOME E/O NOME ERRATI: Premere \"Avanti\" per continuare: "
                                           "verranno sostituiti in archivio i cognomi e/o nomi \r\nper i soli alunni "
                                           "selezionati"),
                            true));
    AddPage(PaginaRevisione(ts16_22, QStringLiteral("Alunni con stato SOGEI 16 - 22"),
                            QStringLiteral("ALUNNI CON CODICE FISCALE ERRATO: Premere \"Avanti\" per continuare: verrà "
                                           "sostituito in archivio il codice fiscale(rosso) con il codice \r\nfiscale "
                                           "certificato SOGEI(verde) per i soli alunni selezionati"),
                            true));
    AddPage(PaginaRevisione(ts23, QStringLiteral("Alunni con stato SOGEI 23"),
                            QStringLiteral("ALUNNI CON CODICE FISCALE ERRATO: Selezionando \"Avanti\" verranno "
                                           "sostituiti il codice fiscale e i dati anagrafici errati(rossi) con \r\ni "
                                           "dati certificati SOGEI(verdi) per i soli alunni selezionati"),
                            true));
    AddPage(PaginaRevisione(ts99, QStringLiteral("Alunni con stato SOGEI 99"),
                            QStringLiteral("ALUNNI NON VALIDATI SOGEI: Elenco alunni non risultanti nell'archivio dell' "
                                           "Agenzia delle Entrate, controllare la correttezza\r\ndei dati inseriti in "
                                           "archivio: controllare ed eventualmente modificare il codice fiscale e i "
                                           "dati anagrafici. Premeno \"Avanti\" non verrà\r\neseguita nessuna "
                                           "operazione nell'archivio alunni locale"),
                            false));
    AddPage(PaginaRevisione(tsOtherState_Validate, QStringLiteral("Alunni con stato SOGEI 00 - 03 - 97"),
                            QStringLiteral("ALUNNI VALIDATI SOGEI: Elenco alunni con codice fiscale fornito esatto e "
                                           "validato. Nessuna operazione da eseguire. \r\nPremere \"Avanti\" per "
                                           "ottenere l'elenco degli alunni in attesa di validazione SOGEI."),
                            false));
    // It is nulled first because PaginaRevisione creates it only for the last page; PageChanged
    // fills it when that page shows.
    laConteggiFine = nullptr; // made with its page below
    AddPage(PaginaRevisione(tsOtherState_NotValidate,
                            QStringLiteral("Alunni in attesa di validazione SOGEI: stati 50 - 51 -52 - 98 e altri stati "
                                           "non riconosciuti"),
                            QStringLiteral("ALUNNI IN ATTESA DI VALIDAZIONE SOGEI: Elenco alunni trasmessi o in attesa "
                                           "di trasmissione da SIDI a SOGEI per i quali non sono \r\nancora stati "
                                           "ricevuti i dati validati. Nessuna operazione da eseguire."),
                            false));

    // The OK button asks for the bulk update on the path "DEFAULT".
    disconnect(buOk, nullptr, this, nullptr);
    // The disconnect above drops every slot of this window that was connected to buOk, so on a
    // click only buOkClick runs.
    connect(buOk, &QPushButton::clicked, this, &TfmZupWizAggiornaDati::buOkClick);
    connect(buLegenda, &QPushButton::clicked, this, [this] { m_io.ShowSogeiLegend(); });
    // Opens the notes PDF from the Doc/Tevo folder under the suite's main folder through
    // TQxAttShell.
    connect(buNote, &QPushButton::clicked, this, [this] {
        TQxAttShell shell;
        shell.FileName = QStringLiteral("zup_notizie.pdf");
        shell.Directory = TQxParam::GetMainDir() + QStringLiteral("Doc/Tevo/");
        shell.Execute(m_io);
    });
    // The three selection buttons act on whatever page dsGrigliaMain currently shows; Seleziona
    // does nothing outside pages 03, 16-22 and 23.
    connect(buSelezionaTutti, &QPushButton::clicked, this, [this] { dsGrigliaMain->Seleziona(TZupGriglia::Selezione::Tutti); });
    connect(buSelezionaNessuno, &QPushButton::clicked, this, [this] { dsGrigliaMain->Seleziona(TZupGriglia::Selezione::Nessuno); });
    connect(buInvertiSelezione, &QPushButton::clicked, this, [this] { dsGrigliaMain->Seleziona(TZupGriglia::Selezione::Inverti); });
    // Switching the path also renames OK. On ALL the updates run while leaving pages and OK only
    // closes, so it reads OK; on DEFAULT OK runs the update, so it reads Aggiorna.
    connect(chkTuttiStati, &QCheckBox::toggled, this, [this](bool tutti) {
        ActivatePath(tutti ? QStringLiteral("ALL") : QStringLiteral("DEFAULT"));
        buOk->setText(tutti ? QStringLiteral("OK") : QStringLiteral("A&ggiorna"));
        // The page names the button that goes on from it.
        laNoteOK->setText(NotaAggiorna(tutti ? QStringLiteral("Avanti") : QStringLiteral("Aggiorna")));
    });

    // Without an open connection m_dati stays null, and FormShow then closes the window as soon as
    // it first shows.
    if (m_conn.Open(m_io))
        m_dati = std::make_unique<TdmZupDati>(m_conn.Connection(), m_io);
    paSelezione->setVisible(false);
    // ScaricaSede also checks that the debug box is visible, so on a machine without the developer
    // folder the saved packet is never used.
    const bool sviluppo = QDir(DeveloperFolder).exists();
    chkCdsDebug->setVisible(sviluppo);
    laFileDebug->setVisible(sviluppo);
    laFileDebug->setText(QStringLiteral("FILE : ") + QDir::toNativeSeparators(DeveloperFile));
    // The page numbers are TZupPagina values: DEFAULT ends at page 1, and ALL goes through every
    // review page. DEFAULT stays active until chkTuttiStati changes it.
    AddPath(QStringLiteral("DEFAULT"), QStringLiteral("0;1"));
    AddPath(QStringLiteral("ALL"), QStringLiteral("0;1;2;3;4;5;6;7"));
    ActivatePath(QStringLiteral("DEFAULT"));
    buOk->setText(QStringLiteral("A&ggiorna"));
}

TfmZupWizAggiornaDati::~TfmZupWizAggiornaDati() = default;

// The text of page 1, naming the button that runs the update.
QString TfmZupWizAggiornaDati::NotaAggiorna(const QString &Pulsante)
{
    return QStringLiteral("Premere \"%1\" per continuare: verrà eseguito l'aggiornamento nell'archivio alunni "
                          "locale dei seguenti dati SIDI certificati SOGEI:\n- Codice alunno SIDI\n- Codice stato "
                          "SOGEI\n- Data aggiornamento SOGEI")
        .arg(Pulsante);
}

// Builds one review page: a title, the note, the red and green legend on pages with a selection,
// the grid, a label for an empty list and, on the last page only, the final counts. The page
// number indexes nomi and is the key of both m_griglie and m_vuote, so it must be a TZupPagina
// value from 0 to 7.
QWidget *TfmZupWizAggiornaDati::PaginaRevisione(int pagina, const QString &titolo, const QString &nota, bool selezione)
{
    static const char *const nomi[] = {"tsStart", "tsOK", "ts03", "ts16_22", "ts23", "ts99", "tsOtherState_Validate",
                                       "tsOtherState_NotValidate"};
    auto *p = new QWidget;
    p->setObjectName(QString::fromLatin1(nomi[pagina]));
    auto *l = new QVBoxLayout(p);
    auto *t = etichetta(titolo, p, "laTitoloPagina", QStringLiteral("color: white; background: blue; font-weight: bold; padding: 4px;"));
    l->addWidget(t);
    l->addWidget(etichetta(nota, p, "laNotaPagina", QStringLiteral("font-weight: bold;")));
    if (selezione) {
        auto *legenda = new QHBoxLayout;
        legenda->addWidget(etichetta(QString(), p, "shRosso", QStringLiteral("background: red; min-width: 16px; max-width: 16px;")));
        legenda->addWidget(etichetta(QStringLiteral(" = Dati locali che verranno sostituiti con i dati SOGEI"), p, "laRosso"));
        legenda->addSpacing(20);
        legenda->addWidget(etichetta(QString(), p, "shVerde", QStringLiteral("background: green; min-width: 16px; max-width: 16px;")));
        legenda->addWidget(etichetta(QStringLiteral(" = Dati SOGEI che sostituiranno i dati locali"), p, "laVerde"));
        legenda->addStretch(1);
        l->addLayout(legenda);
    }
    auto *g = new QTableView(p);
    g->setObjectName(QStringLiteral("grDati"));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(20);
    // The selected row keeps its red and green: a light background, not the
    // system's dark highlight that paints over the value colours.
    g->setItemDelegate(new DelegatoSelezione(g));
    g->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setWordWrap(false);
    l->addWidget(g, 1);
    auto *vuota = etichetta(QStringLiteral("Nessun alunno in questo stato"), p, "laVuota",
                            QStringLiteral("font-weight: bold; color: gray;"));
    vuota->setAlignment(Qt::AlignCenter);
    vuota->setVisible(false);
    l->addWidget(vuota);
    m_vuote.insert(pagina, vuota);
    if (pagina == tsOtherState_NotValidate) {
        laConteggiFine = etichetta(QString(), p, "laConteggiFine", QStringLiteral("font-weight: bold;"));
        l->addWidget(laConteggiFine);
    }
    // A click on the BANASELECT column toggles that row, turning the 0-based view row into the
    // 1-based row Inverti expects. The columns are looked up from the page the model currently
    // shows.
    connect(g, &QTableView::clicked, this, [this](const QModelIndex &i) {
        const auto colonne = TZupGriglia::Colonne(dsGrigliaMain->Pagina());
        if (i.column() < colonne.size() && colonne.at(i.column()).Campo == QLatin1String("BANASELECT"))
            dsGrigliaMain->Inverti(i.row() + 1);
    });
    m_griglie.insert(pagina, g);
    return p;
}

// FormShow runs once, on the first show, after the base class has handled the event.
void TfmZupWizAggiornaDati::showEvent(QShowEvent *event)
{
    TfmQxWizard::showEvent(event);
    if (!m_mostrata) {
        m_mostrata = true;
        FormShow();
    }
}

// Back is hidden, because PageChanging refuses every backward move. Without a connection or a data
// module the reject is queued, so it runs after the show has finished; on the start page it closes
// without asking.
void TfmZupWizAggiornaDati::FormShow()
{
    buBack->setEnabled(false);
    buBack->setVisible(false);
    pcPages->setCurrentIndex(tsStart);
    if (!m_conn.Connected() || !m_dati) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    try {
        for (const TZupElenchi::Anno &a : TZupElenchi::AnniScolastici(m_conn.Connection()))
            cbAnni->addItem(a.Descrizione, a.IdAnno);
        // Picks the current school year by its label. When it is absent, findText gives -1 and the
        // combo has no selection, so CaricaSedi leaves the site list empty.
        cbAnni->setCurrentIndex(cbAnni->findText(TZupElenchi::AnnoCorrente(QDate::currentDate())));
    } catch (const std::exception &e) {
        m_io.MessageDlg(QStringLiteral("Impossibile caricare gli anni scolastici.\r\r\nERRORE: ") + QString::fromUtf8(e.what()),
                        TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
    }
    // The first load is called directly and the signal is connected only afterwards, so adding the
    // years above loads no site lists.
    CaricaSedi();
    // The sites follow the year: a list of another year's sites would send its
    // code with the wrong year, and an unknown current year would leave it empty.
    connect(cbAnni, &QComboBox::currentIndexChanged, this, &TfmZupWizAggiornaDati::CaricaSedi);
    laVersione->setText(TZupVersione::Testo());
    // The first choice of the page is the year.
    cbAnni->setFocus();
}

// Loads the sites of the chosen year, keyed by the first 4 characters of its label. An error is
// shown to the operator, and the list stays as clear() left it.
void TfmZupWizAggiornaDati::CaricaSedi()
{
    lbSedi->clear();
    if (cbAnni->currentIndex() < 0)
        return;
    try {
        lbSedi->addItems(TZupElenchi::Sedi(m_conn.Connection(), cbAnni->currentText().left(4)));
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
}

// Downloads the chosen site for the year in the combo; the saved packet replaces the download only
// when the debug box is both visible and checked. The result goes to m_scaricato, because Esegui
// reports only whether the step ran to its end.
void TfmZupWizAggiornaDati::ScaricaSede(int indice)
{
    const QString voce = lbSedi->item(indice)->text();
    const QString file = chkCdsDebug->isVisible() && chkCdsDebug->isChecked() ? DeveloperFile : QString();
    Clessidra clessidra;
    m_scaricato = m_dati->ScaricaSede(voce, cbAnni->currentText(), file);
}

// Calls TQxArresto::RiprendiLavoro before the step. It returns true only when the step ends
// normally; after TQxInterruzione or any std::exception it returns false and the caller keeps the
// page.
bool TfmZupWizAggiornaDati::Esegui(const std::function<void()> &Lavoro)
{
    TQxArresto::RiprendiLavoro();
    try {
        Lavoro();
        return true;
    } catch (const TQxInterruzione &e) {
        // The operator's own stop: a notice, and the page stays. A signal
        // closes the program, with nothing to tell.
        if (!TQxArresto::Richiesto()) {
            TQxArresto::RiprendiLavoro();
            m_io.ShowInformation(QString::fromUtf8(e.what()));
        }
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
    return false;
}

bool TfmZupWizAggiornaDati::EseguiScarico()
{
    // A site must be both the current row and selected, since a list can have a current row with
    // nothing selected.
    if (lbSedi->currentRow() < 0 || lbSedi->selectedItems().isEmpty()) {
        m_io.ShowWarning(QStringLiteral("Non è stata selezionata una sede: nessuna operazione da eseguire."));
        return false;
    }
    // The download flag and the corrected count restart for each download. The downloaded and
    // associated counts change only when a download succeeds.
    m_scaricato = false;
    m_aggiornati = 0;
    Esegui([this] { ScaricaSede(lbSedi->currentRow()); });
    // Next is left enabled after the step whatever its outcome, so the operator can try again from
    // the start page.
    buNext->setEnabled(true);
    if (m_scaricato) {
        m_scaricati = m_dati->cdsDatiSOGEI.recordCount();
        m_abbinati = m_dati->cdsquSelDati.recordCount();
    }
    return m_scaricato;
}

// Going back is always refused. Leaving page 0 downloads. Leaving any later page runs its data
// step, adds the rows written on the three update pages to m_aggiornati, and then points the grid
// at the destination page; a failure keeps the current page.
bool TfmZupWizAggiornaDati::PageChanging(int from, int to, bool forward)
{
    if (!forward)
        return false;
    if (from == tsStart)
        return EseguiScarico();
    const bool fatto = Esegui([this, from] {
        Clessidra clessidra;
        m_dati->LasciaPagina(from);
        if (from == ts03 || from == ts16_22 || from == ts23)
            m_aggiornati += m_dati->RigheAggiornate;
    });
    if (!fatto)
        return false;
    MostraGriglia(to);
    // On the ALL path, leaving page 1, 2 or 3 arrives at page 03, 16-22 or 23, the three pages
    // that have a selection; any other move hides the bar.
    paSelezione->setVisible(from >= tsOK && from <= ts16_22);
    return true;
}

// Only the review pages have a grid. The single model is pointed at the page's dataset and then
// set on that page's view.
void TfmZupWizAggiornaDati::MostraGriglia(int pagina)
{
    if (pagina < ts03 || pagina > tsOtherState_NotValidate)
        return;
    dsGrigliaMain->Imposta(TZupPagina(pagina), &m_dati->Griglia(TZupPagina(pagina)));
    QTableView *g = m_griglie.value(pagina);
    g->setModel(dsGrigliaMain);
    const auto colonne = TZupGriglia::Colonne(TZupPagina(pagina));
    // Each column as wide as its title and its values, never narrower than
    // the width it always had; the last one takes what the window has left.
    g->resizeColumnsToContents();
    // Example: a column listed at 170 whose title and values need 210 pixels gets 210, and one
    // needing 120 keeps 170; a column listed with width 0 is hidden instead.
    for (int i = 0; i < colonne.size(); ++i) {
        g->setColumnHidden(i, colonne.at(i).Larghezza == 0);
        if (colonne.at(i).Larghezza > 0)
            g->setColumnWidth(i, qMax(colonne.at(i).Larghezza, g->columnWidth(i)));
    }
    // The first row becomes current so the grid opens at the top; an empty dataset shows the
    // empty-list label instead.
    if (dsGrigliaMain->rowCount() > 0)
        g->setCurrentIndex(dsGrigliaMain->index(0, 0));
    if (QLabel *vuota = m_vuote.value(pagina))
        vuota->setVisible(dsGrigliaMain->rowCount() == 0);
}

// Example: 120 downloaded, 115 associated and 7 corrected give "Alunni scaricati da SIDI: 120 -
// abbinati all'archivio locale: 115 - anagrafiche corrette: 7". The corrected count is added only
// for the last page.
QString TfmZupWizAggiornaDati::Conteggi(bool Aggiornati) const
{
    if (!m_dati)
        return QString();
    QString testo = QStringLiteral("Alunni scaricati da SIDI: %1 - abbinati all'archivio locale: %2")
                        .arg(m_scaricati)
                        .arg(m_abbinati);
    if (Aggiornati)
        testo += QStringLiteral(" - anagrafiche corrette: %1").arg(m_aggiornati);
    return testo;
}

// OK is enabled only on the last page of the active path, and the path check box only on the start
// page, so the path cannot change once the download has run.
void TfmZupWizAggiornaDati::PageChanged(int page)
{
    if (page == tsOK)
        laConteggiOK->setText(Conteggi(false));
    if (page == tsOtherState_NotValidate)
        laConteggiFine->setText(Conteggi(true));
    const QList<int> pagine = Paths.Pages();
    buOk->setEnabled(!pagine.isEmpty() && page == pagine.last());
    chkTuttiStati->setEnabled(page == tsStart);
}

// On DEFAULT, OK runs the bulk update and closes the wizard only if that succeeded; on ALL the
// updates already ran while leaving the pages, so OK only closes.
void TfmZupWizAggiornaDati::buOkClick()
{
    if (Paths.ActivePath() == QLatin1String("DEFAULT")) {
        if (!Esegui([this] {
                Clessidra clessidra;
                m_dati->AggiornaTutti();
            }))
            return;
        m_io.ShowInformation(QStringLiteral("Operazione conclusa"));
    }
    accept();
}

void TfmZupWizAggiornaDati::reject()
{
    // Past the start page a download or an update is under way: a stray Esc or
    // close box must not throw it away. A stop of the program does not ask.
    if (isVisible() && ActivePage() != tsStart && !TQxArresto::Richiesto()
        && !m_io.Confirm(QStringLiteral("Interrompere l'aggiornamento?")))
        return;
    TfmQxWizard::reject();
}

// Hides the interaction's wait window on every close, accepted or rejected, but only when the
// connection is open.
void TfmZupWizAggiornaDati::done(int result)
{
    if (m_conn.Connected())
        m_io.WaitHide();
    TfmQxWizard::done(result);
}
