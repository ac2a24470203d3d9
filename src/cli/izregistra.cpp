/*
 * Finds the company register of the window program and copies one company's data from it into the
 * processing options. potRegistra joins the folder that programskaDatoteka gives for the running
 * executable with the register's file name. dopolniIzRegistra opens that register for reading only
 * and reads every company. It keeps the one match for the tax number and checks its contract
 * number. Then it fills `m` with the numbers and, as `z` asks, the name and the count of lists
 * already sent. Each failure comes back as an Izid error with a Slovenian message that names the
 * register path.
 */
#include "izregistra.h"

#include "baza.h"
#include "imena.h"
#include "okolje.h"
#include "paket.h"
#include "stevila.h"

#include <QCoreApplication>
#include <QDir>

QString potRegistra() {
    return programskaDatoteka(QCoreApplication::applicationFilePath(), izPaketa).pathName +
           imena::baza;
}

Izid<void> dopolniIzRegistra(MoznostiObdelave &m, const IzRegistra &z, const QString &pot) {
    // The path in the system's own separators, used only in messages.
    const QString prikaz = QDir::toNativeSeparators(pot);
    BazaPodjetij baza;
    if (const Izid<void> odprta = baza.odpri(pot, NacinOdpiranja::Branje); !odprta)
        return Izid<void>::napaka(QStringLiteral("Registra podjetij \"%1\" ni mogoče odpreti: %2")
                                      .arg(prikaz, odprta.sporocilo()));
    const auto podjetja = baza.preberiVse();
    if (!podjetja)
        return Izid<void>::napaka(
            QStringLiteral("Registra podjetij \"%1\" ni mogoče prebrati.").arg(prikaz));
    std::vector<Podjetje> najdena;
    std::copy_if(podjetja->begin(), podjetja->end(), std::back_inserter(najdena),
                 [&](const Podjetje &p) { return p.davcna.trimmed() == z.davcna; });
    if (najdena.empty())
        return Izid<void>::napaka(
            QStringLiteral("Podjetja z davčno številko %1 ni v registru podjetij \"%2\".")
                .arg(z.davcna, prikaz));
    // Two companies under one tax number differ at least in their contracts: choosing one
    // would be a guess.
    if (najdena.size() > 1) {
        QStringList imena;
        for (const Podjetje &p : najdena)
            imena << p.ime;
        return Izid<void>::napaka(
            QStringLiteral("V registru podjetij \"%1\" ima davčno številko %2 več podjetij (%3); "
                           "podajte podjetje z --davcna in --pogodba.")
                .arg(prikaz, z.davcna, imena.join(QStringLiteral(", "))));
    }
    const Podjetje &p = najdena.front();
    const QString pogodba = p.pogodba.trimmed();
    // The contract must be exactly 9 characters that preberiStevke accepts, after trimming. A
    // shorter or non-digit value stops here, before `m` is touched.
    if (pogodba.size() != 9 || !preberiStevke(pogodba))
        return Izid<void>::napaka(QStringLiteral("Podjetje %1 v registru podjetij nima veljavne "
                                                 "številke kolektivne pogodbe (9 števk).")
                                      .arg(p.ime));
    // The requested tax number is stored, not the register's untrimmed one.
    m.davcna = z.davcna;
    m.pogodba = pogodba;
    if (z.naziv)
        m.naziv = p.ime;
    if (z.oddanih) {
        // `m.datum` must already be set, as the parser does before this runs. The count uses the
        // register's own tax number, so it matches rows stored with stray spaces.
        const Izid<int> oddanih = baza.steviloDatumov(m.datum, p.davcna);
        if (!oddanih)
            return Izid<void>::napaka(QStringLiteral("Števila seznamov, ki so za datum %1 že "
                                                     "oddani, ni mogoče prebrati iz registra "
                                                     "podjetij: %2")
                                          .arg(m.datum, oddanih.sporocilo()));
        m.oddanih = *oddanih;
    }
    return {};
}
