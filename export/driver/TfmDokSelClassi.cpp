/*
 * A dialog that lists classes as check boxes and returns the ids of the checked ones. The caller
 * sets CodMecc, AnnoScolastico, TipoScuola, TipoExport and IdSessione before showing it. On the
 * first show CaricaClassi loads the classes through TDokFineAnno::Classi. The tool bar checks all,
 * none or the opposite, and AggiornaOk turns OK on only while at least one class is checked.
 * CanAccept joins the checked ids into m_classi, for example "12, 15".
 */
#include "TfmDokSelClassi.h"

#include "TDokFineAnno.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

// Db is used on the first show to load the classes, so the filter fields must be set before then.
TfmDokSelClassi::TfmDokSelClassi(const QSqlDatabase &Db, QWidget *parent) : TfmQxOkCancel(parent), m_db(Db)
{
    setObjectName(QStringLiteral("TfmDokSelClassi"));
    setWindowTitle(QStringLiteral("Seleziona classi"));
    resize(460, 370);

    tbAzioni = new QToolBar(paClient);
    tbAzioni->setObjectName(QStringLiteral("tbAzioni"));
    tbAzioni->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acTutti = tbAzioni->addAction(QStringLiteral("Tutti"));
    acTutti->setObjectName(QStringLiteral("acTutti"));
    acNessuno = tbAzioni->addAction(QStringLiteral("Nessuno"));
    acNessuno->setObjectName(QStringLiteral("acNessuno"));
    acInverti = tbAzioni->addAction(QStringLiteral("Inverti selezione"));
    acInverti->setObjectName(QStringLiteral("acInverti"));
    // A tool bar draws no underline: each action's letter is its Alt shortcut.
    acTutti->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
    acNessuno->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    acInverti->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
    // The actions are reached with Tab like the rest of the window.
    // The tooltip names the shortcut, which the tool bar does not show.
    for (QAction *a : {acTutti, acNessuno, acInverti}) {
        a->setToolTip(QStringLiteral("%1 (%2)").arg(a->text(), a->shortcut().toString(QKeySequence::NativeText)));
        // widgetForAction can return null, so the focus policy is set only where there is a
        // widget.
        if (QWidget *w = tbAzioni->widgetForAction(a))
            w->setFocusPolicy(Qt::TabFocus);
    }
    clCls = new QListWidget(paClient);
    clCls->setObjectName(QStringLiteral("clCls"));
    ClientLayout->addWidget(tbAzioni);
    ClientLayout->addWidget(clCls, 1);
    // OK stays off until some class is checked.
    buOk->setEnabled(false);

    connect(acTutti, &QAction::triggered, this, [this] { ImpostaTutti(true); });
    connect(acNessuno, &QAction::triggered, this, [this] { ImpostaTutti(false); });
    connect(acInverti, &QAction::triggered, this, [this] {
        for (int i = 0; i < clCls->count(); ++i) {
            QListWidgetItem *voce = clCls->item(i);
            // Signals are not blocked here, so each item change calls AggiornaOk once, and the
            // call after the loop runs it once more.
            voce->setCheckState(voce->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        AggiornaOk();
    });
    connect(clCls, &QListWidget::itemChanged, this, [this] { AggiornaOk(); });
}

void TfmDokSelClassi::showEvent(QShowEvent *event)
{
    TfmQxOkCancel::showEvent(event);
    // m_caricato keeps later shows from reloading the list and wiping the operator's ticks.
    if (!m_caricato)
        CaricaClassi();
}

void TfmDokSelClassi::CaricaClassi()
{
    m_caricato = true;
    const QList<TDokClasse> classi =
        TDokFineAnno::Classi(m_db, CodMecc, AnnoScolastico, TipoScuola, TipoExport, IdSessione);
    // Classes of one code at two sites may share their names: then each says its site.
    QSet<QString> sedi;
    for (const TDokClasse &c : classi)
        sedi.insert(c.Sede);
    // If the classes come from sites A and B, each row reads "text   (A)" or "text   (B)". With a
    // single site, the text stands alone.
    const bool conSede = sedi.size() > 1;
    // The blocker stops the clear and the new items from calling AggiornaOk once per item. It is
    // called once at the end instead.
    const QSignalBlocker blocco(clCls);
    clCls->clear();
    for (const TDokClasse &c : classi) {
        auto *voce = new QListWidgetItem(conSede ? c.Testo() + QStringLiteral("   (") + c.Sede + QLatin1Char(')')
                                                 : c.Testo(),
                                         clCls);
        voce->setToolTip(c.Sede);
        // The class id goes into Qt::UserRole, where CanAccept reads it.
        voce->setData(Qt::UserRole, c.Id);
        voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
        voce->setCheckState(Qt::Unchecked);
    }
    AggiornaOk();
}

void TfmDokSelClassi::ImpostaTutti(bool Spunta)
{
    {
        // The blocker ends with this block, so AggiornaOk runs only after all the items are set.
        const QSignalBlocker blocco(clCls);
        for (int i = 0; i < clCls->count(); ++i)
            clCls->item(i)->setCheckState(Spunta ? Qt::Checked : Qt::Unchecked);
    }
    AggiornaOk();
}

void TfmDokSelClassi::AggiornaOk()
{
    bool qualcuna = false;
    // The loop stops at the first checked item.
    for (int i = 0; i < clCls->count() && !qualcuna; ++i)
        qualcuna = clCls->item(i)->checkState() == Qt::Checked;
    buOk->setEnabled(qualcuna);
    // Return goes on as soon as there is something to go on with.
    buOk->setDefault(qualcuna);
}

// If classes 12 and 15 are checked, m_classi becomes "12, 15". With none checked it returns false
// and shows no message, since OK is off then.
bool TfmDokSelClassi::CanAccept()
{
    QStringList ids;
    for (int i = 0; i < clCls->count(); ++i)
        if (clCls->item(i)->checkState() == Qt::Checked)
            ids << QString::number(clCls->item(i)->data(Qt::UserRole).toInt());
    m_classi = ids.join(QStringLiteral(", "));
    return !ids.isEmpty();
}
