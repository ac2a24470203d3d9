/*
 * Writes the corrected list through one of two buffers: in windows-1250 each field becomes bytes
 * in m_bajti, and in any other encoding fields gather as UTF-16 in m_znaki and are encoded a piece
 * at a time. For a file device, full buffers go to PisanjeVOzadju, which hands a buffer back to
 * fill; other devices are written directly. zacni must come first, since it writes the header and
 * builds the ending each line gets. koncaj flushes the rest, and zapisano waits for handed writes
 * and reports any failure.
 */
#include "pisecseznama.h"

#include <QFileDevice>

#include <cstring>

namespace {

// One megabyte: the size of the byte buffer, and the amount of UTF-16 text (two bytes a unit) at
// which the text is flushed.
constexpr qsizetype Kos = 1 << 20;

} // namespace

PisecSeznama::PisecSeznama(QIODevice &izhod, KodiranjeSeznama kodiranje)
    : m_izhod(izhod), m_1250(kodiranje == KodiranjeSeznama::Windows1250), m_koder(koder(kodiranje)),
      m_bajti(Kos, Qt::Uninitialized) {
    if (qobject_cast<QFileDevice *>(&izhod))
        m_ozadje.emplace(izhod);
    if (!m_1250)
        m_znaki.reserve(Kos / 2 + 4096);
    // The mark goes into the byte buffer in every encoding, and izprazni writes that buffer before
    // any encoded text, so the mark always comes first.
    const QByteArrayView o = oznaka(kodiranje);
    dodajBajte(o.data(), o.size());
}

void PisecSeznama::zacni(QStringView glava, QStringView nacrt) {
    dodaj(Polje(glava));
    konecVrstice();
    if (m_1250) {
        m_konec = ";";
        dodaj1250(nacrt, m_konec, m_koder);
        m_konec.append("\r\n");
    } else {
        m_konecZnaki = u';' + nacrt.toString() + QStringLiteral("\r\n");
    }
}

void PisecSeznama::vrstica(const VrsticaPrehoda &v) {
    dodajAscii("POD;");
    dodaj(v.davcna);
    dodajAscii(";");
    dodaj(v.znesek);
    if (m_1250)
        dodajBajte(m_konec.constData(), m_konec.size());
    else if (m_znaki.append(m_konecZnaki); m_znaki.size() * 2 >= Kos)
        izprazni();
}

void PisecSeznama::koncaj(qsizetype) {
    if (m_ozadje && m_1250) {
        // The background writer takes the last bytes itself; the && keeps any earlier failure.
        m_zapisano = m_ozadje->zadnji(m_bajti.constData(), m_n) && m_zapisano;
        m_n = 0;
        return;
    }
    izprazni();
}

bool PisecSeznama::zapisano() {
    if (m_ozadje)
        m_zapisano = m_ozadje->pocakaj() && m_zapisano;
    return m_zapisano;
}

void PisecSeznama::dodaj(const Polje &p) {
    if (m_1250) {
        if (p.jeBajti()) {
            dodajBajte(p.bajti().data(), p.size());
        } else {
            m_kos.resize(0);
            dodaj1250(p.znaki(), m_kos, m_koder);
            dodajBajte(m_kos.constData(), m_kos.size());
        }
    } else {
        m_znaki.append(p.jeBajti() ? p.toString() : p.znaki());
    }
}

void PisecSeznama::dodajAscii(std::string_view s) {
    if (m_1250)
        dodajBajte(s.data(), qsizetype(s.size()));
    else
        m_znaki.append(QLatin1StringView(s.data(), qsizetype(s.size())));
}

void PisecSeznama::konecVrstice() {
    dodajAscii("\r\n");
}

void PisecSeznama::dodajBajte(const char *b, qsizetype n) {
    // An empty view (a list without a byte-order mark) may have no data at all.
    if (n <= 0)
        return;
    // After the flush, a piece larger than the whole buffer is written from a copy, so the bytes
    // keep their order.
    if (m_n + n > m_bajti.size()) {
        izprazni();
        if (n > m_bajti.size()) {
            pisi(QByteArray(b, n), n);
            return;
        }
    }
    std::memcpy(m_bajti.data() + m_n, b, size_t(n));
    m_n += n;
}

// Writes the first `n` bytes of `b` and gives a buffer of its size back to fill.
QByteArray PisecSeznama::pisi(QByteArray b, qsizetype n) {
    if (n <= 0)
        return b;
    if (m_ozadje)
        return m_ozadje->oddaj(std::move(b), n);
    // Once a direct write fails, later writes are skipped and the result stays false.
    if (m_zapisano)
        m_zapisano = m_izhod.write(b.constData(), n) == n;
    return b;
}

void PisecSeznama::izprazni() {
    m_bajti = pisi(std::move(m_bajti), m_n);
    m_n = 0;
    if (!m_1250 && !m_znaki.isEmpty()) {
        QByteArray b = m_koder.encode(m_znaki);
        const qsizetype n = b.size();
        pisi(std::move(b), n);
        m_znaki.resize(0);
    }
}
