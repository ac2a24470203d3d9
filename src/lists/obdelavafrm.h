#pragma once

#include "izid.h"
#include "obdelava.h"

#include <QDialog>

#include <functional>

class WorkingState;

// The processing dialog "Obdelava": the payment date is confirmed against the register, the payer
// kind chosen, and the list in the working state processed.
class TObdelavaFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TObdelavaFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    // Prepares the dialog for a list just taken up, as every way of taking one up does: today's
    // date, enabled; the confirmation enabled; no payer kind, the payer group disabled;
    // "&Obdelaj" disabled.
    void pripravi();

    // Processing stopped on a row that needs manual correction; read by the list opening.
    bool error = false;
    // The outcome of the last processing; its grid rows go to the manual entry grid.
    const RezultatObdelave &rezultat() const { return m_rezultat; }

    // Set by whoever creates the dialog: the number of lists already sent for a payment date
    // ("dd.MM.yyyy") and a company tax number, from the payment-date register.
    std::function<Izid<int>(const QString &datum, const QString &davcna)> steviloDatumov;
    // Set by whoever creates the dialog: the list was typed in the manual entry grid, so its
    // empty line 0 gets the header record.
    std::function<bool()> jeRocniVnos;

private:
    WorkingState &m_stanje;
    RezultatObdelave m_rezultat;
};

extern TObdelavaFrm1 *ObdelavaFrm1;
