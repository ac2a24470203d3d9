#include "listformat.h"

#include <cstdlib>

// Reading any bytes as a list, and writing the lines back in the encoding found.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView bajti(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const PrebraniSeznam r = razberiSeznam(bajti);
    (void)opisOznake(bajti.first(qMin<qsizetype>(4, bajti.size())));
    for (const QString &v : r.vrstice)
        if (v.contains(u'\r') || v.contains(u'\n'))
            std::abort();
    if (!r.vrstice.isEmpty()) {
        (void)preberiGlavoCSV(r.vrstice.first());
        (void)preberiGlavoDAT(r.vrstice.first());
    }
    const QByteArray zapis = sestaviSeznam(r.vrstice, r.kodiranje);
    const PrebraniSeznam nazaj = razberiSeznam(zapis);
    if (nazaj.kodiranje != r.kodiranje || nazaj.vrstice.size() != r.vrstice.size())
        std::abort();
    // Unicode encodings carry every well-formed decoded line back unchanged.
    bool veljavno = true;
    for (const QString &v : r.vrstice)
        veljavno = veljavno && v.isValidUtf16();
    if (veljavno && r.kodiranje != KodiranjeSeznama::Windows1250 && nazaj.vrstice != r.vrstice)
        std::abort();
    return 0;
}
