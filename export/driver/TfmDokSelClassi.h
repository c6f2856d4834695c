#pragma once

#include "TfmQxDialogs.h"

#include <QSqlDatabase>
#include <QString>

class QAction;
class QListWidget;
class QToolBar;

// The class selection of the scrutini export: the classes of the site, year,
// school type and session, each to be ticked; OK only with at least one ticked.
class TfmDokSelClassi : public TfmQxOkCancel
{
    Q_OBJECT
public:
    explicit TfmDokSelClassi(const QSqlDatabase &Db, QWidget *parent = nullptr);

    // What the caller sets before showing.
    int TipoExport = 2;
    QString TipoScuola;  // two-letter code
    int IdSessione = -1;
    QString CodMecc;
    QString AnnoScolastico;

    // The ticked class ids in list order joined by ", "; valid after OK.
    QString Classi() const { return m_classi; }

    // Fills the list (the show handler does it); throws on a database error.
    void CaricaClassi();

    QToolBar *tbAzioni;
    QAction *acTutti;
    QAction *acNessuno;
    QAction *acInverti;
    QListWidget *clCls;

protected:
    void showEvent(QShowEvent *event) override;
    bool CanAccept() override;

private:
    void AggiornaOk();
    void ImpostaTutti(bool Spunta);

    QSqlDatabase m_db;
    QString m_classi;
    bool m_caricato = false;
};
