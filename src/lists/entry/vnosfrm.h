#pragma once

#include "listformat.h"
#include "modelvnosa.h"
#include "obdelava.h"

#include <QDialog>
#include <QModelIndex>

class QLabel;
class QPushButton;
class QTableView;
class WorkingState;
class DelegatVnosa;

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
    // which the correction file is written. The rows' messages are the blocks of `napake` from
    // line `napakeOd` on: those of the processing that handed the rows over. The window opens on
    // row `zacetnaVrstica` (0-based), the first one the user is to look at.
    void nastaviPopravek(MrezaVnosa vrstice, KodiranjeSeznama kodiranje, qsizetype napakeOd = 0,
                         qsizetype zacetnaVrstica = 0);

    // The rows of the grid (Grid1's model).
    ModelVnosa &model() { return *m_model; }

    // "Dodaj vrstico" (tag 1) adds an empty row while there are fewer than 100; "Odstrani
    // vrstico" (tag 2) removes the last one while there are more than one.
    void AddDelLineClick(int tag);
    // "V redu": writes the new manual list or the correction file and closes the window; when
    // the file cannot be written, says so and keeps the window and every row.
    void OKBtn1Click();
    // "Prekliči", Esc or closing the window. After a change it asks first: Da confirms as
    // "V redu" does, Ne drops the changes and closes, Prekliči stays. Closing writes nothing and
    // leaves `seznam` as it was.
    void reject() override;
    // Undo and redo of cell edits, pastes and rows added or removed (Ctrl+Z, Ctrl+Y).
    void razveljavi();
    void ponovi();
    // The input mask of a column's editor: eight required digits for the tax number.
    static QString Grid1GetEditMask(int stolpec);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The comment column: the window's width less 220 (less what the other columns were widened
    // by), at least 196.
    void FormResize();
    // The row numbers, the tax number and the amount keep their widths of 30, 60 and 72 pixels
    // unless the font needs more to show their content and headings whole.
    void prilagodiStolpce();
    int potrebnaSirina(int stolpec) const;
    // The focus came to the grid from another control: row 1, column 1 becomes current.
    void Grid1Enter();
    // The current cell moved: the amount reminder and the position label.
    void Grid1SelectCell(const QModelIndex &trenutna, const QModelIndex &prejsnja);
    // Enter: to the right, then to the next row, from the last comment to "V redu".
    void Grid1KeyDown();
    void obnoviRocniVnos();
    void osveziPolozaj();
    void kopiraj();
    void prilepi();
    // Ctrl+Insert: a row added as "Dodaj vrstico" adds it, its tax number made current.
    void novaVrstica();
    // Space opens the cell's editor on its text instead of typing over it.
    void uredi();
    void korakUveljavljen(qsizetype vrstica, int stolpec);

    WorkingState &m_stanje;
    ModelVnosa *m_model = nullptr;
    DelegatVnosa *m_delegat = nullptr;
    KodiranjeSeznama m_kodiranje = KodiranjeSeznama::Windows1250;
    qsizetype m_zacetnaVrstica = 0; // of the next showing
    // Rows vanishing under the current cell are no cell the user leaves.
    bool m_brezOpomina = false;
    // How much wider than their base widths the first three columns are.
    int m_siresi = 0;
};

extern TVnosFrm1 *VnosFrm1;
