#pragma once

#include <QDialog>
#include <QVariant>

class QComboBox;
class QLabel;
class QPushButton;

// "Voto Religione": the operator picks (or types) the SIDI religion grade that
// stands for one of the school's grades. The run's cache lives with the flow
// (TDokMappaReligione); the window only answers one question.
class TfmDokMapTipRel : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDokMapTipRel(QWidget *parent = nullptr);

    // The key of the school grade shown in Label2.
    void SetChiave(const QString &Chiave);
    // The grade chosen on OK (the combo's text, possibly empty).
    QString Voto() const { return m_voto; }

    // The window's answer to TDokDomande::kVotoReligione: the grade, or an
    // invalid QVariant on "Annulla".
    static QVariant Ask(QWidget *owner, const QVariantMap &details);

    QLabel *Label1;
    QLabel *Label2;
    QComboBox *cbRel;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    QString m_voto;
};
