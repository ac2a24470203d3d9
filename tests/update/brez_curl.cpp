// Loaded before everything else (LD_PRELOAD), it takes libcurl away: loading it fails, as on a
// system without the package.

#include <cstring>

#include <dlfcn.h>

extern "C" void *dlopen(const char *ime, int zastavice) {
    using Dlopen = void *(*)(const char *, int);
    static const auto pravi = reinterpret_cast<Dlopen>(::dlsym(RTLD_NEXT, "dlopen"));
    if (ime && std::strstr(ime, "libcurl"))
        return nullptr;
    return pravi(ime, zastavice);
}
