/*
 * Reads integer text with checked bounds. preberiStevke adds one digit at a time and stops before
 * the value could pass najvec. celoStevilo removes blanks and the sign, then chooses hexadecimal
 * or decimal and gives preberiStevke a bound that fits the sign.
 */
#include "stevila.h"

namespace {

// The value of a digit of base 16 (a base-10 caller rejects values of 10 and up), or -1.
int vrednostStevke(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<quint64> preberiStevke(QStringView stevke, quint64 najvec, int osnova) {
    Q_ASSERT(osnova == 10 || osnova == 16);
    if (stevke.isEmpty())
        return std::nullopt;
    const auto b = static_cast<quint64>(osnova);
    quint64 v = 0;
    for (QChar c : stevke) {
        const int d = vrednostStevke(c.unicode());
        if (d < 0 || d >= osnova)
            return std::nullopt;
        // The check s > najvec keeps najvec - s from wrapping. For example, with najvec 255 and
        // "256", the value after "25" is 25, and (255-6)/10 is 24, so the text is refused.
        const auto s = static_cast<quint64>(d);
        // v * b + s <= najvec, checked without overflowing.
        if (s > najvec || v > (najvec - s) / b)
            return std::nullopt;
        v = v * b + s;
    }
    return v;
}

std::optional<qint32> celoStevilo(QStringView besedilo) {
    QStringView s = besedilo.trimmed();
    bool negativno = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negativno = s[0] == u'-';
        s = s.mid(1);
    }
    // The sign comes before the prefix: "-0x10" is read, but "0x-10" is refused because '-' is no
    // digit.
    if (s.startsWith(u'$') || s.startsWith(u"0x", Qt::CaseInsensitive)) {
        s = s.mid(s.startsWith(u'$') ? 1 : 2);
        // Leading zeros also count toward the limit, so "$000000001" is refused.
        if (s.size() > 8)
            return std::nullopt;
        const auto v = preberiStevke(s, 0xFFFF'FFFFu, 16);
        if (!v)
            return std::nullopt;
        const auto bitov32 = static_cast<quint32>(*v);
        // The negation wraps in 32 bits: "-$1" gives 0xFFFFFFFF, which is -1.
        return static_cast<qint32>(negativno ? 0u - bitov32 : bitov32);
    }
    // The negative bound is one larger, so "-2147483648" fits while "2147483648" does not.
    const quint64 meja = negativno ? quint64(1) << 31 : (quint64(1) << 31) - 1;
    const auto v = preberiStevke(s, meja);
    if (!v)
        return std::nullopt;
    // The value is negated in 64 bits, so 2^31 becomes -2147483648 without overflowing.
    return negativno ? static_cast<qint32>(0 - static_cast<qint64>(*v)) : static_cast<qint32>(*v);
}
