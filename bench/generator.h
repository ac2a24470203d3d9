#pragma once

// Realistic list files of any length, for benchmarks and for timing taborin-cli: what payroll
// software delivers, with a small share of the faults that processing corrects by itself.

#include <QByteArray>
#include <QString>

struct NastavitveGeneratorja {
    qsizetype vrstic = 1000; // payment rows
    bool dat = false;        // the fixed-position format instead of CSV
    // Share of rows with a fault processing corrects: an amount without cents or with one digit
    // of cents, blanks in the tax number, quoted fields, empty columns, zero amounts.
    double napacnih = 0.03;
    // Add rows that only a person can correct (a 9-digit tax number, three digits of cents), so
    // that processing stops for manual correction.
    bool rocneNapake = false;
    quint64 seme = 1; // the same seed gives the same file
    QString davcna = QStringLiteral("12345678");
    QString pogodba = QStringLiteral("123456789");
    QString datum = QStringLiteral("15022018"); // ddMMyyyy
    int placnik = 0;                            // 0 or 1: "F;0088", 2: "P;0087"
};

// The list file's bytes: windows-1250 without a mark, CR LF line ends.
QByteArray generirajSeznam(const NastavitveGeneratorja &n);
