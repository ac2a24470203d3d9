#include "gesloshramba.h"

#include "surovutf16.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace {

struct IzidPosla {
    bool koncan = false; // false: the time ran out
    QKeychain::Error napaka = QKeychain::OtherError;
    QByteArray podatki;
};

// Runs one job and waits for it in a local loop. The job deletes itself when it finishes, even
// after the time ran out: a backend may still call back into it, so it must outlive the wait.
IzidPosla pocakaj(QKeychain::Job *job, std::chrono::milliseconds omejitev) {
    auto izid = std::make_shared<IzidPosla>();
    auto zanka = std::make_shared<QEventLoop>();
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [izid, zanka](QKeychain::Job *j) {
        izid->koncan = true;
        izid->napaka = j->error();
        if (auto *r = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            izid->podatki = r->binaryData();
        zanka->quit();
    });
    QTimer cas;
    cas.setSingleShot(true);
    QObject::connect(&cas, &QTimer::timeout, zanka.get(), &QEventLoop::quit);
    cas.start(omejitev);
    job->start();
    // The job may have finished synchronously inside start().
    if (!izid->koncan)
        zanka->exec(QEventLoop::ExcludeUserInputEvents);
    IzidPosla rezultat = *izid;
    return rezultat;
}

} // namespace

KeychainShramba::KeychainShramba(QString storitev, std::chrono::milliseconds casovnaOmejitev)
    : m_storitev(std::move(storitev)), m_omejitev(casovnaOmejitev) {}

bool KeychainShramba::dosegljiva() {
    if (!m_dosegljiva) {
        // A store answers when reading an entry that does not exist says just that.
        const Branje b = preberi(QStringLiteral("__preizkus__"));
        m_dosegljiva = b.izid != Izid::Napaka;
    }
    return *m_dosegljiva;
}

GesloShramba::Branje KeychainShramba::preberi(const QString &kljuc) {
    auto *job = new QKeychain::ReadPasswordJob(m_storitev);
    job->setInsecureFallback(false);
    job->setKey(kljuc);
    const IzidPosla p = pocakaj(job, m_omejitev);
    if (!p.koncan)
        return {Izid::Napaka, {}};
    if (p.napaka == QKeychain::EntryNotFound)
        return {Izid::NiVnosa, {}};
    if (p.napaka != QKeychain::NoError)
        return {Izid::Napaka, {}};
    std::optional<QString> geslo = izSurovihBajtov(p.podatki);
    if (!geslo)
        return {Izid::Napaka, {}};
    return {Izid::Uspeh, *geslo};
}

bool KeychainShramba::shrani(const QString &kljuc, const QString &geslo) {
    auto *job = new QKeychain::WritePasswordJob(m_storitev);
    job->setInsecureFallback(false);
    job->setKey(kljuc);
    job->setBinaryData(vSuroveBajte(geslo));
    const IzidPosla p = pocakaj(job, m_omejitev);
    return p.koncan && p.napaka == QKeychain::NoError;
}

bool KeychainShramba::izbrisi(const QString &kljuc) {
    auto *job = new QKeychain::DeletePasswordJob(m_storitev);
    job->setInsecureFallback(false);
    job->setKey(kljuc);
    const IzidPosla p = pocakaj(job, m_omejitev);
    return p.koncan && (p.napaka == QKeychain::NoError || p.napaka == QKeychain::EntryNotFound);
}
