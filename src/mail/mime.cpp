#include "mime.h"

#include <QList>
#include <QStringEncoder>
#include <QStringList>

namespace mime {

namespace {

constexpr qsizetype kDolzinaVrstice = 76;  // longest line we write
constexpr qsizetype kDolzinaBesede = 75;   // longest RFC 2047 encoded word
constexpr qsizetype kNajdaljsaBeseda = 60; // longer plain words are encoded so they can fold
constexpr char kZacetekBesede[] = "=?windows-1250?Q?";
constexpr qsizetype kOkvirBesede = sizeof(kZacetekBesede) - 1 + 2; // prefix + "?="

const char kHex[] = "0123456789ABCDEF";

void dodajHex(QByteArray &out, char prefix, uchar b) {
    out.append(prefix);
    out.append(kHex[b >> 4]);
    out.append(kHex[b & 0x0F]);
}

bool jePlainAscii(QStringView s) {
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// A word may stand in a header as it is when it is printable ASCII, short enough to fold
// around, and cannot be mistaken for an encoded word.
bool lahkoOstaneBeseda(QStringView w) {
    if (w.size() > kNajdaljsaBeseda || w.contains(u"=?"))
        return false;
    for (QChar c : w) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// One byte in the Q encoding of a header word (the strict set allowed in phrases).
QByteArray qZnak(uchar b) {
    if (b == ' ')
        return QByteArrayLiteral("_");
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '!' ||
        b == '*' || b == '+' || b == '-' || b == '/')
        return QByteArray(1, char(b));
    QByteArray out;
    dodajHex(out, '=', b);
    return out;
}

// The bytes as encoded words, the first no longer than `prvaDolzina`, the others no longer than
// `ostaleDolzine`. Words end on whole characters (windows-1250 has one byte per character).
QList<QByteArray> kodiraneBesede(const QByteArray &bytes, qsizetype prvaDolzina,
                                 qsizetype ostaleDolzine = kDolzinaBesede) {
    QList<QByteArray> besede;
    QByteArray trenutna;
    qsizetype meja = prvaDolzina;
    for (char ch : bytes) {
        const QByteArray z = qZnak(uchar(ch));
        if (!trenutna.isEmpty() && kOkvirBesede + trenutna.size() + z.size() > meja) {
            besede.append(kZacetekBesede + trenutna + "?=");
            trenutna.clear();
            meja = ostaleDolzine;
        }
        trenutna += z;
    }
    if (!trenutna.isEmpty())
        besede.append(kZacetekBesede + trenutna + "?=");
    return besede;
}

QByteArray navedeno(const QString &vrednost) {
    QByteArray out = "\"";
    for (char ch : vrednost.toLatin1()) {
        if (ch == '"' || ch == '\\')
            out.append('\\');
        out.append(ch);
    }
    out.append('"');
    return out;
}

// The RFC 2231 attribute-char set: everything else is percent-encoded.
bool jeAtributniZnak(uchar b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
        return true;
    return QByteArrayView("!#$&+-.^_`|~").contains(char(b));
}

} // namespace

QByteArray windows1250(const QString &text) {
    QStringEncoder enc("windows-1250");
    QByteArray out = enc.encode(text);
    // The converter writes SUB (0x1A) for a character the code page lacks; one byte stands for
    // each code point, so the positions match and a readable '?' can take its place.
    const QList<uint> tocke = text.toUcs4();
    if (out.size() == tocke.size()) {
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i] == '\x1A' && tocke[i] != 0x1A)
                out[i] = '?';
        }
    }
    return out;
}

QString brezPrelomov(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 ||
            u == 0x2029)
            continue;
        out.append(c);
    }
    return out;
}

QByteArray quotedPrintable(const QByteArray &line) {
    QByteArray out;
    qsizetype dolzina = 0; // characters on the current output line
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar b = uchar(line[i]);
        const bool zadnji = i + 1 == line.size();
        QByteArray z;
        if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !zadnji))
            z = QByteArray(1, char(b));
        else
            dodajHex(z, '=', b);
        // Keep room for the soft break "=" unless this is the very end of the line.
        const qsizetype prostor = zadnji ? kDolzinaVrstice : kDolzinaVrstice - 1;
        if (dolzina + z.size() > prostor) {
            out += "=\r\n";
            dolzina = 0;
        }
        out += z;
        dolzina += z.size();
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / kDolzinaVrstice * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += kDolzinaVrstice) {
        out += b64.mid(i, kDolzinaVrstice);
        out += "\r\n";
    }
    return out;
}

