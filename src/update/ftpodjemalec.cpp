#include "ftpodjemalec.h"

#include "curlknjiznica.h"
#include "prekinitev.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

struct FtpOdjemalec::Zasebno {
    Nastavitve n;
    Dogodki dog;
    std::shared_ptr<Prekinitev> prekinitev;
    const CurlKnjiznica *api = nullptr;
    CURL *h = nullptr;
    CURLM *m = nullptr;
    QByteArray osnova; // "ftp://host[:port]/folder/", encoded
    QByteArray uporabnik, geslo, proxy, caFile, caPath;
    char besediloNapake[CURL_ERROR_SIZE] = {};

    curl_socket_t kontrolna = CURL_SOCKET_BAD;
    bool povezan = false;
    bool zbiramLastnosti = false;
    QStringList lastnosti;
    // The current call is a download: a 125/150 reply starts its data transfer.
    bool prenasam = false;
    bool prenosTece = false;
    bool prenosZacet = false;
    qint64 zadnjePrejeto = -1;

    // Where the data of the current download goes, and how much of it may come.
    const Pisi *pisi = nullptr;
    qint64 najvec = 0;
    qint64 prejeto = 0;
    bool prevec = false;

    void javi(FtpStanje s) const {
        if (dog.stanje)
            dog.stanje(s);
    }

    static FtpNapaka napaka(FtpNapaka::Vrsta v, const char *opis) {
        return FtpNapaka{v, QString::fromUtf8(opis)};
    }
    FtpNapaka napaka(CURLcode rc) const {
        // Shut-down sockets fail in many ways; all of them are the stop.
        if (prekinitev->sprozena())
            return napaka(FtpNapaka::Vrsta::Prekinjeno, "stopped");
        return napaka(vrsta(rc), besediloNapake[0] ? besediloNapake : api->easy_strerror(rc));
    }

    static FtpNapaka::Vrsta vrsta(CURLcode rc) {
        using V = FtpNapaka::Vrsta;
        switch (rc) {
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
            return V::NiDatoteke;
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_QUOTE_ERROR:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_FTP_WEIRD_SERVER_REPLY:
        case CURLE_FTP_WEIRD_PASS_REPLY:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_PRET_FAILED:
            return V::Streznik;
        case CURLE_USE_SSL_FAILED:
            return V::BrezTls;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_SHUTDOWN_FAILED:
            return V::Tls;
        case CURLE_PARTIAL_FILE:
            return V::Nepopolna;
        case CURLE_ABORTED_BY_CALLBACK:
            return V::Prekinjeno;
        case CURLE_WRITE_ERROR:
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_NOT_BUILT_IN:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return V::Lokalno;
        default:
            return V::Povezava;
        }
    }

    // --- libcurl's callbacks ---

    static int razhroscevanje(CURL *, curl_infotype vrsta, char *podatki, size_t dolzina,
                              void *kazalec) {
        // Only the server's replies are read. The commands sent (which include the password)
        // are neither kept nor shown.
        if (vrsta == CURLINFO_HEADER_IN)
            static_cast<Zasebno *>(kazalec)->odgovor(QByteArray(podatki, qsizetype(dolzina)));
        return 0;
    }

    void odgovor(const QByteArray &vrstica) {
        if (!povezan) {
            povezan = true;
            javi(FtpStanje::Povezan);
        }
        if (zbiramLastnosti && vrstica.startsWith(' ')) {
            const QByteArray beseda = vrstica.trimmed().split(' ').value(0).toUpper();
            lastnosti << QString::fromLatin1(beseda);
        }
        if (vrstica.size() < 4 || vrstica[3] == '-')
            return;
        bool stevilo = false;
        const int koda = vrstica.left(3).toInt(&stevilo);
        if (!stevilo)
            return;
        if (prenasam && !prenosTece && (koda == 125 || koda == 150)) {
            prenosTece = prenosZacet = true;
            zadnjePrejeto = -1;
            javi(FtpStanje::Prenos);
            if (dog.zacetekPrenosa)
                dog.zacetekPrenosa();
        } else if (prenosTece && (koda == 226 || koda == 250)) {
            prenosTece = false;
            javi(FtpStanje::PrenosKoncan);
        } else if (prenosTece && koda >= 400) {
            prenosTece = false;
            javi(FtpStanje::PrenosPrekinjen);
        }
    }

