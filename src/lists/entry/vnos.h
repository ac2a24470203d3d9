#pragma once

// The rules of the manual entry grid that need no window: which cells are marked, which rows a
// confirmation keeps, when the amount reminder is due, restoring a typed list from its file, and
// the text exchanged with the clipboard.

#include "obdelava.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <vector>

namespace vnos {

inline const QString naslov = QStringLiteral("Ročni vnos podatkov");
inline const QString glavaStevilka = QStringLiteral("#");
inline const QString glavaDavcna = QStringLiteral("Davčna št.");
inline const QString glavaZnesek = QStringLiteral("Znesek");
inline const QString glavaKomentar = QStringLiteral("Komentar (ime in priimek) - ni obvezno!");
// A correction shows here what followed the amount in the list as read, and the messages of the
// row from processing.
inline const QString glavaZaZneskom = QStringLiteral("Za zneskom v datoteki");
inline const QString glavaNapake = QStringLiteral("Napake pri obdelavi");
inline const QString namigDavcna = QStringLiteral("Vnesite 8-mestno davčno številko zaposlenega");
inline const QString namigZnesek =
    QStringLiteral("Vnesite znesek plačane premije na dve decimalni mesti natančno (npr. 40,00)");
inline const QString namigZaZneskom = QStringLiteral(
    "Kar je v uvoženi vrstici stalo za zneskom (npr. ime in priimek); samo za ogled");
// Shown when an amount cell of a new list is left with a malformed amount.
inline const QString opozoriloZnesek = namigZnesek;
inline const QString dodajVrstico = QStringLiteral("Dodaj vrstico");
inline const QString odstraniVrstico = QStringLiteral("Odstrani vrstico");
inline const QString vRedu = QStringLiteral("V redu");
inline const QString preklici = QStringLiteral("Prekliči");

// "Datoteke "<pot>" ni mogoče zapisati." and the system's reason on the next line.
QString napakaZapisa(const QString &pot, const QString &razlog);

// The fields joined by ";", as a line of a list.
QString vrsticaSeznama(std::initializer_list<QStringView> polja);

// "Dodaj vrstico" adds rows up to this many; a paste adds the rows it needs.
inline constexpr qsizetype najvecVrstic = 100;
// Asked when the grid is closed other than through "V redu" after a change.
inline const QString vprasanjeSpremembe =
    QStringLiteral("Podatki v mreži so spremenjeni. Želite spremembe potrditi?");
// The plan code that every list confirmed in the grid gets.
inline const QString nacrtVnosa = QStringLiteral("03");

// A tax-number cell is marked unless it holds a tax number that processing takes without a word:
// eight digits with a right check digit (preveriDavcno).
bool davcnaOznacena(QStringView davcna);
// An amount cell is marked unless its first "," is followed by exactly two characters and it is a
// number (jeZnesek).
bool znesekOznacen(QStringView znesek);
// A confirmation drops a row whose two cells are both empty or hold fewer than 8 characters
// together; every other row goes to processing as typed.
bool vrsticaIzpade(QStringView davcna, QStringView znesek);
// Leaving the amount cell of a new list's row reminds of the amount's form when the tax number
// looks complete (8 characters, no blank) and the amount is malformed.
bool opomniNaZnesek(QStringView davcna, QStringView znesek);

// Rows restored from the new manual list file: the tax numbers and amounts as grid rows, and
// the comments of the rows that have one (keyed by the row's index, from 0).
struct ObnovljenVnos {
    MrezaVnosa vrstice;
    QHash<qsizetype, QString> komentarji;
};
// The rows that the lines of "rocni_vnos.csv" give, skipping its first line (the header record
// or the empty line that stands for it). A processed payment line ("POD;" tax number ";" amount
// ";" plan) gives its second and third fields, each only when a further ";" closes it. A line
// as the grid wrote it (tax number ";" amount [";" comment]) gives its fields back, so a list
// confirmed but never processed, or corrected but not processed again, returns as typed.
ObnovljenVnos obnoviVnos(const QStringList &vrsticeDatoteke);
// The same for the file at `pot`; nullopt when it cannot be read.
std::optional<ObnovljenVnos> obnoviVnosIzDatoteke(const QString &pot);

// Where the messages of each row's block start in `napake`, for the blocks from line `od` on
// ("#" + row + ": ", the messages, an empty line); rows counted from 0, in the blocks' order.
struct ZacetekBloka {
    qsizetype vrstica;
    qsizetype prvoSporocilo;
};
std::vector<ZacetekBloka> blokiNapak(const QStringList &napake, qsizetype od);

// A correction keeps the rows processing handed over and takes tax numbers and amounts only.
// A paste of `vrstic` rows and `stolpcev` columns from (odVrstice, odStolpca) on, into a grid of
// `vseh` rows whose last column to write in is `zadnjiStolpec`, is refused when it needs rows or
// columns the grid does not have: the message says how many would not be taken. nullopt when
// it fits.
std::optional<QString> zavrnitevLepljenja(qsizetype vseh, qsizetype odVrstice, qsizetype vrstic,
                                          int odStolpca, int zadnjiStolpec, qsizetype stolpcev);

// Cells pasted from a spreadsheet or a text: one row per line, cells separated by tabs, or by
// ";" in a line without a tab; blanks around a cell are dropped, and so is the empty line after
// a final line end.
QList<QStringList> razcleniOdlozisce(QStringView besedilo);
// Cells copied to the clipboard: tab between cells, a line end after every row.
QString sestaviOdlozisce(const QList<QStringList> &celice);

} // namespace vnos
