#include "pravila.h"

#include "stevila.h"

namespace {

bool jeStevka(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

namespace {

// Digits and signs are ASCII, and a windows-1250 byte beyond ASCII is never one.
inline char16_t enota(char c) {
    return static_cast<unsigned char>(c);
}
inline char16_t enota(QChar c) {
    return c.unicode();
}

template <typename Z>
std::optional<Desettisocinke> preberiZnesekZ(const Z *znesek, qsizetype dolzina) {
    constexpr int Decimalke = 4;
    // Digits are taken with overflow checks rather than a cap on their number, so that leading
    // zeros never refuse an amount and every value that fits is read exactly. The first 18
    // digits (every amount a list really has) go into a 64-bit number, where no check is needed
    // and the sum of a million rows reads quickly.
    constexpr int HitrihStevk = 18;
    quint64 hitro = 0;
    int hitrih = 0;
    Desettisocinke vrednost = 0;
    const auto dodajStevko = [&](char16_t c) {
        if (hitrih < HitrihStevk) {
            hitro = hitro * 10 + quint64(c - u'0');
            vrednost = Desettisocinke(hitro);
            ++hitrih;
            return true;
        }
        return !__builtin_mul_overflow(vrednost, 10, &vrednost) &&
               !__builtin_add_overflow(vrednost, c - u'0', &vrednost);
    };
    const auto stevka = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    bool negativno = false;
    if (i < dolzina && (enota(znesek[i]) == u'-' || enota(znesek[i]) == u'+')) {
        negativno = enota(znesek[i]) == u'-';
        ++i;
    }
    int stevk = 0;
    while (i < dolzina && stevka(enota(znesek[i]))) {
        if (!dodajStevko(enota(znesek[i])))
            return std::nullopt;
        ++stevk;
        ++i;
    }
    int decimalk = 0;
    if (i < dolzina && enota(znesek[i]) == u',') {
        ++i;
        while (i < dolzina && stevka(enota(znesek[i]))) {
            if (++decimalk > Decimalke || !dodajStevko(enota(znesek[i])))
                return std::nullopt;
            ++i;
        }
    }
    if (i != dolzina || stevk + decimalk == 0)
        return std::nullopt;
    if (stevk + Decimalke <= HitrihStevk) { // every digit in the 64-bit number, and room to scale
        static constexpr quint64 potenca[] = {1, 10, 100, 1000, 10000};
        vrednost = Desettisocinke(hitro * potenca[Decimalke - decimalk]);
    } else {
        for (int d = decimalk; d < Decimalke; ++d) {
            if (__builtin_mul_overflow(vrednost, 10, &vrednost))
                return std::nullopt;
        }
    }
    return negativno ? -vrednost : vrednost;
}

} // namespace

std::optional<Desettisocinke> preberiZnesek(QStringView znesek) {
    return preberiZnesekZ(znesek.data(), znesek.size());
}

std::optional<Desettisocinke> preberiZnesek(std::string_view znesek1250) {
    return preberiZnesekZ(znesek1250.data(), qsizetype(znesek1250.size()));
}

std::optional<qint64> preberiStotine(QStringView stevke) {
    if (stevke.size() > 15)
        return std::nullopt;
    const std::optional<quint64> stotini = preberiStevke(stevke);
    if (!stotini)
        return std::nullopt;
    return static_cast<qint64>(*stotini);
}

NapakaDavcne preveriDavcno(QStringView davcna) {
    if (davcna.size() != 8)
        return NapakaDavcne::Dolzina;
    for (QChar c : davcna)
        if (!jeStevka(c))
            return NapakaDavcne::Znak;
    return kontrolnaStevkaUstreza(davcna) ? NapakaDavcne::Brez : NapakaDavcne::KontrolnaStevka;
}

bool kontrolnaStevkaUstreza(QStringView davcna) {
    if (davcna.size() != 8 || davcna[0] == u'0')
        return false;
    int vsota = 0;
    for (int i = 0; i < 8; ++i) {
        if (!jeStevka(davcna[i]))
            return false;
        if (i < 7)
            vsota += (davcna[i].unicode() - u'0') * (8 - i);
    }
    const int ostanek = vsota % 11;
    if (ostanek == 0)
        return false;
    return (11 - ostanek) % 10 == davcna[7].unicode() - u'0';
}
