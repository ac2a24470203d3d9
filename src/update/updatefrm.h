#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class Posodobitev;
class QLabel;
class QProgressBar;
class QPushButton;
class WorkingState;
struct Prikaz;

// The update window "Posodabljanje": each showing checks the update server once and puts in
// place what it offers (Posodobitev does the work; this window shows it and asks).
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

    // Closing, in any way: refused while a check runs, else the closing actions run first.
    void done(int r) override;

Q_SIGNALS:
    // A check has ended, whichever way; the window may still be open.
    void preverjanjeKoncano();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormActivate();
    void preveriPosodobitev();
    void ponovnoZazeni();
    // What closing the window does: the connection is closed, the version file deleted.
    void zapiralneAkcije();
    void prikazi(const Prikaz &p);
    void utrip();

    WorkingState &m_stanje;
    std::unique_ptr<Posodobitev> m_posodobitev;
    bool m_pasivno = true;
    bool m_tece = false;
    bool m_aktivirano = false;
    QElapsedTimer m_zadnjiUtrip;
};

extern TUpdateFrm1 *UpdateFrm1;
