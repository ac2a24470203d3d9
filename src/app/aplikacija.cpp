/*
 * Catches any exception from event delivery, so the event counts as unhandled and the program
 * keeps running.
 */
#include "aplikacija.h"

bool TaborinApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &) {
        return false;
    } catch (...) {
        return false;
    }
}
