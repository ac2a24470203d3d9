/*
 * Hands a path from a later start of the program to the running one over a local socket. predaj
 * connects, retrying until one deadline, writes the path's encoded bytes followed by a NUL and
 * waits for a single receipt byte. Sprejemnik accepts connections and drops peers of another user.
 * It collects bytes up to the NUL, answers with the receipt and disconnects. Only then does it
 * emit seznam, from a queued call.
 */
#include "predaja.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace predaja {

namespace {
// A path ends with a NUL, which no path holds; a longer message is no path of ours.
constexpr qsizetype najvecBajtov = 1 << 16;
// The one byte the receiver sends back once it has a whole path; predaj reports success only when
// it reads exactly this byte.
constexpr char potrdilo = '1';

// True only when the kernel reports the peer's credentials and their user id equals this
// process's; a failed query counts as a stranger.
bool istiUporabnik(qintptr deskriptor) {
    struct ucred kdo {};
    socklen_t dolzina = sizeof kdo;
    return ::getsockopt(static_cast<int>(deskriptor), SOL_SOCKET, SO_PEERCRED, &kdo, &dolzina) ==
               0 &&
           kdo.uid == ::getuid();
}
} // namespace

bool predaj(const QString &vticnica, const QString &pot, std::chrono::milliseconds cakanje) {
    const QDeadlineTimer rok(cakanje);
    QLocalSocket s;
    for (;;) {
        s.connectToServer(vticnica);
        // Each attempt waits only for what is left of the single deadline, so retries never
        // stretch the whole wait beyond cakanje.
        if (s.waitForConnected(static_cast<int>(rok.remainingTime())))
            break;
        if (rok.hasExpired())
            return false;
        QThread::msleep(50);
    }
    s.write(QFile::encodeName(pot) + '\0');
    if (!s.waitForBytesWritten(static_cast<int>(rok.remainingTime())))
        return false;
    // A close or timeout before any byte arrives gives false.
    while (s.bytesAvailable() < 1)
        if (!s.waitForReadyRead(static_cast<int>(rok.remainingTime())))
            return false;
    return s.read(1) == QByteArray(1, potrdilo);
}

Sprejemnik::Sprejemnik(QObject *parent) : QObject(parent), m_streznik(new QLocalServer(this)) {
    m_streznik->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_streznik, &QLocalServer::newConnection, this, &Sprejemnik::sprejmi);
}

bool Sprejemnik::poslusaj(const QString &vticnica) {
    if (m_streznik->listen(vticnica))
        return true;
    QLocalServer::removeServer(vticnica);
    return m_streznik->listen(vticnica);
}

void Sprejemnik::sprejmi() {
    while (QLocalSocket *s = m_streznik->nextPendingConnection()) {
        // Each accepted socket deletes itself once disconnected, which also covers the disconnect
        // after the receipt below.
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!istiUporabnik(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            // Peeks one byte past the limit. With no NUL yet, up to najvecBajtov bytes mean the
            // path is still arriving; najvecBajtov + 1 bytes without a NUL end the connection.
            const QByteArray prejeto = s->peek(najvecBajtov + 1);
            const qsizetype konec = prejeto.indexOf('\0');
            if (konec < 0) {
                if (prejeto.size() > najvecBajtov)
                    s->abort();
                return;
            }
            // Consumes the path and its NUL; the path itself is taken from the peeked copy.
            s->read(konec + 1);
            // The receipt first: the sender ends at once, whatever the window does with it.
            s->write(QByteArray(1, potrdilo));
            s->disconnectFromServer();
            // Taking the list up opens dialogs; their event loops must not run inside this
            // socket's signal.
            QMetaObject::invokeMethod(
                this, [this, pot = QFile::decodeName(prejeto.left(konec))] { Q_EMIT seznam(pot); },
                Qt::QueuedConnection);
        });
    }
}

} // namespace predaja
