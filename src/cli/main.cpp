#include "ukaz.h"

#include "workingstate.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include <unistd.h>

int main(int argc, char *argv[]) {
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
    // The state is never torn down: the system takes the whole process back at once. Every file
    // is complete and closed by now.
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
