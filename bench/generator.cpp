/*
 * Builds a payroll list file in memory: a header record, then one payment row per requested row,
 * in either the CSV or the fixed-position layout. Every row draws from one seeded
 * `std::mt19937_64`, in this order: its fault class, a tax number that passes
 * `kontrolnaStevkaUstreza`, a premium in cents, and then any fault layout. Correctable faults
 * mangle spacing, quoting, columns or cents. Manual CSV faults give a 9-digit tax number or three
 * cent digits, and manual DAT rows end in 002. With one standard library, the same settings and
 * seed give the same bytes, but reordering any draw changes every generated file.
 */
#include "generator.h"

#include "pravila.h"

#include <random>

namespace {

// Writes exactly `mest` digits, zero-padded on the left, and silently drops higher digits: v=7,
// mest=2 gives "07", while v=123, mest=2 gives "23". `mest` may not exceed the 24-byte buffer.
void dodajStevilo(QByteArray &out, quint64 v, int mest) {
    char buf[24];
    for (int i = mest - 1; i >= 0; --i) {
        buf[i] = char('0' + v % 10);
        v /= 10;
    }
    out.append(buf, mest);
}

// An employee's tax number as payroll software has it: with a right check digit.
quint64 davcnaZaposlenega(std::mt19937_64 &rng) {
    std::uniform_int_distribution<quint64> prvih7(1000000, 9999999);
    for (;;) {
        // Keeps the first seven digits and tries each last digit 0 to 9, returning the first that
        // passes the check. If none passes, it draws a new base: 12345670 tries 12345670 through
        // 12345679.
        const quint64 osnova = prvih7(rng) * 10;
        for (quint64 k = 0; k < 10; ++k)
            if (kontrolnaStevkaUstreza(QString::number(osnova + k)))
                return osnova + k;
    }
}

// Cents as euros with a decimal comma and two cent digits: 1250 gives "12,50" and 5 gives "0,05".
void dodajZnesekCSV(QByteArray &out, quint64 centi) {
    out.append(QByteArray::number(centi / 100));
    out.append(',');
    dodajStevilo(out, centi % 100, 2);
}

// A premium between 5,00 and 250,00 euros, mostly whole or half euros as payrolls have them.
quint64 premija(std::mt19937_64 &rng) {
    std::uniform_int_distribution<int> eur(5, 250);
    std::uniform_int_distribution<int> vrsta(0, 9);
    const int v = vrsta(rng);
    const quint64 centi = quint64(eur(rng)) * 100;
    // A draw of 0 to 5 (six in ten) gives whole euros, 6 or 7 gives half euros, and 8 or 9 gives 1
    // to 99 cents; `vrsta` is drawn before `eur`.
    if (v < 6)
        return centi;
    if (v < 8)
        return centi + 50;
    return centi + std::uniform_int_distribution<int>(1, 99)(rng);
}

void vrsticaCSV(QByteArray &out, std::mt19937_64 &rng, quint64 davcna, bool napaka, bool rocna) {
    const quint64 centi = premija(rng);
    if (rocna) {
        // The 9-digit form of an 8-digit number gets a leading zero: 12345678 becomes "012345678".
        // The other branch appends '5' to the amount, so "12,50" becomes "12,505".
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
            out.append("POD;");
            dodajStevilo(out, davcna, 9);
            out.append(';');
            dodajZnesekCSV(out, centi);
        } else {
            out.append("POD;");
            dodajStevilo(out, davcna, 8);
            out.append(';');
            dodajZnesekCSV(out, centi);
            out.append('5');
        }
        out.append(";001\r\n");
        return;
    }
    if (!napaka) {
        out.append("POD;");
        dodajStevilo(out, davcna, 8);
        out.append(';');
        dodajZnesekCSV(out, centi);
        out.append(";001\r\n");
        return;
    }
    // Each of the six correctable CSV layouts is equally likely.
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0: // no cents: a question on the amount
        out.append("POD;");
        dodajStevilo(out, davcna, 8);
        out.append(';');
        out.append(QByteArray::number(centi / 100));
        out.append(";001\r\n");
        break;
    case 1: // one digit of cents
        out.append("POD;");
        dodajStevilo(out, davcna, 8);
        out.append(';');
        out.append(QByteArray::number(centi / 100));
        out.append(',');
        // Only the tens digit of the cents is kept: 1250 gives "12,5".
        out.append(char('0' + (centi / 10) % 10));
        out.append(";001\r\n");
        break;
    case 2: { // a stray blank inside the tax number and after the amount
        QByteArray d;
        dodajStevilo(d, davcna, 8);
        // The 8 digits are split four and four, as in "1234 5678".
        out.append("POD;").append(d.left(4)).append(' ').append(d.mid(4)).append(';');
        dodajZnesekCSV(out, centi);
        out.append(" ;001\r\n");
        break;
    }
    case 3: // fields quoted by a spreadsheet
        out.append("\"POD\";\"");
        dodajStevilo(out, davcna, 8);
        out.append("\";\"");
        dodajZnesekCSV(out, centi);
        out.append("\";\"001\"\r\n");
        break;
    case 4: // empty columns
        out.append("POD;;");
        dodajStevilo(out, davcna, 8);
        out.append(";;;");
        dodajZnesekCSV(out, centi);
        out.append(";;001;;\r\n");
        break;
    default: // a zero row
        out.append("POD;");
        dodajStevilo(out, davcna, 8);
        out.append(";0,00;001\r\n");
        break;
    }
}

