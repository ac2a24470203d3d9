#pragma once

// The report's fixed layout, kept in one place for the code that writes it, the code that reads it
// back line for line, and the views and printing that show it as the document would look. A
// change here changes all of them at once; a reader that disagreed with the writer would send
// every new report to the general HTML view.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <string_view>

namespace postavitev {

// ASCII text of fixed length built at compile time, so the lines written for every data row are
// put together once from the same pieces the reader compares with.
template <std::size_t N> struct Niz {
    char z[N + 1] = {};

    constexpr Niz() = default;
    constexpr Niz(const char (&s)[N + 1]) {
        for (std::size_t i = 0; i < N; ++i)
            z[i] = s[i];
    }
    constexpr QByteArrayView v() const { return QByteArrayView(z, qsizetype(N)); }
    constexpr operator QByteArrayView() const { return v(); }
    QString besedilo() const { return QString::fromLatin1(z, qsizetype(N)); }
};
template <std::size_t M> Niz(const char (&)[M]) -> Niz<M - 1>;

template <std::size_t A, std::size_t B>
constexpr Niz<A + B> operator+(const Niz<A> &a, const Niz<B> &b) {
    Niz<A + B> r;
    for (std::size_t i = 0; i < A; ++i)
        r.z[i] = a.z[i];
    for (std::size_t i = 0; i < B; ++i)
        r.z[A + i] = b.z[i];
    return r;
}

constexpr std::size_t cifer(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10)
        ++d;
    return d;
}

// A non-negative number's digits.
template <int N> constexpr Niz<cifer(N)> stevka() {
    static_assert(N >= 0);
    Niz<cifer(N)> r;
    int n = N;
    for (std::size_t i = cifer(N); i > 0; --i, n /= 10)
        r.z[i - 1] = char('0' + n % 10);
    return r;
}

static_assert(std::string_view(stevka<0>().z) == "0" && std::string_view(stevka<420>().z) == "420");

// The tables' width in pixels, and the widths their five columns ask for (row number, tax number,
// amount, an empty spacer, errors): 730 in all, which the table shares out in proportion.
inline constexpr int SirinaTabele = 800;
inline constexpr std::array<int, 5> Sirine = {75, 65, 115, 55, 420};
inline constexpr int SteviloStolpcev = int(Sirine.size());
inline constexpr int SirinaStolpcev = [] {
    int s = 0;
    for (const int w : Sirine)
        s += w;
    return s;
}();
// The column widths before column `stolpec`, in the same pixels.
constexpr int levo(int stolpec) {
    int x = 0;
    for (int c = 0; c < stolpec && c < SteviloStolpcev; ++c)
        x += Sirine[std::size_t(c)];
    return x;
}

static_assert(levo(SteviloStolpcev) == SirinaStolpcev);

// The font size of every text in the report, in pixels.
inline constexpr int PisavaPik = 12;
inline constexpr Niz PisavaCss = Niz("font-size: ") + stevka<PisavaPik>() + Niz("px");

// The shading of every other data row and the colour of a row with errors.
inline constexpr Niz BarvaSencenja = Niz("#E0E0E0");
inline constexpr Niz BarvaNapake = Niz("#FF0000");

// The style classes: the data rows, a data row with errors, the headings.
inline constexpr Niz RazredPodatkov = Niz("fontsize");
inline constexpr Niz RazredNapake = Niz("fontnapaka");
inline constexpr Niz RazredNaslovov = Niz("prvavrstica");

// The opening lines of a data row: plain, shaded, with errors, shaded with errors.
inline constexpr Niz VrsticaNavadna = Niz("  <tr >");
inline constexpr Niz VrsticaSencena = Niz("  <tr bgcolor=\"") + BarvaSencenja + Niz("\">");
inline constexpr Niz VrsticaNapaka = Niz("  <tr class=\"") + RazredNapake + Niz("\">");
inline constexpr Niz VrsticaSencenaNapaka =
    Niz("  <tr bgcolor=\"") + BarvaSencenja + Niz("\" class=\"") + RazredNapake + Niz("\">");
inline constexpr Niz KonecVrstice = Niz("  </tr>");

constexpr QByteArrayView odpiranjeVrstice(bool senceno, bool napaka) {
    if (senceno)
        return napaka ? VrsticaSencenaNapaka.v() : VrsticaSencena.v();
    return napaka ? VrsticaNapaka.v() : VrsticaNavadna.v();
}

