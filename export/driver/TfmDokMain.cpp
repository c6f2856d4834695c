/*
 * The main export window: the operator picks a school year, one of four export kinds, a site and,
 * for kind 2, a year-end session. The constructor builds and wires the widgets, and FormCreate
 * opens the connection, creates the TDokDriver, routes its progress callbacks to the label and
 * bar, and builds the radio buttons. On the first show, FormShow fills the years and sites.
 * AggiornaPulsanti enables the buttons from the selections, m_inCorso and m_sedeSessioni. Avvia
 * builds a request and calls Esporta synchronously with the other controls off; MostraTesto's
 * event processing keeps "&Interrompi" and the close box reachable. A close during a run stops the
 * run first.
 */
#include "TfmDokMain.h"

#include "TfmDokStorico.h"

#include "HttpTransport.h"
#include "TQxArresto.h"
#include "TQxAttShell.h"
#include "TQxInteraction.h"
#include "TQxParam.h"
#include "TQxSQLConnection.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

namespace {

// The extra arguments come before the parent: componente<QPushButton>(centro, "buOk", text) builds
// new QPushButton(text, centro) and names it "buOk".
template <typename T, typename... A> T *componente(QWidget *parent, const char *nome, A &&...a)
{
    T *w = new T(std::forward<A>(a)..., parent);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Each with a letter of its own in the window.
const char *const kTipi[] = {
    "Avvio anno sco&lastico",
    "Infan&zia - Avvio anno scolastico",
    "Sc&rutini Analitici I e II Grado (1,2,3,4)",
    "Esi&ti Finali qualifiche Professionali IeFP(1,2 Q3, 1,2,3 Q4)",
};

} // namespace

// The window flags give no maximize button. The order matters: widgets, layout and connections
// come first, then FormCreate, which creates the radio buttons, and then AggiornaPulsanti.
TfmDokMain::TfmDokMain(TQxSQLConnection &xqoMain, TQxInteraction &Interazione, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_conn(xqoMain)
    , m_io(Interazione)
{
    setObjectName(QStringLiteral("fmDokMain"));
    setWindowTitle(QStringLiteral(" Comunicazioni SIDI"));
    // Closing only hides the window and never deletes it, so Avvia can still call close() after a
    // run that was asked to close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *centro = new QWidget(this);
    setCentralWidget(centro);

    auto *laAns = new QLabel(QStringLiteral("&Anno scolastico:"), centro);
    cbAns = componente<QComboBox>(centro, "cbAns");
    laAns->setBuddy(cbAns);
    buNote = componente<QPushButton>(centro, "buNote", QStringLiteral("&Note sull'aggiornamento"));
    chkParamInd = componente<QCheckBox>(centro, "chkParamInd",
                                        QStringLiteral("CORSI : &Usa come ID il codice SIDI indirizzo"));
    chkParamInd->setVisible(false);

    rgSceltaExp = componente<QGroupBox>(centro, "rgSceltaExp", QStringLiteral("Tipo di esportazione"));
    rgSceltaExpItems = new QButtonGroup(this);
    rgSceltaExpItems->setObjectName(QStringLiteral("rgSceltaExpItems"));
    // The group box owns this grid. FormCreate reads it back with layout() and a static_cast to
    // QGridLayout, so it has to stay a grid.
    new QGridLayout(rgSceltaExp);

    auto *laSedi = new QLabel(QStringLiteral("Elenco se&di:"), centro);
    lbListSedi = componente<QListWidget>(centro, "lbListSedi");
    lbListSedi->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont grassetto = lbListSedi->font();
    grassetto.setBold(true);
    lbListSedi->setFont(grassetto);
    laSedi->setBuddy(lbListSedi);

    Label4 = componente<QLabel>(centro, "Label4", QStringLiteral("Sessi&one:"));
    cbSes = componente<QComboBox>(centro, "cbSes");
    Label4->setBuddy(cbSes);
    Label4->setVisible(false);
    cbSes->setVisible(false);

    gbAluType = componente<QGroupBox>(centro, "gbAluType", QStringLiteral("Tipo alunni da esportare"));
    chkFreq = componente<QCheckBox>(gbAluType, "chkFreq", QStringLiteral("Frequentanti"));
    chkRitirati = componente<QCheckBox>(gbAluType, "chkRitirati", QStringLiteral("Ritirati"));
    chkTrasferiti = componente<QCheckBox>(gbAluType, "chkTrasferiti", QStringLiteral("Trasferiti"));
    for (QCheckBox *c : {chkFreq, chkRitirati, chkTrasferiti})
        c->setChecked(true);
    auto *aluLayout = new QHBoxLayout(gbAluType);
    aluLayout->addWidget(chkFreq);
    aluLayout->addWidget(chkRitirati);
    aluLayout->addWidget(chkTrasferiti);
    gbAluType->setVisible(false); // nothing shows it: every kind of pupil goes

    Label1 = componente<QLabel>(centro, "Label1", QStringLiteral("Esportazione: "));
    laExp = componente<QLabel>(centro, "laExp");
    laExp->setFont(grassetto);
    buOk = componente<QPushButton>(centro, "buOk", QStringLiteral("&Esporta"));
    buVerifica = componente<QPushButton>(centro, "buVerifica", QStringLiteral("&Verifica"));
    // Every letter of "Storico" already opens another control of this window.
    buStorico = componente<QPushButton>(centro, "buStorico", QStringLiteral("&Storico"));
    buCancel = componente<QPushButton>(centro, "buCancel", QStringLiteral("&Chiudi"));
    buInterrompi = componente<QPushButton>(centro, "buInterrompi", QStringLiteral("&Interrompi"));
    buInterrompi->setVisible(false);
    pbAvanzamento = componente<QProgressBar>(centro, "pbAvanzamento");
    // The bar starts in busy mode until a step reports its total.
    MostraTotale(-1);
    pbAvanzamento->setMaximumWidth(160);
    pbAvanzamento->setVisible(false);
    chkForzcodPren = componente<QCheckBox>(centro, "chkForzcodPren",
                                           QStringLiteral("&Forza acquisizione codice prenotazione"));
    lbVersion = componente<QLabel>(centro, "lbVersion");
    lbVersion->setFont(grassetto);
    lbVersion->setStyleSheet(QStringLiteral("color: red;"));
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *griglia = new QGridLayout(centro);
    griglia->addWidget(laAns, 0, 0);
    griglia->addWidget(cbAns, 0, 1);
    griglia->addWidget(buNote, 0, 2);
    griglia->addWidget(chkParamInd, 1, 0, 1, 3);
    griglia->addWidget(rgSceltaExp, 2, 0, 1, 3);
    griglia->addWidget(laSedi, 3, 0, 1, 3);
    griglia->addWidget(lbListSedi, 4, 0, 1, 3);
    griglia->addWidget(Label4, 5, 0);
    griglia->addWidget(cbSes, 5, 1);
    griglia->addWidget(gbAluType, 6, 0, 1, 3);
    auto *stato = new QHBoxLayout;
    stato->addWidget(Label1);
    stato->addWidget(laExp, 1);
    stato->addWidget(pbAvanzamento);
    griglia->addLayout(stato, 7, 0, 1, 3);
    griglia->addWidget(chkForzcodPren, 8, 0, 1, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(lbVersion, 1);
    pulsanti->addWidget(buOk);
    pulsanti->addWidget(buVerifica);
    pulsanti->addWidget(buStorico);
    pulsanti->addWidget(buInterrompi);
    pulsanti->addWidget(buCancel);
    griglia->addLayout(pulsanti, 9, 0, 1, 3);
    // The site list in row 4 takes all the extra height.
    griglia->setRowStretch(4, 1);

    // The size is fixed, and the window is centred on the primary screen's available area.
    setFixedSize(679, 376);
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());

    connect(buOk, &QPushButton::clicked, this, &TfmDokMain::buOkClick);
    connect(buVerifica, &QPushButton::clicked, this, &TfmDokMain::buVerificaClick);
    connect(buStorico, &QPushButton::clicked, this, &TfmDokMain::buStoricoClick);
    connect(buCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(buInterrompi, &QPushButton::clicked, this, &TfmDokMain::buInterrompiClick);
    connect(buNote, &QPushButton::clicked, this, &TfmDokMain::buNoteClick);
    connect(chkParamInd, &QCheckBox::clicked, this, &TfmDokMain::chkParamIndClick);
    connect(rgSceltaExpItems, &QButtonGroup::idClicked, this, [this] { rgSceltaExpClick(); });
    // activated fires only on the operator's choice. The setCurrentIndex in FormShow therefore
    // reloads nothing, so FormShow loads the sites itself.
    connect(cbAns, &QComboBox::activated, this, [this] { cbAnsChange(); });
    connect(lbListSedi, &QListWidget::itemClicked, this, &TfmDokMain::lbListSediClick);
    connect(lbListSedi, &QListWidget::itemSelectionChanged, this, [this] {
        // Another site: the sessions shown are those of the previous one.
        const QListWidgetItem *voce = lbListSedi->currentItem();
        // For kind 2, the sessions are dropped unless the selected site is the one they were
        // loaded for. This keeps cbSes from offering another site's sessions.
        if (TipoScelto() == 2 && !(voce && voce->isSelected() && voce == m_sedeSessioni)) {
            cbSes->clear();
            m_sedeSessioni = nullptr;
            // A site reached with the arrows gets its sessions too; the
            // message for a site without any comes with a click or Return.
            if (voce && voce->isSelected())
                CaricaSessioniSede(false);
        }
        AggiornaPulsanti();
    });
    // Return or a double click does what a click does, with the message for a site that has no
    // sessions.
    connect(lbListSedi, &QListWidget::itemActivated, this, &TfmDokMain::lbListSediClick);
    // These three controls take the keys while they have the focus, so the filter routes the
    // Ctrl+Shift+F8 shortcut through them as well.
    for (QWidget *w : {static_cast<QWidget *>(cbAns), static_cast<QWidget *>(lbListSedi),
                       static_cast<QWidget *>(cbSes)})
        w->installEventFilter(this);

    FormCreate();
    AggiornaPulsanti();
}

TfmDokMain::~TfmDokMain() = default;

void TfmDokMain::FormCreate()
{
    // If the connection cannot be opened, or an exception is caught, m_driver stays null. FormShow
    // then closes the window, and CaricaSedi, Avvia and the other calls return early.
    try {
        if (!m_conn.Connected())
            m_conn.Open(m_io);
        if (m_conn.Connected()) {
            m_driver = std::make_unique<TDokDriver>(m_conn.Connection(), m_io);
            m_driver->OffriConfronto = true;
            m_driver->Contesto.MostraStato = [this](const QString &stato, int n) {
                // n is clamped to the bar's maximum: with a maximum of 50, n = 53 shows 50 while
                // the label says 53. In busy mode the range is 0 to 0, so this sets 0.
                if (n >= 0)
                    pbAvanzamento->setValue(qMin(n, pbAvanzamento->maximum()));
                else
                    MostraTotale(-1); // a new step: busy until it tells how many rows it walks
                MostraTesto(n >= 0 ? stato + QLatin1Char(' ') + QString::number(n) : stato);
            };
            m_driver->Contesto.MostraTotale = [this](int totale) { MostraTotale(totale); };
            // Once the driver reports it has finished, there is nothing left to interrupt.
            m_driver->Concluso = [this] { buInterrompi->setEnabled(false); };
            // Every true must be matched by a false, because the override cursors stack and each
            // restore removes only one.
            m_driver->Occupato = [](bool occupato) {
                if (occupato)
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                else
                    QApplication::restoreOverrideCursor();
            };
        }
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }

    // Clearing the group also leaves no kind selected.
    auto *layout = static_cast<QGridLayout *>(rgSceltaExp->layout());
    for (QAbstractButton *b : rgSceltaExpItems->buttons()) {
        rgSceltaExpItems->removeButton(b);
        delete b;
    }
    int i = 0;
    for (const char *testo : kTipi) {
        auto *voce = new QRadioButton(QString::fromUtf8(testo), rgSceltaExp);
        voce->setObjectName(QStringLiteral("rgSceltaExp%1").arg(i));
        rgSceltaExpItems->addButton(voce, i);
        // Two buttons per row: ids 0 and 1 go in row 0, ids 2 and 3 in row 1. Each id is the index
        // in kTipi, so id 2 is the scrutini kind that the rest of the window checks for.
        layout->addWidget(voce, i / 2, i % 2);
        ++i;
    }

    // Tab follows the layout: year, kind, sites, options, then the buttons.
    QList<QWidget *> catena{cbAns, buNote, chkParamInd};
    for (QAbstractButton *b : rgSceltaExpItems->buttons())
        catena << b;
    catena << lbListSedi << cbSes << chkForzcodPren << buOk << buVerifica << buStorico << buInterrompi << buCancel;
    // Each call links one widget to the next, so Tab follows the list from start to end.
    for (int k = 1; k < catena.size(); ++k)
        setTabOrder(catena.at(k - 1), catena.at(k));
}

void TfmDokMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown makes FormShow run on the first show only, not when the window is shown again after
    // being minimized.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfmDokMain::FormShow()
{
    // Without a driver the window closes. The close is queued so it runs after this show event has
    // finished.
    if (!m_driver) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The default year comes from Oggi(), which tests can replace. Its first four characters are
    // also the start year used to load the sites.
    const QString predefinito = TDokDriver::AnnoPredefinito(Oggi());
    try {
        cbAns->clear();
        for (const TQxEnumItem &a : m_driver->CaricaAnni())
            cbAns->addItem(a.Text, a.Id);
        // If the default year is not in the list, findText gives -1 and no year is current.
        cbAns->setCurrentIndex(cbAns->findText(predefinito, Qt::MatchExactly));
    } catch (const std::exception &e) {
        // A failure here is only reported, and the sites are still loaded below.
        m_io.MessageDlg(QStringLiteral("Impossibile caricare gli anni scolastici.\r\r\nERRORE: ")
                            + QString::fromUtf8(e.what()),
                        TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
    }
    try {
        // No kind is checked yet at this point, so the driver is asked for the sites with kind -1.
        CaricaSedi(predefinito.left(4));
        lbVersion->setText(TDokDriver::TestoVersione());
        CaricaParamInd();
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
}

// Returns -1 until a radio button is checked. Otherwise it returns 0 to 3, in kTipi order.
int TfmDokMain::TipoScelto() const
{
    return rgSceltaExpItems->checkedId();
}

void TfmDokMain::SelezionaTipo(int Tipo)
{
    // An id with no button does nothing. Otherwise it behaves as a click, so the sites are
    // reloaded.
    if (QAbstractButton *b = rgSceltaExpItems->button(Tipo)) {
        b->setChecked(true);
        rgSceltaExpClick();
    }
}

// m_sedeSessioni is cleared together with the list because the item it points to is deleted. The
// buttons are updated before the driver check, so they are off even without a driver. Errors from
// the driver reach the caller, and each caller catches them.
void TfmDokMain::CaricaSedi(const QString &AnnoInizio)
{
    lbListSedi->clear();
    m_sedeSessioni = nullptr;
    AggiornaPulsanti();
    if (!m_driver)
        return;
    for (const TDokVoceSede &s : m_driver->CaricaSedi(AnnoInizio, TipoScelto())) {
        auto *voce = new QListWidgetItem(s.Testo, lbListSedi);
        // The site id goes into Qt::UserRole, where CaricaSessioniSede reads it.
        voce->setData(Qt::UserRole, s.IdSede);
    }
}

void TfmDokMain::rgSceltaExpClick()
{
    lbListSedi->clearSelection();
    laExp->clear(); // the last run's status says nothing of the new kind
    const bool scrutini = TipoScelto() == 2;
    Label4->setVisible(scrutini);
    cbSes->setVisible(scrutini);
    try {
        // The first four characters of the year text are taken as the start year: a text beginning
        // "2023" gives "2023".
        CaricaSedi(cbAns->currentText().left(4));
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
    AggiornaPulsanti();
}

void TfmDokMain::AggiornaPulsanti()
{
    // A run needs a kind and a site, and for the scrutini a session of that site;
    // the history a kind and a site.
    const QListWidgetItem *voce = lbListSedi->currentItem();
    // A current item alone is not enough. After clearSelection the current item can still be set
    // while nothing is selected.
    const bool scelti = TipoScelto() >= 0 && voce && voce->isSelected();
    // For kind 2, the sessions must belong to the selected site and there must be at least one. If
    // site A has sessions loaded and B is then selected, B must load its own sessions before
    // "&Esporta" turns on.
    const bool avviabile = scelti && (TipoScelto() != 2 || (voce == m_sedeSessioni && cbSes->count() > 0));
    buOk->setEnabled(!m_inCorso && avviabile);
    buVerifica->setEnabled(!m_inCorso && avviabile);
    buStorico->setEnabled(!m_inCorso && scelti);
}

void TfmDokMain::lbListSediClick()
{
    CaricaSessioniSede(true);
}

// Avvisa is false when an arrow key only passes over a site, so the operator gets no error pop-ups
// then.
void TfmDokMain::CaricaSessioniSede(bool Avvisa)
{
    if (TipoScelto() != 2 || !m_driver)
        return;
    QListWidgetItem *voce = lbListSedi->currentItem();
    if (!voce)
        return;
    // m_sedeSessioni is set before loading. After a failed or empty load the site counts as
    // checked, and an empty cbSes keeps the run buttons off.
    cbSes->clear();
    m_sedeSessioni = voce;
    try {
        for (const TDokSessione &s :
             m_driver->CaricaSessioni(cbAns->currentText(), voce->data(Qt::UserRole).toInt()))
            cbSes->addItem(s.Descrizione, s.Id);
    } catch (const std::exception &e) {
        if (Avvisa)
            m_io.ShowError(QString::fromUtf8(e.what()));
    }
    // The buttons are updated from the session count before the index is set.
    AggiornaPulsanti();
    if (cbSes->count() == 0) {
        cbSes->setCurrentIndex(-1);
        if (Avvisa)
            m_io.ShowError(TDokFineAnno::MessaggioNessunaSessione());
    } else {
        cbSes->setCurrentIndex(0);
    }
}

void TfmDokMain::cbAnsChange()
{
    laExp->clear(); // the last run's status says nothing of the new year
    try {
        CaricaSedi(cbAns->currentText().left(4));
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
}

bool TfmDokMain::FormKeyDown(QKeyEvent *event)
{
    // Ctrl+Shift+F8 shows the hidden option. Only Ctrl and Shift are tested, so the key also works
    // with Alt held down.
    const Qt::KeyboardModifiers tasti = Qt::ShiftModifier | Qt::ControlModifier;
    if (event->key() == Qt::Key_F8 && (event->modifiers() & tasti) == tasti) {
        chkParamInd->setVisible(true);
        return true;
    }
    return false;
}

void TfmDokMain::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QMainWindow::keyPressEvent(event);
}

bool TfmDokMain::eventFilter(QObject *watched, QEvent *event)
{
    // The year box, the site list and the session box pass their keys on, so the
    // shortcut works while they have the focus.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    // Any other event goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

void TfmDokMain::CaricaParamInd()
{
    // The check box shows the value the driver has stored.
    if (m_driver)
        chkParamInd->setChecked(m_driver->CaricaParamInd());
}

void TfmDokMain::chkParamIndClick()
{
    if (!m_driver)
        return;
    try {
        // The value is saved and then read back, so the box shows what was really stored.
        m_driver->SalvaParamInd(chkParamInd->isChecked());
        CaricaParamInd();
    } catch (const std::exception &e) {
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
}

void TfmDokMain::buNoteClick()
{
    // Opens tevo_notizie.pdf from the Doc/Tevo folder under the main directory.
    TQxAttShell QxAttShell1;
    QxAttShell1.FileName = QStringLiteral("tevo_notizie.pdf");
    QxAttShell1.Directory = TQxParam::GetMainDir() + QStringLiteral("Doc/Tevo/");
    QxAttShell1.Execute(m_io);
}

void TfmDokMain::MostraTesto(const QString &Testo)
{
    // Outside a run, user input is not processed here, so a click cannot act while the status is
    // being updated.
    laExp->setText(Testo);
    // Let the label repaint during long loops, and the operator reach
    // "&Interrompi" and the close box: the other controls are off meanwhile.
    QCoreApplication::processEvents(m_inCorso ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void TfmDokMain::MostraTotale(int Totale)
{
    // A busy bar while nobody knows how long (SIDI's answer, a step starting);
    // "n di N" once the step has counted its rows.
    if (Totale < 0) {
        // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a value.
        pbAvanzamento->setRange(0, 0);
        pbAvanzamento->setTextVisible(false);
        return;
    }
    pbAvanzamento->setFormat(QStringLiteral("%v di ") + QString::number(Totale));
    pbAvanzamento->setTextVisible(true);
    // qMax stops a total of 0 from giving the 0-to-0 busy range: the bar reads "0 di 0" with a
    // range of 0 to 1.
    pbAvanzamento->setRange(0, qMax(Totale, 1));
    pbAvanzamento->setValue(0);
}

void TfmDokMain::ImpostaInCorso(bool InCorso)
{
    // Set first, because AggiornaPulsanti and MostraTesto read m_inCorso.
    m_inCorso = InCorso;
    // The SIDI transport then lets "&Interrompi" through while it waits for an answer.
    qApp->setProperty(sidi::kProprietaAttesaInterrompibile, InCorso);
    // The input controls are switched off here. The run buttons are handled by AggiornaPulsanti
    // through m_inCorso.
    for (QWidget *w : {static_cast<QWidget *>(cbAns), static_cast<QWidget *>(rgSceltaExp),
                       static_cast<QWidget *>(lbListSedi), static_cast<QWidget *>(cbSes),
                       static_cast<QWidget *>(chkForzcodPren), static_cast<QWidget *>(chkParamInd),
                       static_cast<QWidget *>(buNote)})
        w->setEnabled(!InCorso);
    AggiornaPulsanti();
    // "&Interrompi" is set after AggiornaPulsanti, and it is the only button that is on during a
    // run.
    buInterrompi->setEnabled(InCorso);
    buInterrompi->setVisible(InCorso);
    pbAvanzamento->setVisible(InCorso);
    if (InCorso)
        buInterrompi->setFocus();
}

void TfmDokMain::buInterrompiClick()
{
    // Outside a run there is nothing to stop.
    if (!m_inCorso)
        return;
    // The run stops at its next row or step, the way a signal stops it.
    TQxArresto::InterrompiLavoro();
    // Turning the button off prevents a second request while the first one unwinds.
    buInterrompi->setEnabled(false);
    laExp->setText(QStringLiteral("INTERRUZIONE IN CORSO"));
}

void TfmDokMain::closeEvent(QCloseEvent *event)
{
    // A close during a run is refused for now. Avvia closes the window once Esporta returns.
    if (m_inCorso) {
        // Stop the run first; the window closes when it has unwound.
        m_chiudiAllaFine = true;
        buInterrompiClick();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfmDokMain::buOkClick()
{
    Avvia(false);
}

void TfmDokMain::buVerificaClick()
{
    // The same choices and the same run as "&Esporta", stopped at the validation log.
    Avvia(true);
}

void TfmDokMain::buStoricoClick()
{
    const QListWidgetItem *voce = lbListSedi->currentItem();
    if (TipoScelto() < 0 || !voce || !voce->isSelected()) {
        m_io.ShowInformation(QStringLiteral("Selezionare il tipo di esportazione e la sede di cui vedere lo storico."));
        return;
    }
    // The first ten characters of the site text and the chosen kind are what the history dialog is
    // given.
    TfmDokStorico storico(m_io, voce->text().left(10), TipoScelto(), this);
    storico.exec();
}

// With no driver, nothing runs.
void TfmDokMain::Avvia(bool SoloVerifica)
{
    if (!m_driver)
        return;
    TDokDriver::Richiesta r;
    r.Tipo = TipoScelto();
    // VoceSede stays empty when no site is selected.
    if (QListWidgetItem *voce = lbListSedi->currentItem(); voce && voce->isSelected())
        r.VoceSede = voce->text();
    r.AnnoScolastico = cbAns->currentText();
    const int anno = cbAns->findText(r.AnnoScolastico, Qt::MatchExactly);
    // IdAnno is the year's item data, or -1 when the text is not found in the list.
    r.IdAnno = anno >= 0 ? cbAns->itemData(anno).toInt() : -1;
    r.Frequentanti = chkFreq->isChecked();
    r.Ritirati = chkRitirati->isChecked();
    r.Trasferiti = chkTrasferiti->isChecked();
    r.ForzaCodice = chkForzcodPren->isChecked();
    // IdSessione is set only for kind 2 with a current session.
    if (r.Tipo == 2 && cbSes->currentIndex() >= 0)
        r.IdSessione = cbSes->currentData().toInt();
    r.SoloVerifica = SoloVerifica;
    // If a run is already in progress, the new request is dropped.
    if (m_inCorso)
        return;
    Label1->setText(SoloVerifica ? QStringLiteral("Verifica: ") : QStringLiteral("Esportazione: "));
    ImpostaInCorso(true);
    try {
        // Esporta blocks until the run ends. Events reach the window only through the
        // processEvents in MostraTesto.
        m_driver->Esporta(r);
    } catch (const TQxInterruzione &) {
        // The program is being stopped: it closes, nothing to tell.
    } catch (const std::exception &e) {
        // Errors end the run; the status says so rather than keep a step that is over.
        laExp->setText(QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
        buInterrompi->setEnabled(false); // the run is over: nothing to stop while its error shows
        m_io.ShowError(QString::fromUtf8(e.what()));
    }
    // Reached after a normal end and after both caught cases, so the controls come back on.
    ImpostaInCorso(false);
    // Set by closeEvent when the operator closed the window during the run.
    if (m_chiudiAllaFine)
        close();
}
