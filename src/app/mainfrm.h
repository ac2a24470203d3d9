#pragma once

#include "baza.h"
#include "okolje.h"
#include "workingstate.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <optional>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QStatusBar;
class QWindow;

// The main window: menu, status bar and the start-up sequence. It inherits the shared working
// state, so other windows read `MainFrm1->seznam` and the logic takes it as WorkingState&.
class TMainFrm1 : public QMainWindow, public WorkingState {
    Q_OBJECT
public:
    // `programFile` stands for the running program file (tests give one in a folder of their
    // own); empty means the real one.
    explicit TMainFrm1(QWidget *parent = nullptr, const QString &programFile = {});
    ~TMainFrm1() override;

    // Menu "&Datoteka".
    QMenu *Datoteka1 = nullptr;
    QAction *Izberipodjetje1 = nullptr;
    QAction *Uvozi1 = nullptr;
    // "Zadnji seznami": the last lists opened, the newest first.
    QMenu *ZadnjiSeznami1 = nullptr;
    QAction *RocniVnos1 = nullptr;
    QAction *Poslji1 = nullptr;
    QAction *Izhod1 = nullptr;
    // Menu "&Poročilo".
    QMenu *Porocilo1 = nullptr;
    QAction *Report1 = nullptr;
    QAction *SeznamPorocil1 = nullptr;
    QAction *PoslaniSeznami1 = nullptr;
    // "&Nastavitve" is a command on the menu bar itself.
    QAction *Nastavitve1 = nullptr;
    // Menu "Pomoč".
    QMenu *Pomoc1 = nullptr;
    QAction *Navodila1 = nullptr;
    QAction *SplosniPogoji1 = nullptr;
    QAction *Oprogramu2 = nullptr;
    QAction *updateMenu1 = nullptr;

    // Status bar panels: 0 kind of the open list file, 1 its name, 2 the selected company.
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 3> Panels{};

    // The open dialog of "&Uvozi": one existing list file.
    QFileDialog *OpenDlg1 = nullptr;

    // The command-line arguments after the program name; they decide the start-up choice.
    QStringList argumenti;

    // Window events.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDestroy();

    // Menu commands.
    virtual void Izberipodjetje1Click();
    void Uvozi1Click();
    void RocniVnos1Click();
    void Poslji1Click();
    void Izhod1Click();
    virtual void Report1Click();
    void SeznamPorocil1Click();
    void PoslaniSeznami1Click();
    void Nastavitve1Click();
    void Navodila1Click();
    virtual void SplosniPogoji1Click();
    void Oprogramu1Click(); // the about box, from the menu item Oprogramu2
    void updateMenu1Click();

    // Takes up one list file and processes it (mainfrm_seznam.cpp). False: the list was
    // corrected in the manual entry grid and the correction file awaits processing.
    virtual bool fileIsSelected(const QString &path);
    // The one import routine of every way in (menu, drop, command line, manual entry): the
    // processing dialog prepared, the list at `pot` taken up, then the correction file while
    // the grid confirms corrections.
    void uvoziSeznam(const QString &pot);
    // The same for a list file the user chose (menu, drop, command line): not a typed list.
    void uvoziDatoteko(const QString &pot);
    // Files dropped on the window, local paths in the order given.
    virtual void AcceptFiles(const QStringList &paths);
    // A list handed over by a second start of the program (empty: none): the window comes to the
    // front and takes the list up as a dropped one, or says that it is busy.
    void sprejmiSeznam(const QString &pot);
    // A list from "Zadnji seznami"; one that is gone leaves the menu with a message.
    void odpriZadnjiSeznam(const QString &pot);

    // Settings file and proxy.
    void upgrade_INI();
    bool getProxy(QString &Host, qint32 &Port, bool &ProxyEnabled);

    // The company database (mainfrm_baza.cpp).
    // Opens it at creation for exclusive use; called only when pathName + "data.mdb" exists.
    // A failure shows an error box and the program goes on without a database.
    virtual bool odpriBazoObUstvarjanju();
    // Opens it for reading and writing at the start-up choice unless it is open; false when
    // it cannot be opened (the start-up choice then waits for a later activation).
    virtual bool odpriBazoObAktivaciji();
    virtual bool bazaOdprta() const;
    virtual int steviloPodjetij();
    virtual void zapriBazo();
    // The connection with the company table and the payment-date register.
    BazaPodjetij baza;
    // Brings the company table up to date; a failure shows an error box.
    bool upgrade_db();
    static QString EnDeCrypt(const QString &Value) { return ::EnDeCrypt(Value); }

Q_SIGNALS:
    // The window was closed: the run ends.
    void zaprto();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void zgradiOkno();
    void zgradiMeni();
    void zgradiOpenDlg();
    void napolniZadnjeSeznami();
    // The list at `pot` heads "Zadnji seznami" and its folder is where the open dialog starts.
    void zapomniSeznam(const QString &pot);
    // A dialog or message box of ours is open, or an import is under way.
    bool zaposleno() const;
    void prviPrikaz();
    void izbiraObZagonu();
    void obSpremembiFokusa(QWindow *okno);

    QString m_programFile;
    ProgramskaDatoteka m_program;
    bool m_prikazano = false;
    bool m_prvaAktivacija = false;
    bool m_izbiraTece = false;
    bool m_uvozTece = false;
    // Whether the last other window of ours that had the focus was modal; nothing when the
    // main window had it last. Decides which activations count.
    std::optional<bool> m_prejsnjeModalno;
};

extern TMainFrm1 *MainFrm1;
