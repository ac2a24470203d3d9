/*
 * Writes handed-over buffers to the device on a worker thread, in order, with all shared state
 * under one mutex and one condition variable that every wait uses. oddaj() queues a piece and
 * gives back a buffer the worker has already written. delaj() takes one piece at a time and writes
 * it with the lock released. pocakaj() and the destructor both wait until the queue is empty and
 * no write is running.
 */
#include "pisanjevozadju.h"

#include <QIODevice>

PisanjeVOzadju::PisanjeVOzadju(QIODevice &izhod) : m_izhod(izhod) {}

PisanjeVOzadju::~PisanjeVOzadju() {
    if (!m_nit.joinable())
        return;
    {
        const std::lock_guard zaklep(m_m);
        m_konec = true;
    }
    m_sprememba.notify_all();
    m_nit.join();
}

bool PisanjeVOzadju::zadnji(const char *b, qsizetype n) {
    if (m_nit.joinable()) {
        oddaj(QByteArray(b, n), n);
        return pocakaj();
    }
    m_ok = m_ok && (n <= 0 || m_izhod.write(b, n) == n);
    return m_ok;
}

QByteArray PisanjeVOzadju::oddaj(QByteArray b, qsizetype n) {
    if (!m_nit.joinable())
        m_nit = std::thread([this] { delaj(); });
    const qsizetype velikost = b.size();
    QByteArray naslednji;
    {
        std::unique_lock zaklep(m_m);
        // At most two pieces wait at a time; a third call blocks until the worker takes one off
        // the queue.
        m_sprememba.wait(zaklep, [this] { return m_vrsta.size() < 2; });
        m_vrsta.push_back({std::move(b), n});
        if (!m_prosti.empty()) {
            naslednji = std::move(m_prosti.back());
            m_prosti.pop_back();
        }
    }
    m_sprememba.notify_all();
    if (naslednji.size() != velikost)
        naslednji = QByteArray(velikost, Qt::Uninitialized);
    return naslednji;
}

bool PisanjeVOzadju::pocakaj() {
    std::unique_lock zaklep(m_m);
    m_sprememba.wait(zaklep, [this] { return m_vrsta.empty() && !m_pise; });
    return m_ok;
}

void PisanjeVOzadju::delaj() {
    std::unique_lock zaklep(m_m);
    for (;;) {
        m_sprememba.wait(zaklep, [this] { return !m_vrsta.empty() || m_konec; });
        if (m_vrsta.empty())
            return; // the end, with everything written
        Kos k = std::move(m_vrsta.front());
        m_vrsta.pop_front();
        m_pise = true;
        // After a failed write, later pieces are still taken off the queue but not written, so
        // pocakaj() can return.
        const bool pisi = m_ok;
        zaklep.unlock();
        const bool ok = !pisi || k.n <= 0 || m_izhod.write(k.bajti.constData(), k.n) == k.n;
        zaklep.lock();
        m_ok = m_ok && ok;
        m_pise = false;
        m_prosti.push_back(std::move(k.bajti));
        m_sprememba.notify_all();
    }
}
