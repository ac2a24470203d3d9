// A stand-in for the program in the update tests: a small executable of this machine that
// carries the version marker and answers --version as the program does. The tests write another
// version into the marker of a copy, and another behaviour into its second field.

#include <cstdio>
#include <cstring>
#include <unistd.h>

// Room for any version: the tests overwrite "0.0.0.0" and the zeros after it.
[[gnu::used]] volatile char oznaka[64] = "TABORIN_FILE_VERSION=0.0.0.0";
// How it answers --version: "ok" with its version, "wrong" with another one, "fail" with an
// exit status of 1, "hang" never.
[[gnu::used]] volatile char nacin[32] = "TABORIN_STANDIN=ok";

namespace {
const char *besedilo(const volatile char *polje, const char *predpona) {
    static char kopija[64];
    std::size_t i = 0;
    for (; i + 1 < sizeof kopija && polje[i]; ++i)
        kopija[i] = polje[i];
    kopija[i] = '\0';
    return kopija + std::strlen(predpona);
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0)
        return 2;
    char n[32];
    std::strcpy(n, besedilo(nacin, "TABORIN_STANDIN="));
    if (std::strcmp(n, "hang") == 0)
        for (;;)
            ::pause();
    if (std::strcmp(n, "fail") == 0)
        return 1;
    if (std::strcmp(n, "wrong") == 0)
        std::printf("Taborin 9.9.9.9\n");
    else
        std::printf("Taborin %s\n", besedilo(oznaka, "TABORIN_FILE_VERSION="));
    return 0;
}
