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

    // The key of the school grade shown in Label2; the SIDI grade of the same
    // text, when there is one, is proposed.
    void SetChiave(const QString &Chiave);
    // A check run: the stop button names the check, not an export.
    void SetVerifica(bool Verifica);

    // After a first cancel of the grade: offers not to ask again for it.
    void SetGiaAnnullato(bool GiaAnnullato);
    // The answer: the grade on OK, an invalid QVariant on "Annulla", or the
    // action of one of the two other buttons (TDokDomande::kVotoReligione).
    QVariant Risposta() const { return m_risposta; }

    // The window's answer to TDokDomande::kVotoReligione.
    static QVariant Ask(QWidget *owner, const QVariantMap &details);

    QLabel *Label1;
    QLabel *Label2;
    QComboBox *cbRel;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *buNonChiedere;
    QPushButton *buInterrompi;

private:
    void Rispondi(const QVariant &Risposta, int Esito);

    QVariant m_risposta;
};
