#pragma once

// Helpers for window tests.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testi {

// Runs `akcija` on the next modal dialog as soon as it is up and active, inside the event loop
// that the dialog runs. Polling stops with `kontekst`. Needs Qt Widgets, which window tests link.
inline void obModalnemOknu(QObject *kontekst, std::function<void(QDialog *)> akcija) {
    QTimer::singleShot(10, kontekst, [kontekst, akcija = std::move(akcija)]() mutable {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || !d->isActiveWindow())
            return obModalnemOknu(kontekst, std::move(akcija));
        akcija(d);
    });
}

// Types into whatever has the focus, as the keyboard does: one key press and release per
// character, letters outside ASCII as text without a key code.
inline void tipkaj(const QString &besedilo) {
    for (QChar c : besedilo) {
        const auto tipka = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), tipka, QString(c),
                            Qt::NoModifier);
    }
}

} // namespace testi