QByteArray glava(QByteArrayView ime, const QString &vrednost) {
    const QString cisto = brezPrelomov(vrednost);
    const QStringList besede = cisto.split(u' ');

    // Everything from the first to the last word that cannot stay plain goes into encoded
    // words together with the blanks between, so no blank is lost when they are decoded.
    qsizetype prva = -1, zadnja = -1;
    for (qsizetype i = 0; i < besede.size(); ++i) {
        if (!lahkoOstaneBeseda(besede[i])) {
            if (prva < 0)
                prva = i;
            zadnja = i;
        }
    }

    QByteArray out = ime.toByteArray() + ':';
    qsizetype dolzina = out.size();
    auto dodaj = [&](const QByteArray &zeton) {
        if (dolzina + 1 + zeton.size() > kDolzinaVrstice && dolzina > ime.size() + 1) {
            out += "\r\n";
            dolzina = 0;
        }
        out += ' ';
        out += zeton;
        dolzina += 1 + zeton.size();
    };

    for (qsizetype i = 0; i < besede.size(); ++i) {
        if (prva >= 0 && i == prva) {
            const QString odsek = besede.mid(prva, zadnja - prva + 1).join(u' ');
            qsizetype prostor = kDolzinaVrstice - dolzina - 1;
            if (prostor < kOkvirBesede + 12)
                prostor = kDolzinaBesede;
            const QList<QByteArray> kodirane = kodiraneBesede(windows1250(odsek), prostor);
            for (const QByteArray &k : kodirane)
                dodaj(k);
            i = zadnja;
            continue;
        }
        dodaj(besede[i].toLatin1());
    }
    return out;
}

QByteArray parameterIme(const QString &vrednost) {
    // The value follows ` name="` on its line and the closing quote follows it.
    constexpr qsizetype kZacetek = 8;
    QString ascii;
    // Canonical decomposition splits a letter from its diacritics (č into c and a caron).
    for (QChar c : brezPrelomov(vrednost).normalized(QString::NormalizationForm_D)) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7E)
            ascii.append(c);
        else if (u == u'đ')
            ascii.append(u'd');
        else if (u == u'Đ')
            ascii.append(u'D');
        else if (c.category() != QChar::Mark_NonSpacing)
            ascii.append(u'_');
    }
    // Escapes take room too.
    const qsizetype prostor =
        kDolzinaVrstice - kZacetek - 1 - ascii.count(u'"') - ascii.count(u'\\');
    if (ascii.size() > prostor) {
        const qsizetype pika = ascii.lastIndexOf(u'.');
        const QString koncnica =
            pika > 0 && ascii.size() - pika <= 10 ? ascii.mid(pika) : QString();
        ascii = ascii.left(prostor - koncnica.size()) + koncnica;
    }
    return navedeno(ascii);
}

QByteArray parameterFilename(const QString &vrednost) {
    const QString cisto = brezPrelomov(vrednost);
    if (jePlainAscii(cisto) && cisto.size() < kDolzinaVrstice - 14)
        return ";\r\n filename=" + navedeno(cisto);

    QByteArray kodirano;
    for (char ch : windows1250(cisto)) {
        if (jeAtributniZnak(uchar(ch)))
            kodirano.append(ch);
        else
            dodajHex(kodirano, '%', uchar(ch));
    }

    QByteArray out;
    qsizetype i = 0;
    for (int n = 0; i < kodirano.size() || n == 0; ++n) {
        QByteArray vrstica = " filename*" + QByteArray::number(n) + "*=";
        if (n == 0)
            vrstica += "windows-1250''";
        // Leave room for the ";" that separates this part from the next one.
        while (i < kodirano.size()) {
            const qsizetype korak = kodirano[i] == '%' ? 3 : 1;
            if (vrstica.size() + korak + 1 > kDolzinaVrstice)
                break;
            vrstica += kodirano.mid(i, korak);
            i += korak;
        }
        out += ";\r\n" + vrstica;
    }
    return out;
}

QString cistNaslov(const QString &naslov) {
    QString out;
    for (QChar c : naslov) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            continue;
        out.append(c);
    }
    return out.trimmed();
}

} // namespace mime
