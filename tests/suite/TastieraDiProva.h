#pragma once

// What a window offers a person working from the keyboard: every control a
// letter of its own (Alt+letter), and no maximise button on a window that
// cannot grow.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

// The letter after the single '&' of a text, upper case; null without one.
inline QChar letteraAcceleratore(const QString &Testo)
{
    for (qsizetype i = 0; i + 1 < Testo.size(); ++i) {
        if (Testo.at(i) != QLatin1Char('&'))
            continue;
        if (Testo.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return Testo.at(i + 1).toUpper();
    }
    return QChar();
}

// What is wrong with the accelerators of a window: a button, check box, radio
// button, tool bar action or input field (through its label) without a letter,
// and a letter used twice, among the controls the window shows together (show
// the ones that appear later before asking). A dialog's "OK" and "Annulla" are
// Return and Esc. The widgets under Esclusi (a group nothing shows) are left out.
inline QStringList problemiAcceleratori(QWidget *Finestra, const QList<QWidget *> &Esclusi = {})
{
    QStringList problemi;
    QMap<QChar, QString> usate;
    const auto escluso = [&](const QWidget *w) {
        if (!w->isVisibleTo(Finestra))
            return true;
        for (const QWidget *e : Esclusi)
            if (e == w || e->isAncestorOf(w))
                return true;
        return false;
    };
    const auto usa = [&](const QString &Testo, const QString &Chi) {
        const QChar c = letteraAcceleratore(Testo);
        if (c.isNull())
            problemi << QStringLiteral("senza acceleratore: ") + Chi;
        else if (usate.contains(c))
            problemi << QStringLiteral("Alt+%1 due volte: %2 e %3").arg(c).arg(usate.value(c), Chi);
        else
            usate.insert(c, Chi);
    };
    const auto nome = [](const QObject *o, const QString &Testo) {
        return o->objectName() + QStringLiteral(" \"") + Testo + QLatin1Char('"');
    };

    QSet<const QAction *> azioni;
    for (QAbstractButton *b : Finestra->findChildren<QAbstractButton *>()) {
        if (escluso(b))
            continue;
        if (auto *t = qobject_cast<QToolButton *>(b)) {
            QAction *a = t->defaultAction();
            if (a && !a->text().isEmpty() && !azioni.contains(a)) {
                azioni.insert(a);
                // A tool bar draws no underline: the letter is the action's Alt shortcut.
                QString testo = a->text();
                const QKeySequence tasto = a->shortcut();
                if (letteraAcceleratore(testo).isNull() && tasto.count() == 1
                    && tasto[0].keyboardModifiers() == Qt::AltModifier)
                    testo = QStringLiteral("&") + QKeySequence(tasto[0].key()).toString();
                usa(testo, nome(a, a->text()));
            }
            continue;
        }
        const QString testo = b->text();
        if (testo.isEmpty() || testo == QLatin1String("OK") || testo == QLatin1String("Annulla"))
            continue;
        usa(testo, nome(b, testo));
    }
    QSet<const QWidget *> conEtichetta;
    for (QLabel *l : Finestra->findChildren<QLabel *>()) {
        if (escluso(l) || !l->buddy())
            continue;
        conEtichetta.insert(l->buddy());
        usa(l->text(), nome(l, l->text()));
    }
    for (QGroupBox *g : Finestra->findChildren<QGroupBox *>())
        if (!escluso(g) && !letteraAcceleratore(g->title()).isNull())
            usa(g->title(), nome(g, g->title()));
    // Input fields are reached through their label. A combo box's own line edit
    // and a spin box's are part of it.
    QList<QWidget *> campi;
    for (QComboBox *c : Finestra->findChildren<QComboBox *>())
        campi << c;
    for (QLineEdit *e : Finestra->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            campi << e;
    for (QAbstractSpinBox *s : Finestra->findChildren<QAbstractSpinBox *>())
        campi << s;
    for (QWidget *c : campi)
        if (!escluso(c) && !conEtichetta.contains(c))
            problemi << QStringLiteral("campo senza etichetta con acceleratore: ") + c->objectName();
    return problemi;
}

// A window whose size cannot change offers no maximise button.
inline bool massimizzaSenzaSenso(const QWidget *Finestra)
{
    const bool fissa = Finestra->minimumSize() == Finestra->maximumSize()
                       || (Finestra->layout() && Finestra->layout()->sizeConstraint() == QLayout::SetFixedSize);
    return fissa && Finestra->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}
