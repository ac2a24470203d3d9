#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Raw UTF-16 (little endian) bytes of a text, so that code units which are no characters by
// themselves (lone surrogates) come back unchanged; UTF-8 would replace them.
inline QByteArray vSuroveBajte(const QString &s) {
    QByteArray b;
    b.reserve(s.size() * 2);
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        b.append(static_cast<char>(u & 0xFF));
        b.append(static_cast<char>(u >> 8));
    }
    return b;
}

inline std::optional<QString> izSurovihBajtov(const QByteArray &b) {
    if (b.size() % 2 != 0)
        return std::nullopt;
    QString s(b.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const auto lo = static_cast<unsigned char>(b[2 * i]);
        const auto hi = static_cast<unsigned char>(b[2 * i + 1]);
        s[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
    }
    return s;
}
