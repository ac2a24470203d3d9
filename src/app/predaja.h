#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

// "Open with Taborin" while Taborin runs: a second start hands its list over a local socket
// beside the single-instance lock to the instance that holds the lock, then ends. The socket
// is reachable by this user alone: its folder is the user's own, the socket file is made for
// the owner only, and the running instance checks the peer's user before it reads a byte.
namespace predaja {

// Sends the list's path (empty: only bring the window to the front) to the instance listening
// at `vticnica` and waits for its receipt. The instance may be still starting, so a missing
// listener is tried again until `cakanje` has passed. False when nobody took the path.
bool predaj(const QString &vticnica, const QString &pot, std::chrono::milliseconds cakanje);

// The running instance's end.
class Sprejemnik : public QObject {
    Q_OBJECT
public:
    explicit Sprejemnik(QObject *parent = nullptr);
    // Listens at `vticnica`, replacing a socket file that an instance which ended without
    // cleaning up left behind (the caller holds the lock, so no one else listens there).
    bool poslusaj(const QString &vticnica);

Q_SIGNALS:
    // A second start handed over this path (absolute; empty when it had no list).
    void seznam(const QString &pot);

private:
    void sprejmi();
    QLocalServer *m_streznik;
};

} // namespace predaja