// A cell's opening, its width the column's; the amount's is aligned right.
inline constexpr Niz CelicaZacetek = Niz("    <td width=\"");
inline constexpr Niz CelicaStevilke = CelicaZacetek + stevka<Sirine[0]>() + Niz("\">");
inline constexpr Niz CelicaDavcne = CelicaZacetek + stevka<Sirine[1]>() + Niz("\">");
inline constexpr Niz CelicaZneska =
    CelicaZacetek + stevka<Sirine[2]>() + Niz("\" align=\"right\">");
inline constexpr Niz CelicaPresledka = CelicaZacetek + stevka<Sirine[3]>() + Niz("\">");
inline constexpr Niz CelicaNapak = CelicaZacetek + stevka<Sirine[4]>() + Niz("\">");
inline constexpr Niz KonecCelice = Niz("</td>");
// What the spacer holds, in the headings and in every data row.
inline constexpr Niz VsebinaPresledka = Niz("&nbsp;");
inline constexpr Niz PresledekVrstice = CelicaPresledka + VsebinaPresledka + KonecCelice;

// The columns' headings as the reader shows them; the spacer's is empty.
inline constexpr std::array<std::u16string_view, 5> Naslovi = {u"št. vrstice", u"davčna št. ",
                                                               u"znesek", u"", u"napake"};

// The labels of the header block's lines, the sum's last.
inline constexpr std::array<std::u16string_view, 7> Oznake = {
    u"Podjetje: ",      u"Datum plačila: ",   u"Datum oddaje: ",
    u"Vrsta plačila: ", u"Davčna številka: ", u"Številka kolektivne pogodbe: ",
    u"Skupni znesek: "};
// Every header line but the contract number's and the sum's ends in this element.
inline constexpr Niz PrelomGlave = Niz("<br>");
// The sum's line: the element around it and its label.
inline constexpr Niz ZnesekZacetek = Niz("<br><b>");
inline constexpr Niz ZnesekKonec = Niz("</b>");

// The document's lines up to the header block's values, as markup.
inline QStringList zacetekDokumenta() {
    const QString pisava = PisavaCss.besedilo();
    return {
        u"<html>"_qs,
        u"<head>"_qs,
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\" />"_qs,
        u"<title>Poročilo in popravki</title>"_qs,
        u"<style type=\"text/css\">"_qs,
        u"<!--"_qs,
        u'.' + RazredPodatkov.besedilo() + u" {"_qs + pisava + u'}',
        u'.' + RazredNapake.besedilo() + u" {"_qs + pisava + u"; color:"_qs +
            BarvaNapake.besedilo() + u'}',
        u'.' + RazredNaslovov.besedilo() + u" {"_qs + pisava + u"; font-weight: bold;}"_qs,
        u"-->"_qs,
        u"</style>"_qs,
        u"</head>"_qs,
        u"<body>"_qs,
        u"<p><b>"_qs,
    };
}

// The lines after the sum up to the data table's opening: the bold block's end, the headings'
// table, a break, and the opening of the data table.
inline QStringList naslovnaTabela() {
    const QString sirinaTabele = QString::number(SirinaTabele);
    QStringList l;
    l << u"</b></p>"_qs;
    l << u"<table width=\""_qs + sirinaTabele +
             u"\" border=\"1\" bordercolor=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\" "
             u"class=\""_qs +
             RazredNaslovov.besedilo() + u"\" style=\"border-bottom-color:#000000\">"_qs;
    l << u"  <tr>"_qs;
    // Not a constant: a view's checks on its pointer cannot be evaluated at compile time in
    // every build (GCC with the sanitizers).
    const std::array<QByteArrayView, 5> celice = {CelicaStevilke.v(), CelicaDavcne.v(),
                                                  CelicaZneska.v(), CelicaPresledka.v(),
                                                  CelicaNapak.v()};
    for (int c = 0; c < SteviloStolpcev; ++c) {
        const std::size_t i = std::size_t(c);
        const QString vsebina =
            Naslovi[i].empty() ? VsebinaPresledka.besedilo() : QStringView(Naslovi[i]).toString();
        l << QString::fromLatin1(celice[i]) + vsebina + KonecCelice.besedilo();
    }
    l << u"  </tr>"_qs << u"</table>"_qs << u"<br>"_qs;
    l << u"<table width=\""_qs + sirinaTabele +
             u"\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\""_qs +
             RazredPodatkov.besedilo() + u"\">"_qs;
    return l;
}

// The document's last lines after the data rows.
inline constexpr std::array<QByteArrayView, 3> Konec = {
    QByteArrayView("</table>"), QByteArrayView("</body>"), QByteArrayView("</html>")};

} // namespace postavitev
