#pragma once

#include "izid.h"
#include "obdelava.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QButtonGroup;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class WorkingState;

// The processing dialog "Obdelava": the payment date is confirmed against the register, the payer
// kind chosen, and the list in the working state processed.
class TObdelavaFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TObdelavaFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    // Prepares the dialog for a list just taken up, as every way of taking one up does: today's
    // date, enabled; the confirmation enabled; no payer kind, the payer group disabled;
    // "&Obdelaj" disabled. A list taken up afresh is never a repeat, so `error` is cleared too.
    void pripravi();

    // Processing stopped on a row that needs manual correction; read by the list opening.
    bool error = false;
    // The list taken up, and the writers that its processing hands the rows to (the corrected
    // list and the report); set by the list opening before the dialog is shown. Without it the
    // dialog processes the list held as lines in the state's `seznam`.
    std::optional<VirSeznama> vir;
    std::vector<PrejemnikVrstic *> prejemniki;
    // The outcome of the last processing; its grid rows go to the manual entry grid.
    const RezultatObdelave &rezultat() const { return m_rezultat; }
    // Lets go of the last outcome and of the list: its grid rows hold the list's text.
    void pozabiRezultat() {
        m_rezultat = {};
        vir.reset();
        prejemniki.clear();
    }

    // Set by whoever creates the dialog: the number of lists already sent for a payment date
    // ("dd.MM.yyyy") and a company tax number, from the payment-date register.
    std::function<Izid<int>(const QString &datum, const QString &davcna)> steviloDatumov;
    // Set by whoever creates the dialog: the list was typed in the manual entry grid, so its
    // empty line 0 gets the header record.
    std::function<bool()> jeRocniVnos;

    // Copies of the selected company, taken at every showing.
    QString naziv, naslov, e_mail, davcna, pogodba;
    // Lists already sent for the confirmed date; this list's submission number is index + 1.
    int index = 0;
    QString datum;       // date of the header record, "ddMMyyyy"
    QString tip;         // payer part of the header record, "F;0088" or "P;0087"
    bool doExit = false; // the user answered No to a check: processing stopped

    QTabWidget *PageControl1 = nullptr;
    QWidget *Parametri1 = nullptr; // the page "Parametri in obdelava"
    QLabel *Label1 = nullptr;
    QLabel *ImeDatoteke1 = nullptr;
    QLabel *Label2 = nullptr;
    QDateEdit *DatePicker1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *DatumOpomba1 = nullptr;
    QGroupBox *PlacnikGroup1 = nullptr;
    QList<QRadioButton *> PlacnikItems; // the group's items; the payer kind is the item index
    QPushButton *ParametriOK1 = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Infotxt1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *ProgressTxt1 = nullptr;

    // The selected payer kind, -1 when none is.
    int placnikIndex() const;

    void FormShow();
    void FormActivate();
    void SpeedButton1Click();
    void PlacnikGroup1Click();
    void ImeDatoteke1Click();
    void ParametriOK1Click();

    // No close while processing runs: the caller reads its outcome only once it has ended.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void zgradi();
    void izbrisiPlacnik();
    void napredek(qsizetype pozicija, qsizetype maksimum, const QString &besedilo);

    WorkingState &m_stanje;
    RezultatObdelave m_rezultat;
    QButtonGroup *m_placniki = nullptr;
    bool m_obdeluje = false;
    QElapsedTimer m_osvezeno; // the last showing of progress
};

extern TObdelavaFrm1 *ObdelavaFrm1;
