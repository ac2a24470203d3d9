#pragma once

#include <QApplication>

#include <exception>
#include <utility>

// The application object. An error that no operation handled ends the action in progress
// without a message and the program goes on: the event it came from counts as unhandled.
class TaborinApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs one user action; an error that it does not handle ends it silently here, before it
// could reach the window system's code.
template <class F> void brezNapak(F &&akcija) noexcept {
    try {
        std::forward<F>(akcija)();
    } catch (const std::exception &) {
    } catch (...) {
    }
}
