#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QPushButton;
class TQxInteraction;

// The operator confirms (or chooses) the school order of a site among the known
// types; on "Conferma" the dialog stores it with every booking-code row of the site.
class TfmDokTipoScuola : public QDialog
{
    Q_OBJECT
public:
    TfmDokTipoScuola(const QSqlDatabase &Db, TQxInteraction &Interazione, QWidget *parent = nullptr);

    void SetCodMecc(const QString &CodMecc) { m_codMecc = CodMecc; }
    QString CodMecc() const { return m_codMecc; }
    // The initial choice of the type box; a text that is not one of the items
    // leaves it without a choice.
    void SetTipo(const QString &Tipo);
    // Offers only these of the known types (a year-end run cannot use the
    // others); the choice is cleared when it is not among them.
    void SetTipiAmmessi(const QStringList &Tipi);

    QLabel *laTipoScuola;
    QLabel *lascuola;
    QComboBox *cbTipoScuola;
    QPushButton *buConferma;
    QPushButton *buAnnulla;

private slots:
    void buConfermaClick();

private:
    QSqlDatabase m_db;
    TQxInteraction &m_interazione;
    QString m_codMecc;
};
