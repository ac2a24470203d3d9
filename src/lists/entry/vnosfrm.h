#pragma once

#include "listformat.h"
#include "obdelava.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class WorkingState;

// The manual entry grid "Ročni vnos podatkov": a new list typed by hand (`isManual`), or the
// rows of a processed list corrected by hand.
class TVnosFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TVnosFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    // True: a new list typed by hand ("rocni_vnos.csv"); false: a correction of the rows that
    // processing handed over (the correction file in the temporary folder).
    bool isManual = false;

    QTableView *Grid1 = nullptr;
    QPushButton *AddLine1 = nullptr; // "Dodaj vrstico"
    QPushButton *DelLine1 = nullptr; // "Odstrani vrstico"
    QLabel *PosLine1 = nullptr;
    QPushButton *OKBtn1 = nullptr;     // "V redu"
    QPushButton *CancelBtn1 = nullptr; // "Prekliči"

    // A new list: columns 1 to 3 emptied, one empty data row.
    void izprazni();
    // A correction: the grid rows of the processed list, and the encoding it was read in, in
    // which the correction file is written.
    void nastaviPopravek(MrezaVnosa vrstice, KodiranjeSeznama kodiranje);

private:
    WorkingState &m_stanje;
};

extern TVnosFrm1 *VnosFrm1;
