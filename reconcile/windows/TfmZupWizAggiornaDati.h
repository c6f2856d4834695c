#pragma once

#include "TZupGriglia.h"

#include <TdmZupDati.h>
#include <TfmQxWizard.h>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTableView;
class QWidget;
class TQxInteraction;
class TQxSQLConnection;

// The wizard "Aggiorna anagrafe con dati SOGEI": the start page (year, site),
// the bulk update page and, on the path "ALL", the review pages of the state
// groups. The path "ALL" is chosen with the check box chkTuttiStati of the start
// page; without it the wizard runs the path "DEFAULT" (start page, then "Aggiorna").
class TfmZupWizAggiornaDati : public TfmQxWizard
{
    Q_OBJECT
public:
    TfmZupWizAggiornaDati(TQxSQLConnection &xqoMain, TQxInteraction &interaction, QWidget *parent = nullptr);
    ~TfmZupWizAggiornaDati() override;

    // The developer's switch: the folder that shows "CDS DEBUG", and the file it loads.
    QString DeveloperFolder = QStringLiteral("P:/dok-AluExportTevo/src/zup-TevoSogeiCert");
    QString DeveloperFile = QStringLiteral("P:/dok-AluExportTevo/extra/SOGEI_CDS/EstraiAlunni.cds");

    TdmZupDati *dmZupDati() const { return m_dati.get(); }
    TZupGriglia *dsGrigliaMain;

    // tsStart
    QLabel *laTitolo;
    QLabel *laSeleziona;
    QComboBox *cbAnni;
    QListWidget *lbSedi;
    QLabel *laNoteStart;
    QCheckBox *chkTuttiStati;
    QCheckBox *chkCdsDebug;
    QLabel *laFileDebug;
    QLabel *laVersione;
    // tsOK
    QLabel *laNoteOK;
    // What the run did so far: on the update page and on the last review page.
    QLabel *laConteggiOK;
    QLabel *laConteggiFine;
    QString Conteggi(bool Aggiornati) const;
    // the selection tool bar and the two buttons of every page
    QWidget *paSelezione;
    QPushButton *buSelezionaTutti;
    QPushButton *buSelezionaNessuno;
    QPushButton *buInvertiSelezione;
    QPushButton *buLegenda;
    QPushButton *buNote;
    // review pages 2 to 7, by page index
    QTableView *Griglia(int pagina) const { return m_griglie.value(pagina); }

    // The note of page 1, naming the button that goes on from it.
    static QString NotaAggiorna(const QString &Pulsante);

    void ScaricaSede(int indice);
    bool EseguiScarico();
    // Runs one step of the wizard: true when it ended; a stop or an error is
    // told to the operator here, and false.
    bool Esegui(const std::function<void()> &Lavoro);

protected:
    bool PageChanging(int from, int to, bool forward) override;
    void PageChanged(int page) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Cancel, Esc and the close box: after the start page, only when the operator confirms.
    void reject() override;

private:
    void FormShow();
    void CaricaSedi();
    void buOkClick();
    QWidget *PaginaRevisione(int pagina, const QString &titolo, const QString &nota, bool selezione);
    void MostraGriglia(int pagina);

    TQxSQLConnection &m_conn;
    TQxInteraction &m_io;
    std::unique_ptr<TdmZupDati> m_dati;
    QMap<int, QTableView *> m_griglie;
    QMap<int, QLabel *> m_vuote; // "Nessun alunno in questo stato", by page
    bool m_mostrata = false;
    bool m_scaricato = false;
    int m_aggiornati = 0; // registry rows the review pages corrected
    int m_scaricati = 0;  // certified pupils of the last download
    int m_abbinati = 0;   // of those, paired with a local pupil (before any group filter)
};
