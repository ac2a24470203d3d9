#include "pisecseznama.h"

#include <QIODevice>

namespace {

constexpr qsizetype Kos = 1 << 20;

} // namespace

PisecSeznama::PisecSeznama(QIODevice &izhod, KodiranjeSeznama kodiranje)
    : m_izhod(izhod), m_1250(kodiranje == KodiranjeSeznama::Windows1250),
      m_koder(koder(kodiranje)) {
    if (m_1250)
        m_bajti.reserve(Kos + 4096);
    else
        m_znaki.reserve(Kos / 2 + 4096);
    m_bajti.append(oznaka(kodiranje));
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
        m_bajti.append(m_konec);
    else
        m_znaki.append(m_konecZnaki);
    if ((m_1250 ? m_bajti.size() : m_znaki.size() * 2) >= Kos)
        izprazni();
}

void PisecSeznama::koncaj(qsizetype) {
    izprazni();
}

void PisecSeznama::dodaj(const Polje &p) {
    if (m_1250) {
        if (p.jeBajti())
            m_bajti.append(p.bajti().data(), p.size());
        else
            dodaj1250(p.znaki(), m_bajti, m_koder);
    } else {
        m_znaki.append(p.jeBajti() ? p.toString() : p.znaki());
    }
}

void PisecSeznama::dodajAscii(std::string_view s) {
    if (m_1250)
        m_bajti.append(s.data(), qsizetype(s.size()));
    else
        m_znaki.append(QLatin1StringView(s.data(), qsizetype(s.size())));
}

void PisecSeznama::konecVrstice() {
    dodajAscii("\r\n");
}

void PisecSeznama::izprazni() {
    if (!m_1250 && !m_znaki.isEmpty()) {
        m_bajti.append(m_koder.encode(m_znaki));
        m_znaki.resize(0);
    }
    if (m_zapisano && !m_bajti.isEmpty())
        m_zapisano = m_izhod.write(m_bajti) == m_bajti.size();
    m_bajti.resize(0);
}
