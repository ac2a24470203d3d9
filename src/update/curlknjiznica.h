#pragma once

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

// libcurl (its GnuTLS build), loaded when the update first needs it rather than linked. The
// Debian build pulls in libcrypto through libssh2; linked, it would load the system's OpenSSL
// before the program could load the one in its own folder, which the mail must use.
struct CurlKnjiznica {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// The library, loaded and initialised once per process; nullptr when it cannot be loaded.
const CurlKnjiznica *curlKnjiznica();
