#include "ukaz.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

#include <unistd.h>

int main(int argc, char *argv[]) {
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
    return zazeni(app.arguments().mid(1), konzola);
}