    static int napredekCb(void *kazalec, curl_off_t, curl_off_t prejeto, curl_off_t, curl_off_t) {
        auto *z = static_cast<Zasebno *>(kazalec);
        if (z->prenosZacet && prejeto != z->zadnjePrejeto) {
            z->zadnjePrejeto = prejeto;
            if (z->dog.napredek)
                z->dog.napredek(qint64(prejeto));
        }
        return z->prekinitev->sprozena() ? 1 : 0;
    }

    static size_t pisiCb(char *podatki, size_t velikost, size_t stevilo, void *kazalec) {
        auto *z = static_cast<Zasebno *>(kazalec);
        const size_t n = velikost * stevilo;
        if (!z->pisi)
            return n; // replies to size queries are not wanted
        // Nothing past the limit is handed on: the transfer stops here.
        if (qint64(n) > z->najvec - z->prejeto) {
            z->prevec = true;
            return 0;
        }
        if (!(*z->pisi)(QByteArrayView(podatki, qsizetype(n))))
            return 0;
        z->prejeto += qint64(n);
        return n;
    }

    static curl_socket_t odpriVticnik(void *kazalec, curlsocktype, curl_sockaddr *naslov) {
        auto *z = static_cast<Zasebno *>(kazalec);
        const bool kontrolna = !z->povezan && z->kontrolna == CURL_SOCKET_BAD;
        if (kontrolna)
            z->javi(FtpStanje::Povezovanje);
        // Not inherited by a program started later (the restart after an update).
        const curl_socket_t s =
            ::socket(naslov->family, naslov->socktype | SOCK_CLOEXEC, naslov->protocol);
        if (s == CURL_SOCKET_BAD)
            return s;
        // A stop may come at any moment; a socket opened after it is not used.
        if (!z->prekinitev->dodajVticnik(s)) {
            ::close(s);
            return CURL_SOCKET_BAD;
        }
        if (kontrolna)
            z->kontrolna = s;
        return s;
    }

    static int zapriVticnik(void *kazalec, curl_socket_t s) {
        auto *z = static_cast<Zasebno *>(kazalec);
        z->prekinitev->odstraniVticnik(s);
        if (s == z->kontrolna) {
            z->kontrolna = CURL_SOCKET_BAD;
            if (z->povezan) {
                z->povezan = false;
                z->javi(FtpStanje::Zaprto);
            }
        }
        return ::close(s);
    }

    // --- the calls ---

    void nastavi(CURLoption o, long v) const { api->easy_setopt(h, o, v); }
    void nastavi(CURLoption o, const char *v) const { api->easy_setopt(h, o, v); }
    template <class T> void nastaviKazalec(CURLoption o, T *v) const { api->easy_setopt(h, o, v); }

    FtpIzid pripravi() {
        if (h)
            return {};
        api = curlKnjiznica();
        if (!api)
            return napaka(FtpNapaka::Vrsta::BrezKnjiznice, curlImeKnjiznice);
        QUrl url;
        url.setScheme(QStringLiteral("ftp"));
        url.setAuthority(n.streznik);
        if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
            !url.path().isEmpty())
            return napaka(FtpNapaka::Vrsta::Naslov, "not a server name");
        osnova = url.toEncoded() + '/';
        // A folder that starts at the root is written with an encoded '/' first.
        if (n.mapa.startsWith(u'/'))
            osnova += "%2F/";
        for (const QString &del : n.mapa.split(u'/', Qt::SkipEmptyParts))
            osnova += QUrl::toPercentEncoding(del) + '/';

