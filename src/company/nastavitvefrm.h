#pragma once

#include "nastavitve.h"
#include "podjetje.h"

#include <QDialog>
#include <QLineEdit>

#include <array>
#include <functional>
#include <vector>

class BazaPodjetij;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class WorkingState;

// A text field that reports clicks and leaving, and may pass the focus on with Enter.
class TPolje : public QLineEdit {
    Q_OBJECT
public:
    explicit TPolje(QWidget *parent = nullptr) : QLineEdit(parent) {}
    bool enterNaprej = false; // Enter moves the focus to the next control

Q_SIGNALS:
    void kliknjeno();
    void zapuscen();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// The company register: add, edit and delete companies, set their mail account, send a test
// mail. It works on the register it is given and shares its current row; `stanje` is the
// working state whose company flag it reads and sets and into which a test mail's account goes.
class TNastavitveFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TNastavitveFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    // The register to work on. Not owned.
    void nastaviBazo(BazaPodjetij *baza);
    // Sends a test mail with the account just copied into the working state, in a window that
    // stays usable beside this modal dialog (given as `lastnik`). Set by whoever creates it.
    std::function<void(QDialog *lastnik)> posljiTestniMail;

    nastavitve::StanjeVrstice stanje() const { return m_stanje; }
    // The company as the fields show it now (ID 0).
    Podjetje polja() const;
    // A row is being added or edited and its fields differ from what it showed at first.
    bool imaNeshranjeno() const;

    // Controls, in tab order.
    QListWidget *LookupList1 = nullptr;
    TPolje *Naziv1 = nullptr;
    TPolje *Naslov1 = nullptr;
    TPolje *E_mail1 = nullptr;
    TPolje *Davcna1 = nullptr;
    TPolje *Pogodba1 = nullptr;
    TPolje *DBEdit1 = nullptr;
    TPolje *DBEdit2 = nullptr;
    TPolje *DBEdit3 = nullptr;
    TPolje *smtp1 = nullptr;
    TPolje *port1 = nullptr;
    QComboBox *sec_type1 = nullptr;
    QCheckBox *user_required1 = nullptr;
    TPolje *username1 = nullptr;
    TPolje *pass1 = nullptr;
    QPushButton *TestBtn1 = nullptr;
    QPushButton *Add1 = nullptr;
    QPushButton *OKBtn1 = nullptr;
    QPushButton *New1 = nullptr;
    QPushButton *Delete1 = nullptr;
    QPushButton *DefaultBtn1 = nullptr;

    // Commands.
    void FormShow();
    void DataSetInsert1Execute();
    void DataSetDelete1Execute();
    void Add1Click();
    void Button1Click();
    bool FormCloseQuery();
    void DefaultBtn1Click();
    void TestBtn1Click();
    void Pogodba1Exit();
    void Pogodba1Click();
    void Davcna1Click();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    BazaPodjetij *baza() const;
    void zgradi();
    void prikazi(const Podjetje &p);
    void napolniSeznam();
    void pokaziTrenutno();
    void oznaciVSeznamu();
    void premakniNa(qint64 id);
    void spremenjeno();
    bool shrani();
    bool zapustiVrstico();
    void seznamIzbran(QListWidgetItem *item);
    void posodobi();
    void omejiDolzine();

    WorkingState &m_delovno;
    BazaPodjetij *m_baza = nullptr;
    std::vector<Podjetje> m_vrstice; // in the table's current order
    nastavitve::StanjeVrstice m_stanje = nastavitve::StanjeVrstice::Prikaz;
    Podjetje m_izhodisce;  // what the row showed before the first change
    bool m_polnim = false; // fields filled by the program, not the user
    // The control of each field, in the order of poljaPodjetja.
    std::array<QWidget *, std::tuple_size_v<decltype(poljaPodjetja)>> m_kontrole{};
};

extern TNastavitveFrm1 *NastavitveFrm1;
