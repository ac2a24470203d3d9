#include "ukaz.h"

#include "workingstate.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

#if defined(__GLIBC__)
// A list of a million rows makes the program touch a few hundred megabytes. With transparent huge
// pages the kernel maps them 2 MB at a time instead of 4 KB, which halves the run time where page
// faults are dear (virtual machines). glibc reads this switch only from the environment at start,
// so the program starts itself once more with it set. Without /proc it runs on as it is.
void zacniZVelikimiStranmi(char **argv) {
    const char *prej = std::getenv("GLIBC_TUNABLES");
    if (prej && std::strstr(prej, "glibc.malloc.hugetlb"))
        return;
    const std::string nova = prej && *prej ? std::string(prej) + ":glibc.malloc.hugetlb=1"
                                           : std::string("glibc.malloc.hugetlb=1");
    if (::setenv("GLIBC_TUNABLES", nova.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    if (prej)
        ::setenv("GLIBC_TUNABLES", prej, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}
#endif

} // namespace

int main(int argc, char *argv[]) {
#if defined(__GLIBC__)
    zacniZVelikimiStranmi(argv);
#endif
    QCoreApplication app(argc, argv);
    Konzola konzola;
    // Questions are asked only of a person at a terminal; otherwise they are answered No.
    if (::isatty(STDIN_FILENO)) {
        konzola.preberiVrstico = []() -> std::optional<QString> {
            std::string vrstica;
            if (!std::getline(std::cin, vrstica))
                return std::nullopt;
            return QString::fromLocal8Bit(vrstica);
        };
    }
    // The state is never torn down: freeing a million lines one by one takes longer than the
    // system needs to take the whole process back. Every file is complete and closed by now.
    auto *stanje = new WorkingState;
    const int koda = zazeni(app.arguments().mid(1), konzola, *stanje);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(koda);
}