void vrsticaDAT(QByteArray &out, std::mt19937_64 &rng, quint64 davcna, bool napaka, bool rocna) {
    const quint64 centi = premija(rng);
    if (rocna) {
        out.append("POD");
        dodajStevilo(out, davcna, 8);
        // The amount is 15 zero-padded digits of cents, with no separator or comma.
        dodajStevilo(out, centi, 15);
        out.append("002\r\n");
        return;
    }
    if (!napaka) {
        out.append("POD");
        dodajStevilo(out, davcna, 8);
        dodajStevilo(out, centi, 15);
        out.append("001\r\n");
        return;
    }
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: // blanks between the fields
        out.append("POD ");
        dodajStevilo(out, davcna, 8);
        out.append(' ');
        dodajStevilo(out, centi, 15);
        out.append(" 001\r\n");
        break;
    case 1: // an amount of 14 digits
        out.append("POD");
        dodajStevilo(out, davcna, 8);
        dodajStevilo(out, centi, 14);
        out.append("001\r\n");
        break;
    case 2: // no record tag
        dodajStevilo(out, davcna, 8);
        dodajStevilo(out, centi, 15);
        out.append("\r\n");
        break;
    default: // a zero row
        out.append("POD");
        dodajStevilo(out, davcna, 8);
        dodajStevilo(out, 0, 15);
        out.append("001\r\n");
        break;
    }
}

} // namespace

QByteArray generirajSeznam(const NastavitveGeneratorja &n) {
    std::mt19937_64 rng(n.seme);
    QByteArray out;
    // A size estimate per row (DAT rows come to 31 bytes); longer files still grow the array as
    // needed.
    out.reserve(64 + n.vrstic * (n.dat ? 32 : 26));

    const QByteArray davcna = n.davcna.toLatin1();
    const QByteArray pogodba = n.pogodba.toLatin1();
    const QByteArray datum = n.datum.toLatin1();
    // Only 2 selects the P header; any other value gives the F header.
    const bool p = n.placnik == 2;
    if (n.dat)
        out.append("QXZ" + davcna + datum + "01" + (p ? "P0087" : "F0088") + pogodba + "\r\n");
    else
        out.append("QXZ;" + davcna + ';' + datum + ";01;" + (p ? "P;0087" : "F;0088") + pogodba +
                   "\r\n");

    std::uniform_real_distribution<double> delez(0.0, 1.0);
    for (qsizetype i = 0; i < n.vrstic; ++i) {
        const double x = delez(rng);
        // Manual faults are rarer: a tenth of the correctable ones.
        const bool rocna = n.rocneNapake && x < n.napacnih / 10;
        const bool napaka = !rocna && x < n.napacnih;
        if (n.dat)
            vrsticaDAT(out, rng, davcnaZaposlenega(rng), napaka, rocna);
        else
            vrsticaCSV(out, rng, davcnaZaposlenega(rng), napaka, rocna);
    }
    return out;
}
