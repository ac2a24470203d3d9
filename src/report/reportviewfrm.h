#pragma once

#include <QDialog>

class PogledPorocila;
class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class QStringListModel;
class WorkingState;

// "Seznam poročil": the archived reports of sent lists, newest first; selecting one shows it.
// The list is read afresh at every showing, with nothing selected; the view keeps what it showed.
class TReportViewFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TReportViewFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QListView *List1 = nullptr;
    QStringListModel *seznam = nullptr; // the names that List1 shows
    QSplitter *Splitter1 = nullptr;
    PogledPorocila *Web1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Natisni"
    QPushButton *Button1 = nullptr; // "V redu"

    // The archive folder: the program folder's "Porocila".
    QString mapaArhiva() const;
    // Fills the list from the archive folder; nothing selected.
    void napolniSeznam();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void izbrano();

    WorkingState &m_stanje;
};

extern TReportViewFrm1 *ReportViewFrm1;
