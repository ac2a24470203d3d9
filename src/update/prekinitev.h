#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

// Stops a running check from another thread (the window that closes). Every wait on the network
// ends at once: the sockets in use are shut down and the transfer loop is woken, so nothing
// waits for a server that has fallen silent.
class Prekinitev {
public:
    // Any thread; the check then ends at its next step.
    void sprozi();
    bool sprozena() const { return m_sprozena.load(); }

    // For the FTP client, on its own thread: the sockets it opens and closes, and how its
    // transfer loop is woken.
    bool dodajVticnik(int vticnik);
    void odstraniVticnik(int vticnik);
    void nastaviBujenje(std::function<void()> zbudi);

private:
    std::atomic<bool> m_sprozena{false};
    std::mutex m_zaklep;
    std::set<int> m_vticniki;
    std::function<void()> m_zbudi;
};
