#pragma once

#include "posodobitev.h"

#include <QObject>

#include <memory>

class QThread;

// What a check found, handed from its thread to the window.
struct RezultatPosodobitve {
    IzidPosodobitve izid = IzidPosodobitve::Prekinjeno;
    QString appVer;
    QString dllVer;
    QStringList ftpVer;
    bool knjizniceZamenjane = false;
    QString razlog;
    QString obvestilo;
};

// Runs one check at a time on a thread of its own, so the window that shows it keeps painting
// and answering while the network is slow. The thread only reports: what the window shows and
// how the check ended arrive as signals on the thread of this object.
class PreverjanjeVOzadju : public QObject {
    Q_OBJECT
public:
    explicit PreverjanjeVOzadju(QObject *parent = nullptr);
    ~PreverjanjeVOzadju() override; // stops a check that still runs

    // Tests only: set on the Posodobitev of each check before it starts.
    std::function<void(Posodobitev &)> pripraviPosodobitev;

    // Starts a check; a check that still runs is stopped first.
    void zacni(PosodobitevMape mape, PosodobitevNastavitve nastavitve, bool pasivno);
    // Stops the running check and waits for its thread, which ends at once: no wait on the
    // network outlasts a stop. Its files are cleaned away; its end is not reported.
    void ustavi();
    bool tece() const;

Q_SIGNALS:
    void prikaz(const Prikaz &p);
    void koncano(const RezultatPosodobitve &r);

private:
    QThread *m_nit = nullptr;
    std::shared_ptr<Posodobitev> m_posodobitev;
    // Reports of a stopped check that are still on their way are dropped by this count.
    quint64 m_rod = 0;
};
