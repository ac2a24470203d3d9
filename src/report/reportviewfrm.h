#pragma once

#include "arhivporocil.h"

#include <QDialog>
#include <QList>

class PogledPorocila;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTreeView;
class WorkingState;

// "Seznam poročil": the archived reports of sent lists, newest first, each with the company its
// report names; selecting one shows it. The list can be narrowed to the reports of the selected
// company. It is read afresh at every showing, with nothing selected; the view keeps what it
// showed.
class TReportViewFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TReportViewFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    // The model's columns.
    enum Stolpec { Ime, Podjetje };
    // The role of a report's file name as the system gives it (QByteArray).
    static constexpr int VlogaDatoteke = Qt::UserRole;

    QLabel *Label1 = nullptr;
    QCheckBox *SamoPodjetje1 = nullptr; // only the selected company's reports
    QTreeView *List1 = nullptr;
    QStandardItemModel *seznam = nullptr; // what List1 shows
    QSplitter *Splitter1 = nullptr;
    PogledPorocila *Web1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Natisni"
    QPushButton *Button1 = nullptr; // "V redu"

    // The archive folder: the program folder's "Porocila".
    QString mapaArhiva() const;
    // Reads the archive folder and fills the list; nothing selected.
    void napolniSeznam();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void prikaziSeznam();
    void izbrano();

    WorkingState &m_stanje;
    QList<PorociloVArhivu> m_porocila;
};

extern TReportViewFrm1 *ReportViewFrm1;
