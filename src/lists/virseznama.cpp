/*
 * Holds one list file's text in a single buffer: windows-1250 bytes stay as read, and any other
 * encoding is decoded once to UTF-16. The line count runs the same Vrstice splitter over whichever
 * buffer is held.
 */
#include "virseznama.h"

namespace {

template <typename Z> qsizetype prestej(std::basic_string_view<Z> t) {
    Vrstice<Z> vrstice(t);
    std::basic_string_view<Z> v;
    qsizetype zacetek = 0, n = 0;
    while (vrstice.naslednja(v, zacetek))
        ++n;
    return n;
}

} // namespace

VirSeznama::VirSeznama(QByteArray bajti)
    : m_kodiranje(kodiranjeOznake(bajti)), m_utf16(m_kodiranje != KodiranjeSeznama::Windows1250) {
    if (m_utf16)
        m_znaki = dekodiraj(brezOznake(bajti, m_kodiranje), m_kodiranje);
    else
        m_bajti = std::move(bajti);
}

qsizetype VirSeznama::steviloVrstic() const {
    return jeUtf16() ? prestej(znaki()) : prestej(bajti());
}

std::optional<VirSeznama> preberiVir(const QString &pot) {
    std::optional<QByteArray> bajti = preberiDatotekoSeznama(pot);
    if (!bajti)
        return std::nullopt;
    return VirSeznama(std::move(*bajti));
}
