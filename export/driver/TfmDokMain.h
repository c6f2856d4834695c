#pragma once

#include "TDokDriver.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class TQxInteraction;
class TQxSQLConnection;

// The main window of Dok: school year, export kind and site, then "&Esporta".
// The work is done by TDokDriver; the window collects the choices, shows the
// status and reports errors.
class TfmDokMain : public QMainWindow
{
    Q_OBJECT
public:
    TfmDokMain(TQxSQLConnection &xqoMain, TQxInteraction &Interazione, QWidget *parent = nullptr);
    ~TfmDokMain() override;

    // The date the default school year is taken from; tests set it before the
    // window is shown.
    std::function<QDate()> Oggi = [] { return QDate::currentDate(); };

    QComboBox *cbAns;
    QPushButton *buNote;
    QCheckBox *chkParamInd;
    QGroupBox *rgSceltaExp;
    QButtonGroup *rgSceltaExpItems;
    QListWidget *lbListSedi;
    QLabel *Label4;
    QComboBox *cbSes;
    QGroupBox *gbAluType;
    QCheckBox *chkFreq;
    QCheckBox *chkRitirati;
    QCheckBox *chkTrasferiti;
    QLabel *Label1;
    QLabel *laExp;
    QPushButton *buOk;
    QPushButton *buVerifica; // "&Verifica": the run of "&Esporta" up to the validation log, nothing written
    QPushButton *buStorico;  // "&Storico": what was sent for the chosen site and kind, and what changed
    QPushButton *buCancel;
    // Shown while a run is in progress: stops it as a signal would, the program lives on.
    QPushButton *buInterrompi;
    // The run's progress: "n di N" where the step knows its rows, else a busy bar.
    QProgressBar *pbAvanzamento;
    QCheckBox *chkForzcodPren;
    QLabel *lbVersion;

    // The kind chosen in rgSceltaExp; -1 when none.
    int TipoScelto() const;
    void SelezionaTipo(int Tipo); // as a click on the item

    void CaricaSedi(const QString &AnnoInizio);

public slots:
    void buOkClick();
    void buVerificaClick();
    void buStoricoClick();
    void buNoteClick();
    void lbListSediClick();
    // The year-end sessions of the current site into cbSes; Avvisa: say so
    // when it has none (a click or Return, not an arrow passing over it).
    void CaricaSessioniSede(bool Avvisa);
    void chkParamIndClick();
    void buInterrompiClick();

public:
    // A run is in progress (between the press of "&Esporta" and its end).
    bool InCorso() const { return m_inCorso; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void rgSceltaExpClick();
    void cbAnsChange();
    bool FormKeyDown(QKeyEvent *event);
    void CaricaParamInd();
    void MostraTesto(const QString &Testo);
    void MostraTotale(int Totale); // -1: not known
    // One run of the chosen kind and site: an export, or a check that stops at
    // the validation log.
    void Avvia(bool SoloVerifica);
    void ImpostaInCorso(bool InCorso);
    // "&Esporta", "&Verifica" and "&Storico" on only once what they need is chosen.
    void AggiornaPulsanti();

    TQxSQLConnection &m_conn;
    TQxInteraction &m_io;
    std::unique_ptr<TDokDriver> m_driver;
    bool m_shown = false;
    bool m_inCorso = false;
    const QListWidgetItem *m_sedeSessioni = nullptr; // the site whose sessions cbSes holds
    bool m_chiudiAllaFine = false; // closed during a run: the window goes once the run has stopped
};
