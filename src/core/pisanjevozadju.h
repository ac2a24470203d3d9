#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

// Writes buffers to a device on a thread of its own, in the order they are handed over, so that
// the system's copying of a large output into the file runs beside the work that fills the next
// buffer. The thread starts with the first piece handed over; between then and pocakaj() the
// device belongs to it alone.
class PisanjeVOzadju {
public:
    explicit PisanjeVOzadju(QIODevice &izhod);
    ~PisanjeVOzadju(); // writes what was handed over first
    PisanjeVOzadju(const PisanjeVOzadju &) = delete;
    PisanjeVOzadju &operator=(const PisanjeVOzadju &) = delete;

    // Hands over the first `n` bytes of `b`, and gives a buffer of the same size to fill next
    // (one already written, when there is one). Waits while two are still to be written, so
    // that a slow disk holds the work back rather than the memory growing.
    QByteArray oddaj(QByteArray b, qsizetype n);
    // The last piece: written at once on the calling thread when it is the only one (a small
    // output starts no thread), else handed over and waited for. False as pocakaj().
    bool zadnji(const char *b, qsizetype n);
    // Waits until everything handed over is written; the device is then the caller's again.
    // False when a write failed (then nothing after it was written).
    bool pocakaj();

private:
    struct Kos {
        QByteArray bajti;
        qsizetype n;
    };
    void delaj();

    QIODevice &m_izhod;
    std::mutex m_m;
    std::condition_variable m_sprememba;
    std::deque<Kos> m_vrsta;          // to be written, in order
    std::vector<QByteArray> m_prosti; // written, to be filled again
    bool m_pise = false;              // a piece is being written
    bool m_konec = false;
    bool m_ok = true;
    std::thread m_nit; // started with the first piece
};
