#include "ukaz.h"

#include "workingstate.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include <unistd.h>
#if defined(__GLIBC__)
#include <sys/auxv.h>
#endif

namespace {

#if defined(__GLIBC__)
// A list of a million rows makes the program touch a few hundred megabytes. With transparent huge
// pages the kernel maps them 2 MB at a time instead of 4 KB, which halves the run time where page
// faults are dear (virtual machines). glibc reads this switch only from the environment at start,
// so the program starts itself once more with it set. Without /proc it runs on as it is.
void zacniZVelikimiStranmi(char **argv) {
    // A privileged start may have its environment filtered; never loop on it.
    if (::getauxval(AT_SECURE) != 0)
        return;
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
    // A reader that stops early (| head) makes writes fail with EPIPE instead of ending the
    // program, which then tells it by its exit status.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // The arguments as the system gave them: a file name need not be valid UTF-8.
    QList<QByteArray> argumenti;
    for (int i = 1; i < argc; ++i)
        argumenti << QByteArray(argv[i]);
    Konzola konzola;
    // Questions are asked only of a person at a terminal; otherwise they stay unanswered.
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
    int koda = NapakaSistema;
    try {
        koda = zazeni(argumenti, konzola, *stanje);
    } catch (const std::bad_alloc &) {
        // Nothing is half written: the output files go in place only once both are complete.
        std::fputs(premaloPomnilnika, stderr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(koda);
}
