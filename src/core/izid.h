#pragma once

#include <QString>

#include <utility>
#include <variant>

// The outcome of a fallible call: a value, or a message that says what failed (the failing
// layer's own text, which the caller puts after a sentence of its own).
template <class T> class Izid {
public:
    Izid(T vrednost) : m_v(std::in_place_index<0>, std::move(vrednost)) {}
    static Izid napaka(QString sporocilo) { return Izid(Napaka{std::move(sporocilo)}); }

    bool uspeh() const { return m_v.index() == 0; }
    explicit operator bool() const { return uspeh(); }
    const T &operator*() const & { return std::get<0>(m_v); }
    T &operator*() & { return std::get<0>(m_v); }
    T &&operator*() && { return std::get<0>(std::move(m_v)); }
    const T *operator->() const { return &std::get<0>(m_v); }
    T *operator->() { return &std::get<0>(m_v); }
    T value_or(T nadomestek) const & { return uspeh() ? std::get<0>(m_v) : std::move(nadomestek); }
    // Empty on success.
    QString sporocilo() const { return uspeh() ? QString() : std::get<1>(m_v).besedilo; }

private:
    struct Napaka {
        QString besedilo;
    };
    explicit Izid(Napaka n) : m_v(std::in_place_index<1>, std::move(n)) {}
    std::variant<T, Napaka> m_v;
};

// A fallible call without a value.
template <> class Izid<void> {
public:
    Izid() = default;
    static Izid napaka(QString sporocilo) {
        Izid i;
        i.m_uspeh = false;
        i.m_sporocilo = std::move(sporocilo);
        return i;
    }

    bool uspeh() const { return m_uspeh; }
    explicit operator bool() const { return m_uspeh; }
    const QString &sporocilo() const { return m_sporocilo; }

private:
    bool m_uspeh = true;
    QString m_sporocilo;
};
