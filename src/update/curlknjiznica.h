#pragma once

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

// libcurl (its GnuTLS build), loaded when the update first needs it rather than linked. The
// Debian build pulls in libcrypto through libssh2; linked, it would load the system's OpenSSL
// before the program could load the one in its own folder, which the mail must use.
struct CurlKnjiznica {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_version_info) version_info;
};

// The file name the library is loaded by.
inline constexpr char curlImeKnjiznice[] = TABORIN_CURL_SONAME;

// The library, loaded and initialised once per process; nullptr when it cannot be loaded.
const CurlKnjiznica *curlKnjiznica();
