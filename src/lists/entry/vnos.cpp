/*
 * Builds and checks the lines of a list for the entry grid: it joins fields with ";", marks a tax
 * number or amount the grid should flag, and decides which rows a list drops. It also rebuilds
 * grid rows and comments from a saved entry file and finds where each row's message block starts.
 * Pastes that do not fit a correction are refused with a message, and clipboard text is split into
 * cells and built back from them.
 */
#include "vnos.h"

#include "listformat.h"
#include "pravila.h"
#include "stevila.h"

#include <algorithm>

namespace vnos {

namespace {

// The text before the next ";" of `ostanek`, which then starts after that ";". Without a
// further ";" the field runs to the end and `zaprto` tells so.
QStringView naslednjePolje(QStringView &ostanek, bool &zaprto) {
    // For example, "a;b" gives "a" with the rest "b" and zaprto true; the next call gives "b", an
    // empty rest and zaprto false.
    const qsizetype p = ostanek.indexOf(u';');
    zaprto = p >= 0;
    const QStringView polje = zaprto ? ostanek.left(p) : ostanek;
    ostanek = zaprto ? ostanek.mid(p + 1) : QStringView();
    return polje;
}

QStringList razdeliVrstico(QStringView vrstica) {
    // Text with a tab, as spreadsheets and sestaviOdlozisce write it, is split at tabs only;
    // otherwise it is split at ";".
    const QChar locilo = vrstica.contains(u'\t') ? QChar(u'\t') : QChar(u';');
    QStringList celice;
    for (QStringView c : vrstica.split(locilo))
        celice << c.trimmed().toString();
    return celice;
}

} // namespace

QString vrsticaSeznama(std::initializer_list<QStringView> polja) {
    qsizetype dolzina = 0;
    // Each field is counted with one separator, one character more than needed; {"12345678",
    // "10,00"} gives "12345678;10,00".
    for (QStringView p : polja)
        dolzina += p.size() + 1;
    QString v;
    v.reserve(dolzina);
    bool prvo = true;
    for (QStringView p : polja) {
        if (!prvo)
            v += u';';
        v += p;
        prvo = false;
    }
    return v;
}

QString napakaZapisa(const QString &pot, const QString &razlog) {
    return QStringLiteral("Datoteke \"%1\" ni mogoče zapisati.\r%2").arg(pot, razlog);
}

bool davcnaOznacena(QStringView davcna) {
    // Marked when preveriDavcno reports any error.
    return preveriDavcno(davcna) != NapakaDavcne::Brez;
}

bool znesekOznacen(QStringView znesek) {
    const qsizetype vejica = znesek.indexOf(u',');
    // An amount is marked unless it has a comma with exactly two characters after it and jeZnesek
    // accepts it: "10,00" passes, while "10,5" and "10" are marked.
    return vejica < 0 || znesek.size() - vejica - 1 != 2 || !jeZnesek(znesek);
}

bool vrsticaIzpade(QStringView davcna, QStringView znesek) {
    // Checks length only, not validity: a 7-character tax number with no amount is dropped, while
    // 8 invalid characters are kept.
    return (davcna.isEmpty() && znesek.isEmpty()) || davcna.size() + znesek.size() < 8;
}

bool opomniNaZnesek(QStringView davcna, QStringView znesek) {
    // Reminds only when the tax number looks complete (8 characters, no blank) but the amount
    // would be marked.
    return davcna.size() == 8 && !davcna.contains(u' ') && znesekOznacen(znesek);
}

ObnovljenVnos obnoviVnos(const QStringList &vrsticeDatoteke) {
    ObnovljenVnos o;
    // With fewer than two lines there are no rows to rebuild.
    if (vrsticeDatoteke.size() < 2)
        return o;
    // Line 0 of the grid rows is never shown: it stands where the list's header would.
    QStringList vrstice;
    vrstice.reserve(vrsticeDatoteke.size());
    vrstice << QString();
    for (qsizetype i = 1; i < vrsticeDatoteke.size(); ++i) {
        QStringView ostanek(vrsticeDatoteke.at(i));
        bool zaprto = false;
        const QStringView prvo = naslednjePolje(ostanek, zaprto);
        QStringView davcna, znesek;
        // On a "POD" line, the tax number and amount are the next two fields, each kept only when
        // a ";" follows it, and no comment is taken. On any other line, the first field is the tax
        // number, the second the amount, and whatever follows the second ";" is the comment, keyed
        // by i - 1.
        if (zaprto && prvo.compare(u"POD", Qt::CaseInsensitive) == 0) {
            davcna = naslednjePolje(ostanek, zaprto);
            if (!zaprto)
                davcna = {};
            znesek = naslednjePolje(ostanek, zaprto);
            if (!zaprto)
                znesek = {};
        } else {
            davcna = prvo;
            if (zaprto)
                znesek = naslednjePolje(ostanek, zaprto);
            if (zaprto && !ostanek.isEmpty())
                o.komentarji.insert(i - 1, ostanek.toString());
        }
        // The rebuilt line leaves out the comment; a line "x" without ";" becomes "x;".
        vrstice << vrsticaSeznama({davcna, znesek});
    }
    o.vrstice = MrezaVnosa(std::move(vrstice));
    return o;
}

std::optional<ObnovljenVnos> obnoviVnosIzDatoteke(const QString &pot) {
    const std::optional<PrebraniSeznam> prebrano = preberiSeznam(pot);
    // No result when preberiSeznam cannot read the file.
    if (!prebrano)
        return std::nullopt;
    return obnoviVnos(prebrano->vrstice);
}

std::vector<ZacetekBloka> blokiNapak(const QStringList &napake, qsizetype od) {
    std::vector<ZacetekBloka> bloki;
    for (qsizetype i = std::max<qsizetype>(0, od); i < napake.size(); ++i) {
        const QStringView v(napake.at(i));
        // A block's heading has the form "#<n>: "; "#12: " at index 5 gives row 11, with messages
        // from index 6.
        if (!v.startsWith(u'#') || !v.endsWith(u": "))
            continue;
        // The digits between "#" and ": " are capped at 2^62, so the row fits a qsizetype; "#0: "
        // is skipped below.
        const std::optional<quint64> vrstica = preberiStevke(v.mid(1, v.size() - 3), 1ull << 62);
        if (vrstica && *vrstica >= 1)
            bloki.push_back({qsizetype(*vrstica) - 1, i + 1});
    }
    return bloki;
}

std::optional<QString> zavrnitevLepljenja(qsizetype vseh, qsizetype odVrstice, qsizetype vrstic,
                                          int odStolpca, int zadnjiStolpec, qsizetype stolpcev) {
    // Room from the chosen row to the end of the grid. With 100 rows, pasting 5 rows at row 98
    // leaves 2 rows of room, so 3 would be lost and the paste is refused.
    const qsizetype prostihVrstic = std::max<qsizetype>(0, vseh - odVrstice);
    const qsizetype prostihStolpcev = std::max(0, zadnjiStolpec - odStolpca + 1);
    QStringList razlogi;
    if (vrstic > prostihVrstic)
        razlogi << QStringLiteral("Vrstic ni mogoče prilepiti: pri popravljanju seznama mreža ne "
                                  "dobi novih vrstic.\rVrstic v odložišču: %1\rVrstic od izbrane "
                                  "do konca mreže: %2\rNeprilepljenih vrstic bi bilo: %3")
                       .arg(vrstic)
                       .arg(prostihVrstic)
                       .arg(vrstic - prostihVrstic);
    // Both reasons can be given together, separated by a blank line.
    if (stolpcev > prostihStolpcev)
        razlogi << QStringLiteral("Stolpcev ni mogoče prilepiti: pri popravljanju seznama se "
                                  "spreminjata le davčna številka in znesek.\rStolpcev v "
                                  "odložišču: %1\rStolpcev od izbranega do zneska: %2\r"
                                  "Neprilepljenih stolpcev bi bilo: %3")
                       .arg(stolpcev)
                       .arg(prostihStolpcev)
                       .arg(stolpcev - prostihStolpcev);
    if (razlogi.isEmpty())
        return std::nullopt;
    return razlogi.join(QStringLiteral("\r\r")) + QStringLiteral("\r\rNič ni prilepljeno.");
}

QList<QStringList> razcleniOdlozisce(QStringView besedilo) {
    QStringList vrstice = razdeliVrstice(besedilo);
    QList<QStringList> celice;
    celice.reserve(vrstice.size());
    // Each clipboard line becomes one row of cells.
    for (const QString &v : vrstice)
        celice << razdeliVrstico(v);
    return celice;
}

QString sestaviOdlozisce(const QList<QStringList> &celice) {
    QString besedilo;
    for (const QStringList &vrstica : celice) {
        // Every row ends with "\n", the last one included.
        besedilo += vrstica.join(u'\t');
        besedilo += u'\n';
    }
    return besedilo;
}

} // namespace vnos
