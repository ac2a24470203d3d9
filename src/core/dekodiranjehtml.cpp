#include "dekodiranjehtml.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The charset is declared in the head; a longer head (a word processor's styles) is not read.
constexpr qsizetype najdaljsaGlava = 64 * 1024;

QByteArray deklariraniNabor(QByteArrayView html) {
    QByteArray glava = html.first(std::min(html.size(), najdaljsaGlava)).toByteArray().toLower();
    if (const qsizetype konec = glava.indexOf("</head"); konec >= 0)
        glava.truncate(konec);
    // Both <meta charset="x"> and <meta http-equiv="Content-Type" content="text/html; charset=x">.
    static const QRegularExpression meta(
        QStringLiteral(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([a-z0-9._:\-]+))"));
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(glava));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

} // namespace

QString dekodirajHtml(QByteArrayView html) {
    if (const auto bom = QStringConverter::encodingForData(html)) {
        QStringDecoder d(*bom);
        return d.decode(html);
    }
    const QByteArray nabor = deklariraniNabor(html);
    if (!nabor.isEmpty()) {
        QStringDecoder d(nabor.constData());
        if (d.isValid())
            return d.decode(html);
    }
    QStringDecoder d("windows-1250");
    return d.decode(html);
}
