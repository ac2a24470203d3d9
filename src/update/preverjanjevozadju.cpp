/*
 * Runs each Posodobitev check on a fresh QThread and relays its display updates and final result
 * to this object's thread as queued calls. A generation count, m_rod, is raised by every start and
 * stop, so reports still queued from a stopped check are dropped. Both zacni and the destructor
 * call ustavi first, because the thread's lambdas capture this.
 */
#include "preverjanjevozadju.h"

#include <QThread>

PreverjanjeVOzadju::PreverjanjeVOzadju(QObject *parent) : QObject(parent) {}

PreverjanjeVOzadju::~PreverjanjeVOzadju() {
    ustavi();
}

bool PreverjanjeVOzadju::tece() const {
    return m_nit && !m_nit->isFinished();
}

void PreverjanjeVOzadju::zacni(PosodobitevMape mape, PosodobitevNastavitve nastavitve,
                               bool pasivno) {
    ustavi();
    const quint64 rod = ++m_rod;
    auto pos = std::make_shared<Posodobitev>(std::move(mape));
    if (pripraviPosodobitev)
        pripraviPosodobitev(*pos);
    // Everything the thread reports is queued to this object's thread, where a stopped check's
    // reports are dropped.
    const auto porocaj = [this, rod](auto f) {
        QMetaObject::invokeMethod(
            this,
            [this, rod, f = std::move(f)] {
                // E.g. a report queued under rod 1 that arrives after ustavi raised m_rod to 2 is
                // dropped.
                if (rod == m_rod)
                    f();
            },
            Qt::QueuedConnection);
    };
    pos->obPrikazu = [this, porocaj](const Prikaz &p) { porocaj([this, p] { Q_EMIT prikaz(p); }); };
    m_posodobitev = pos;
    m_nit = QThread::create([pos, nastavitve = std::move(nastavitve), pasivno, this, porocaj] {
        const IzidPosodobitve izid = pos->preveriPosodobitev(nastavitve, pasivno);
        // The results are copied on the worker thread, so the queued call carries values rather
        // than reading pos later.
        const RezultatPosodobitve r{
            izid,        pos->appVer,   pos->dllVer, pos->ftpVer, pos->knjizniceZamenjane,
            pos->razlog, pos->obvestilo};
        porocaj([this, r] { Q_EMIT koncano(r); });
    });
    m_nit->start();
}

void PreverjanjeVOzadju::ustavi() {
    if (!m_nit)
        return;
    ++m_rod;
    // Interrupting first lets wait return promptly instead of blocking on the network.
    m_posodobitev->prekini();
    m_nit->wait();
    delete m_nit;
    m_nit = nullptr;
    m_posodobitev.reset();
}
