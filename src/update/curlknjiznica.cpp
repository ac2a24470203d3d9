/*
 * Loads libcurl at run time with dlopen, looks up each function the FTP client needs into one
 * static table and runs curl_global_init once. curlKnjiznica keeps the outcome in a function-local
 * static, so the load is tried only once per process and every later call gets the same table or
 * the same nullptr. verzijaCurl reads the library's version string through that table.
 */
#include "curlknjiznica.h"

#include "ftpodjemalec.h"

#include <dlfcn.h>

namespace {

// F is the member's function-pointer type taken from the curl header; a missing symbol leaves the
// member nullptr and gives false.
template <class F> bool poisci(void *knjiznica, const char *ime, F &kazalec) {
    kazalec = reinterpret_cast<F>(::dlsym(knjiznica, ime));
    return kazalec != nullptr;
}

const CurlKnjiznica *nalozi() {
    // Kept for the life of the process: libcurl and GnuTLS are not made to be unloaded.
    void *h = ::dlopen(curlImeKnjiznice, RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return nullptr;
    // Static so the returned pointer outlives this call; it is filled only on the one call
    // curlKnjiznica makes.
    static CurlKnjiznica k{};
    decltype(&curl_global_init) global_init = nullptr;
    const bool vse = poisci(h, "curl_global_init", global_init) &&
                     poisci(h, "curl_easy_init", k.easy_init) &&
                     poisci(h, "curl_easy_setopt", k.easy_setopt) &&
                     poisci(h, "curl_easy_getinfo", k.easy_getinfo) &&
                     poisci(h, "curl_easy_cleanup", k.easy_cleanup) &&
                     poisci(h, "curl_easy_strerror", k.easy_strerror) &&
                     poisci(h, "curl_multi_init", k.multi_init) &&
                     poisci(h, "curl_multi_add_handle", k.multi_add_handle) &&
                     poisci(h, "curl_multi_remove_handle", k.multi_remove_handle) &&
                     poisci(h, "curl_multi_perform", k.multi_perform) &&
                     poisci(h, "curl_multi_poll", k.multi_poll) &&
                     poisci(h, "curl_multi_wakeup", k.multi_wakeup) &&
                     poisci(h, "curl_multi_info_read", k.multi_info_read) &&
                     poisci(h, "curl_multi_cleanup", k.multi_cleanup) &&
                     poisci(h, "curl_slist_append", k.slist_append) &&
                     poisci(h, "curl_slist_free_all", k.slist_free_all) &&
                     poisci(h, "curl_version_info", k.version_info);
    // The && chain stops at the first symbol not found, so global_init is called only after every
    // lookup succeeded.
    if (!vse || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &k;
}

} // namespace

const CurlKnjiznica *curlKnjiznica() {
    // A static local is initialised once, thread-safely, so a failed load is not tried again.
    static const CurlKnjiznica *k = nalozi();
    return k;
}

std::optional<QString> verzijaCurl() {
    const CurlKnjiznica *k = curlKnjiznica();
    if (!k)
        return std::nullopt;
    const curl_version_info_data *v = k->version_info(CURLVERSION_NOW);
    if (!v || !v->version)
        return std::nullopt;
    return QString::fromLatin1(v->version);
}
