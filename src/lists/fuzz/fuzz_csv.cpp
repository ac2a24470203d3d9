/*
 * Checks CSV processing on arbitrary bytes: the first byte's bits answer the questions and the
 * rest is read as a list. Each line's one-pass cleaning (urediPodpicja) must equal urediPoKorakih.
 * A run that does not stop must leave a well-formed result with no data row holding ";0,00".
 */
#include "fuzzpomoc.h"
#include "listformat.h"

// The cleaning as four separate steps, to check the one-pass version against.
static QString urediPoKorakih(QString s) {
    while (!s.isEmpty() && s.back().unicode() <= 32)
        s.chop(1);
    s.remove(u' ');
    QString prej;
    // Repeated until nothing changes, since one replace pass is not enough: ";;;" gives ";;", and
    // only the next pass gives ";".
    do {
        prej = s;
        s.replace(QStringLiteral(";;"), QStringLiteral(";"));
    } while (s != prej);
    s.remove(u'"');
    s.remove(u':');
    s.remove(u'#');
    return s;
}

// CSV processing of any list; the first byte answers the questions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView bajti(reinterpret_cast<const char *>(data + 1),
                               static_cast<qsizetype>(size - 1));
    WorkingState s;
    pripraviPodjetje(s);
    s.seznam = razberiSeznam(bajti).vrstice;
    for (const QString &v : s.seznam)
        if (urediPodpicja(v) != urediPoKorakih(v))
            std::abort();
    s.seznamFileExt = QStringLiteral(".csv");
    Odgovori o(data[0]);
    const RezultatObdelave r =
        obdelajSeznam(s, {QStringLiteral("15022018"), QStringLiteral("F;0088"), 0}, o.klici());
    preveriRezultat(s, r, 0);
    if (!r.doExit)
        for (qsizetype i = 1; i < s.seznam.size(); ++i)
            if (s.seznam[i].contains(QStringLiteral(";0,00")))
                std::abort();
    return 0;
}
