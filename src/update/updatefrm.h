#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class PreverjanjeVOzadju;
class QLabel;
class QProgressBar;
class QPushButton;
class WorkingState;
struct Prikaz;
struct RezultatPosodobitve;

// The update window "Posodabljanje": each showing checks the update server once and puts in
// place what it offers. The check runs on a thread of its own (PreverjanjeVOzadju), so the
// window paints and its button answers all the while; closing the window stops the check.
class TUpdateFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateFrm1(WorkingState &stanje, QWidget *parent = nullptr);
    ~TUpdateFrm1() override;

    QLabel *Status1 = nullptr;
    QProgressBar *Progress1 = nullptr;
    QLabel *ProgressTxt1 = nullptr;
    QPushButton *OKBtn1 = nullptr;

    // The results of the last check.
    QString appVer;
    QString dllVer;

    // Ends the program; the shell sets it.
    std::function<void()> zapriProgram;
    // Starts the program file anew after an update; false when it could not be started.
    std::function<bool(const QString &programFile)> zazeniProgram;
    // The program was installed by the system's package manager, which keeps it current: the
    // window only says so. The shell sets it.
    bool paket = false;

    // Whether the start of the program checks for updates: a delivery with an update server,
    // not installed from a package.
    bool preverjaObZagonu() const;

    // The check itself.
    PreverjanjeVOzadju &preverjanje() const { return *m_preverjanje; }

    // Closing, in any way: a check that runs is stopped, then the closing actions run.
    void done(int r) override;

Q_SIGNALS:
    // A check has ended, whichever way; the window may still be open.
    void preverjanjeKoncano();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void preveriPosodobitev();
    void poPreverjanju(const RezultatPosodobitve &r);
    void ponovnoZazeni();
    // What closing the window does: the version file is deleted.
    void zapiralneAkcije();
    void prikazi(const Prikaz &p);
    // A check that ends with a text for the user: it stays until the button is pressed.
    void koncajZBesedilom(const QString &besedilo);

    WorkingState &m_stanje;
    PreverjanjeVOzadju *m_preverjanje;
    bool m_pasivno = true;
    bool m_tece = false;
    bool m_aktivirano = false;
};

extern TUpdateFrm1 *UpdateFrm1;
