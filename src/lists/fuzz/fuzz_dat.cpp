/*
 * Runs DAT processing on arbitrary bytes, with the first byte's bits answering the questions and
 * the rest read as a list. The result is checked through preveriRezultat, and a run that neither
 * stops nor fails must keep ".dat" as the state's extension.
 */
#include "fuzzpomoc.h"
#include "listformat.h"

// DAT processing of any list; the first byte answers the questions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView bajti(reinterpret_cast<const char *>(data + 1),
                               static_cast<qsizetype>(size - 1));
    WorkingState s;
    pripraviPodjetje(s);
    s.seznam = razberiSeznam(bajti).vrstice;
    s.seznamFileExt = QStringLiteral(".dat");
    Odgovori o(data[0]);
    const RezultatObdelave r =
        obdelajSeznam(s, {QStringLiteral("15022018"), QStringLiteral("F;0088"), 0}, o.klici());
    preveriRezultat(s, r, 0);
    if (!r.doExit && !r.error && s.seznamFileExt != QStringLiteral(".dat"))
        std::abort();
    return 0;
}