        h = api->easy_init();
        m = h ? api->multi_init() : nullptr;
        if (!m) {
            if (h)
                api->easy_cleanup(h);
            h = nullptr;
            return napaka(FtpNapaka::Vrsta::Lokalno, "libcurl cannot start");
        }
        prekinitev->nastaviBujenje([a = api, mm = m] { a->multi_wakeup(mm); });
        uporabnik = n.uporabnik.toUtf8();
        geslo = n.geslo.toUtf8();
        nastavi(CURLOPT_PROTOCOLS_STR, "ftp");
        nastavi(CURLOPT_USERNAME, uporabnik.constData());
        nastavi(CURLOPT_PASSWORD, geslo.constData());
        nastavi(CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
        nastavi(CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        nastavi(CURLOPT_TRANSFERTEXT, 0L);
        nastavi(CURLOPT_NOSIGNAL, 1L);
        // A stop does not wait for a name lookup still running.
        nastavi(CURLOPT_QUICK_EXIT, 1L);
        nastaviKazalec(CURLOPT_ERRORBUFFER, besediloNapake);
        const long meja = std::max(1, n.mejaCakanja);
        nastavi(CURLOPT_CONNECTTIMEOUT, meja);
        nastavi(CURLOPT_SERVER_RESPONSE_TIMEOUT, meja);
        nastavi(CURLOPT_LOW_SPEED_LIMIT, 1L);
        nastavi(CURLOPT_LOW_SPEED_TIME, meja);
        // Active mode: a PORT/EPRT on the address of the control connection.
        nastavi(CURLOPT_FTPPORT, n.pasivno ? nullptr : "-");
        if (n.tls) {
            // Explicit TLS before the login, the data connections protected as well.
            nastavi(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            nastavi(CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
            nastavi(CURLOPT_SSL_VERIFYPEER, 1L);
            nastavi(CURLOPT_SSL_VERIFYHOST, 2L);
            if (!n.caFile.isEmpty()) {
                // The extra CAs come beside the system's, which libcurl reads from its folder.
                const char *privzeta = nullptr;
                api->easy_getinfo(h, CURLINFO_CAPATH, &privzeta);
                caPath = privzeta ? QByteArray(privzeta) : QByteArray();
                caFile = QFile::encodeName(n.caFile);
                nastavi(CURLOPT_CAINFO, caFile.constData());
                if (!caPath.isEmpty())
                    nastavi(CURLOPT_CAPATH, caPath.constData());
            }
        }
        // The proxy is ours to decide: an empty one also keeps libcurl from the environment's.
        if (!n.proxyHost.isEmpty()) {
            proxy = (n.proxyHost + u':' + QString::number(n.proxyPort)).toUtf8();
            nastavi(CURLOPT_PROXY, proxy.constData());
            nastavi(CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
            nastavi(CURLOPT_HTTPPROXYTUNNEL, 1L);
        } else {
            nastavi(CURLOPT_PROXY, "");
        }
        nastavi(CURLOPT_VERBOSE, 1L);
        nastaviKazalec(CURLOPT_DEBUGFUNCTION, &Zasebno::razhroscevanje);
        nastaviKazalec(CURLOPT_DEBUGDATA, this);
        nastavi(CURLOPT_NOPROGRESS, 0L);
        nastaviKazalec(CURLOPT_XFERINFOFUNCTION, &Zasebno::napredekCb);
        nastaviKazalec(CURLOPT_XFERINFODATA, this);
        nastaviKazalec(CURLOPT_WRITEFUNCTION, &Zasebno::pisiCb);
        nastaviKazalec(CURLOPT_WRITEDATA, this);
        nastaviKazalec(CURLOPT_OPENSOCKETFUNCTION, &Zasebno::odpriVticnik);
        nastaviKazalec(CURLOPT_OPENSOCKETDATA, this);
        nastaviKazalec(CURLOPT_CLOSESOCKETFUNCTION, &Zasebno::zapriVticnik);
        nastaviKazalec(CURLOPT_CLOSESOCKETDATA, this);
        return {};
    }

    QByteArray naslov(const QString &ime) const { return osnova + QUrl::toPercentEncoding(ime); }

    // Runs the request on the transfer loop until it ends or is stopped. The loop sleeps in
    // libcurl's poll, which a stop wakes at once.
    CURLcode tece() {
        if (prekinitev->sprozena())
            return CURLE_ABORTED_BY_CALLBACK;
        besediloNapake[0] = '\0';
        if (api->multi_add_handle(m, h) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode rc = CURLE_OK;
        for (;;) {
            int tecejo = 0;
            if (api->multi_perform(m, &tecejo) != CURLM_OK) {
                rc = CURLE_FAILED_INIT;
                break;
            }
            bool konec = false;
            int ostalo = 0;
            while (const CURLMsg *s = api->multi_info_read(m, &ostalo)) {
                if (s->msg == CURLMSG_DONE && s->easy_handle == h) {
                    rc = s->data.result;
                    konec = true;
                }
            }
            if (konec)
                break;
            if (prekinitev->sprozena()) {
                rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            api->multi_poll(m, nullptr, 0, 1000, nullptr);
        }
        // Taken off while it runs, the request ends at once and its connection is dropped.
        api->multi_remove_handle(m, h);
        return rc;
    }

    // One request. A request on a closed connection connects anew, as libcurl does.
    FtpIzid izvedi(const QByteArray &url) {
        nastavi(CURLOPT_URL, url.constData());
        if (!povezan)
            javi(FtpStanje::Iskanje);
        prenosTece = prenosZacet = false;
        const CURLcode rc = tece();
        if (prenosTece || (prenosZacet && rc != CURLE_OK))
            javi(FtpStanje::PrenosPrekinjen);
        const bool zacet = prenosZacet;
        prenosTece = prenosZacet = false;
        if (rc != CURLE_OK)
            return napaka(rc);
        if (zacet && dog.konecPrenosa)
            dog.konecPrenosa();
        return {};
    }

    void pocisti() {
        prekinitev->nastaviBujenje({});
        api->easy_cleanup(h);
        api->multi_cleanup(m); // QUIT, then the control connection closes
        h = nullptr;
        m = nullptr;
    }
};

FtpOdjemalec::FtpOdjemalec(Nastavitve nastavitve, Dogodki dogodki,
                           std::shared_ptr<Prekinitev> prekinitev)
    : d(std::make_unique<Zasebno>()) {
    d->n = std::move(nastavitve);
    d->dog = std::move(dogodki);
    d->prekinitev = std::move(prekinitev);
}

FtpOdjemalec::~FtpOdjemalec() {
    prekini();
}

FtpIzid FtpOdjemalec::povezi() {
    if (FtpIzid i = d->pripravi(); !i)
        return i;
    struct curl_slist *ukazi = d->api->slist_append(nullptr, "*FEAT"); // may be refused
    d->nastavi(CURLOPT_NOBODY, 1L);
    d->nastaviKazalec(CURLOPT_QUOTE, ukazi);
    d->lastnosti.clear();
    d->zbiramLastnosti = true;
    const FtpIzid izid = d->izvedi(d->osnova);
    d->zbiramLastnosti = false;
    d->nastaviKazalec(CURLOPT_QUOTE, static_cast<curl_slist *>(nullptr));
    d->api->slist_free_all(ukazi);
    if (!izid || (d->lastnosti.contains(QStringLiteral("EPSV")) &&
                  d->lastnosti.contains(QStringLiteral("EPRT"))))
        return izid;
    // libcurl fixes the data-connection commands when it connects, and would try EPSV or EPRT
    // first. A server that does not offer them gets a new connection that uses PASV and PORT.
    prekini();
    if (FtpIzid i = d->pripravi(); !i)
        return i;
    d->nastavi(CURLOPT_FTP_USE_EPSV, 0L);
    d->nastavi(CURLOPT_FTP_USE_EPRT, 0L);
    d->nastavi(CURLOPT_NOBODY, 1L);
    return d->izvedi(d->osnova);
}

bool FtpOdjemalec::povezan() const {
    return d->povezan;
}

std::optional<qint64> FtpOdjemalec::velikost(const QString &ime) {
    if (FtpIzid i = d->pripravi(); !i)
        return std::nullopt;
    d->nastavi(CURLOPT_NOBODY, 1L);
    if (!d->izvedi(d->naslov(ime)))
        return std::nullopt;
    curl_off_t v = -1;
    if (d->api->easy_getinfo(d->h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &v) != CURLE_OK || v < 0)
        return std::nullopt;
    return qint64(v);
}

FtpIzid FtpOdjemalec::prenesi(const QString &ime, const Pisi &pisi, qint64 najvec) {
    if (FtpIzid i = d->pripravi(); !i)
        return i;
    d->pisi = &pisi;
    d->najvec = najvec;
    d->prejeto = 0;
    d->prevec = false;
    d->nastavi(CURLOPT_NOBODY, 0L);
    d->prenasam = true;
    FtpIzid izid = d->izvedi(d->naslov(ime));
    d->prenasam = false;
    d->pisi = nullptr;
    // Past the limit: stopped here, or (when the server announced the size) by libcurl, which
    // takes no more than that and reports the rest as a broken transfer.
    if (!izid) {
        const FtpNapaka::Vrsta vrsta = izid.napaka().vrsta;
        if (vrsta != FtpNapaka::Vrsta::Prekinjeno &&
            (d->prevec || (vrsta == FtpNapaka::Vrsta::Nepopolna && d->prejeto == najvec)))
            izid = FtpNapaka{FtpNapaka::Vrsta::Prevelika, izid.napaka().opis};
    }
    return izid;
}

FtpOdjemalec::Vsebina FtpOdjemalec::prenesiVPomnilnik(const QString &ime, qsizetype najvec) {
    Vsebina v;
    v.izid = prenesi(
        ime,
        [&v](QByteArrayView kos) {
            v.podatki.append(kos);
            return true;
        },
        najvec);
    return v;
}

void FtpOdjemalec::prekini() {
    if (!d->h)
        return;
    if (d->povezan)
        d->javi(FtpStanje::Zapiranje);
    d->pocisti();
    if (d->povezan) {
        d->povezan = false;
        d->javi(FtpStanje::Zaprto);
    }
    d->kontrolna = CURL_SOCKET_BAD;
}
