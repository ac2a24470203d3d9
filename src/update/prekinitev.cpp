#include "prekinitev.h"

#include <sys/socket.h>

void Prekinitev::sprozi() {
    m_sprozena = true;
    const std::lock_guard<std::mutex> z(m_zaklep);
    // A socket is taken off the set before it is closed, so its number is never someone else's.
    for (const int v : m_vticniki)
        ::shutdown(v, SHUT_RDWR);
    if (m_zbudi)
        m_zbudi();
}

bool Prekinitev::dodajVticnik(int vticnik) {
    const std::lock_guard<std::mutex> z(m_zaklep);
    if (m_sprozena)
        return false;
    m_vticniki.insert(vticnik);
    return true;
}

void Prekinitev::odstraniVticnik(int vticnik) {
    const std::lock_guard<std::mutex> z(m_zaklep);
    m_vticniki.erase(vticnik);
}

void Prekinitev::nastaviBujenje(std::function<void()> zbudi) {
    const std::lock_guard<std::mutex> z(m_zaklep);
    m_zbudi = std::move(zbudi);
}
