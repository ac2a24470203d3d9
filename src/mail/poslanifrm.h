#pragma once

#include <QDialog>

#include <functional>

class BazaPodjetij;
class ModelOddaj;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QUrl;
class WorkingState;

// "Poslani seznami": the lists the current company has sent, the newest first, each with the
// server's receipt and the mail's Message-ID (selectable, to copy into a question to the insurer).
// It opens a list's archived report and shows the folder that holds the bytes sent. The records
// are read afresh at every showing.
class TPoslaniFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TPoslaniFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    // The company database that holds the records; set by the shell. Not owned.
    void nastaviBazo(BazaPodjetij *baza) { m_baza = baza; }
    // Opens a file or folder in the desktop's own program; false when it could not.
    std::function<bool(const QUrl &)> odpri;

    QLabel *Label1 = nullptr; // whose lists these are, or why none can be shown
    QTableView *Tabela1 = nullptr;
    ModelOddaj *model = nullptr;
    QLineEdit *Odgovor1 = nullptr;
    QLineEdit *MessageId1 = nullptr;
    QLineEdit *Sha1 = nullptr;
    QLineEdit *Utc1 = nullptr;
    QLineEdit *Verzija1 = nullptr;
    QPushButton *Porocilo1 = nullptr; // "Odpri poročilo"
    QPushButton *Mapa1 = nullptr;     // "Pokaži mapo"
    QPushButton *Zapri1 = nullptr;

    // Reads the current company's records; the newest is selected.
    void napolni();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void izbrano();
    void odpriPorocilo();
    void pokaziMapo();
    QString mapaArhiva() const;

    WorkingState &m_stanje;
    BazaPodjetij *m_baza = nullptr;
};

extern TPoslaniFrm1 *PoslaniFrm1;
