/*
 * Keeps the grid as handed-over rows (m_osnova, shown in the first m_osnovnih rows) with a hash of
 * the user's per-row edits (m_popravki) laid over them; vrednosti merges the two, and celica,
 * noviSeznam and popravek read through it. Each editing method takes a Korak with zacniKorak
 * before changing anything, saves the touched rows' earlier edits with zapomni, then stores the
 * step with shraniKorak. Undo and redo both go through uveljavi, which swaps a step's saved state
 * with the model's. nastavi replaces the rows and clears the history, so loaded rows start with
 * nothing to undo.
 */
#include "modelvnosa.h"

#include "vnos.h"

#include <algorithm>

ModelVnosa::ModelVnosa(QObject *parent) : QAbstractTableModel(parent) {
    // A new model already shows one row; with m_osnovnih at 0 that row takes nothing from a base
    // and stays empty.
    m_vrstic = 1;
}

void ModelVnosa::izprazni() {
    nastaviVrstice(MrezaVnosa(), 1);
}

void ModelVnosa::nastaviVrstice(MrezaVnosa vrstice, qsizetype praznih) {
    // Messages and blocks of an earlier correction must not show against the rows of a new list.
    m_napake.clear();
    m_bloki.clear();
    nastavi(std::move(vrstice), praznih, false);
}

void ModelVnosa::nastaviPopravek(MrezaVnosa vrstice, QStringList napake, qsizetype od) {
    m_bloki.clear();
    // Each block gives the grid row (from 0) and the index of its first message; for example "#12:
    // " at index 5 of napake gives row 11 starting at 6.
    for (const vnos::ZacetekBloka &b : vnos::blokiNapak(napake, od))
        m_bloki.push_back({b.vrstica, b.prvoSporocilo});
    // A row has one block per processing; should one come twice, the later one counts.
    std::stable_sort(m_bloki.begin(), m_bloki.end(),
                     [](const Blok &a, const Blok &b) { return a.vrstica < b.vrstica; });
    // Moved only after blokiNapak has read it, since the block starts index into this same list.
    m_napake = std::move(napake);
    // A correction adds no empty rows after the ones handed over.
    nastavi(std::move(vrstice), 0, true);
}

void ModelVnosa::nastavi(MrezaVnosa vrstice, qsizetype praznih, bool popravek) {
    // The reset brackets the swap of the whole base, so views ask again for the row count and
    // every cell.
    beginResetModel();
    m_osnova = std::move(vrstice);
    m_osnovnih = m_osnova.size();
    m_vrstic = m_osnovnih + praznih;
    m_popravek = popravek;
    m_popravki.clear();
    endResetModel();
    // Stored steps refer to rows and edits of the old base; applying one to the new rows would put
    // edits on the wrong rows.
    pozabiZgodovino();
}

// The returned views point into hramba or into m_popravki, so the caller keeps hramba alive while
// reading them; the next edit can move the strings in m_popravki. Rows past the base start empty
// and show only their edits.
ModelVnosa::Vrednosti ModelVnosa::vrednosti(qsizetype vrstica, VrsticaMreze &hramba) const {
    Vrednosti v;
    if (vrstica < m_osnovnih) {
        hramba = m_osnova[vrstica];
        v.davcna = hramba.davcna();
        v.znesek = hramba.znesek();
        // Tax number, ";" and amount give the line back only when it has its ";".
        if (hramba.podpicje >= 0)
            v.izvirna = &hramba.vrstica;
    }
    const auto p = m_popravki.constFind(vrstica);
    if (p != m_popravki.cend()) {
        // Cells the user set replace the handed-over ones one by one; unset cells keep the base
        // values.
        QStringView *polja[3] = {&v.davcna, &v.znesek, &v.komentar};
        for (int i = 0; i < 3; ++i) {
            if (p->nastavljena[static_cast<size_t>(i)]) {
                *polja[i] = p->celice[static_cast<size_t>(i)];
                // A changed tax number or amount means the handed-over line no longer matches; a
                // changed comment is not part of that line, so izvirna stays.
                if (i < 2)
                    v.izvirna = nullptr;
            }
        }
    }
    return v;
}

QString ModelVnosa::celica(qsizetype vrstica, int stolpec) const {
    // Rows outside the grid give an empty text, whatever the column.
    if (vrstica < 0 || vrstica >= m_vrstic)
        return {};
    switch (stolpec) {
    case Stevilka:
        return QString::number(vrstica + 1);
    case Napake:
        return besediloNapak(vrstica, u' ');
    case Komentar:
        // In a correction, column 3 ignores edits and shows what followed the amount in the base
        // line; rows past the base show nothing there.
        if (m_popravek)
            return vrstica < m_osnovnih ? m_osnova.zaZneskom(vrstica) : QString();
        break;
    default:
        break;
    }
    // hramba outlives v here, so the views stay valid until toString copies them.
    VrsticaMreze hramba;
    const Vrednosti v = vrednosti(vrstica, hramba);
    switch (stolpec) {
    case Davcna:
        return v.davcna.toString();
    case Znesek:
        return v.znesek.toString();
    case Komentar:
        return v.komentar.toString();
    default:
        return {};
    }
}

QStringList ModelVnosa::sporocilaVrstice(qsizetype vrstica) const {
    // m_bloki is sorted by row, so a binary search finds the row's block; a row without one gives
    // an empty list.
    const auto b = std::lower_bound(m_bloki.cbegin(), m_bloki.cend(), vrstica,
                                    [](const Blok &b, qsizetype v) { return b.vrstica < v; });
    QStringList r;
    if (b == m_bloki.cend() || b->vrstica != vrstica)
        return r;
    // A block's messages run to its empty line.
    for (qsizetype i = b->zacetek; i < m_napake.size() && !m_napake.at(i).isEmpty(); ++i)
        r << m_napake.at(i);
    return r;
}

// Joined with a blank for the cell and with line breaks for its tooltip.
QString ModelVnosa::besediloNapak(qsizetype vrstica, QChar locilo) const {
    return sporocilaVrstice(vrstica).join(locilo);
}

void ModelVnosa::nastaviCelico(qsizetype vrstica, int stolpec, const QString &besedilo) {
    // Refuses column 0, the read-only columns and rows outside the grid.
    if (vrstica < 0 || vrstica >= m_vrstic || stolpec < Davcna || stolpec > zadnjiUrejiv())
        return;
    // Compared with the shown text, so typing a value back unchanged leaves no step in the
    // history.
    if (celica(vrstica, stolpec) == besedilo)
        return;
    // The row's edit is saved before writing, or its absence when it has none, so undo can put it
    // back.
    Korak k = zacniKorak(stolpec);
    zapomni(k, vrstica);
    Popravek &p = m_popravki[vrstica];
    // Edited cells are counted from Davcna: column 1 is index 0, 2 is 1, 3 is 2.
    const auto i = static_cast<size_t>(stolpec - Davcna);
    p.celice[i] = besedilo;
    p.nastavljena[i] = true;
    shraniKorak(std::move(k));
    const QModelIndex celica = index(static_cast<int>(vrstica), stolpec);
    Q_EMIT dataChanged(celica, celica);
}

bool ModelVnosa::dodajVrstico(qsizetype najvec) {
    if (m_vrstic >= najvec)
        return false;
    // The step saves no rows, only the row count; undo removes the row by restoring that count.
    Korak k = zacniKorak(Davcna);
    const int nova = static_cast<int>(m_vrstic);
    // The new row's index is m_vrstic, never below m_osnovnih, so it takes nothing from the base
    // and starts empty.
    beginInsertRows({}, nova, nova);
    ++m_vrstic;
    endInsertRows();
    shraniKorak(std::move(k));
    return true;
}

bool ModelVnosa::odstraniVrstico() {
    if (m_vrstic <= 1)
        return false;
    Korak k = zacniKorak(Davcna);
    const int zadnja = static_cast<int>(m_vrstic - 1);
    // The last row's edit is saved so undo brings the row back as it was.
    zapomni(k, zadnja);
    beginRemoveRows({}, zadnja, zadnja);
    --m_vrstic;
    // The removed row's edit goes with it; only the step keeps it.
    m_popravki.remove(m_vrstic);
    // A row added later in its place starts empty.
    m_osnovnih = std::min(m_osnovnih, m_vrstic);
    endRemoveRows();
    shraniKorak(std::move(k));
    return true;
}

qsizetype ModelVnosa::prilepi(qsizetype vrstica, int stolpec, const QList<QStringList> &celice) {
    const int zadnji = zadnjiUrejiv();
    // vrstica may equal m_vrstic, which pastes right after the last row.
    if (vrstica < 0 || vrstica > m_vrstic || stolpec < Davcna || stolpec > zadnji ||
        celice.isEmpty())
        return 0;
    Korak k = zacniKorak(stolpec);
    const qsizetype vrstic = celice.size();
    k.vrstice.reserve(static_cast<size_t>(vrstic));
    // Every target row is saved, including rows not yet in the grid; they have no edit, so undo
    // erases what the paste gave them.
    for (qsizetype i = 0; i < vrstic; ++i)
        zapomni(k, vrstica + i);
    // The grid grows as far as the pasted rows reach; no row limit is checked here.
    if (vrstica + vrstic > m_vrstic) {
        beginInsertRows({}, static_cast<int>(m_vrstic), static_cast<int>(vrstica + vrstic - 1));
        m_vrstic = vrstica + vrstic;
        endInsertRows();
    }
    int zadnjiStolpec = stolpec;
    for (qsizetype i = 0; i < vrstic; ++i) {
        const QStringList &v = celice.at(i);
        // An empty pasted line leaves its row as it was but still counts in the returned number.
        if (v.isEmpty())
            continue;
        Popravek &p = m_popravki[vrstica + i];
        for (qsizetype j = 0; j < v.size(); ++j) {
            // Cells past the last editable column fall into it. For example, pasting "a", "b", "c"
            // at column 2 of a new list gives Znesek "a" and Komentar "b c".
            const int s = std::min(stolpec + static_cast<int>(j), zadnji);
            const auto c = static_cast<size_t>(s - Davcna);
            // The first cell that lands in the last column replaces it, the others join it.
            if (stolpec + j <= zadnji)
                p.celice[c] = v.at(j);
            else
                p.celice[c] += u' ' + v.at(j);
            p.nastavljena[c] = true;
            // Tracks the rightmost column written, so dataChanged covers the whole pasted
            // rectangle.
            zadnjiStolpec = std::max(zadnjiStolpec, s);
        }
    }
    shraniKorak(std::move(k));
    Q_EMIT dataChanged(index(static_cast<int>(vrstica), stolpec),
                       index(static_cast<int>(vrstica + vrstic - 1), zadnjiStolpec));
    return vrstic;
}

QList<QStringList> ModelVnosa::celice(qsizetype odVrstice, int odStolpca, qsizetype doVrstice,
                                      int doStolpca) const {
    QList<QStringList> r;
    odVrstice = std::max<qsizetype>(0, odVrstice);
    // Only rows are clamped; columns outside the grid come back empty from celica.
    doVrstice = std::min(doVrstice, m_vrstic - 1);
    for (qsizetype i = odVrstice; i <= doVrstice; ++i) {
        QStringList v;
        for (int s = odStolpca; s <= doStolpca; ++s)
            v << celica(i, s);
        r << v;
    }
    return r;
}

// Saves the row count and base count from before the change; the column is reported again when the
// step is undone or done again.
ModelVnosa::Korak ModelVnosa::zacniKorak(int stolpec) const {
    Korak k;
    k.vrstic = m_vrstic;
    k.osnovnih = m_osnovnih;
    k.stolpec = stolpec;
    return k;
}

// A null entry records that the row had no edit, so applying the step erases whatever edit the row
// has then.
void ModelVnosa::zapomni(Korak &k, qsizetype vrstica) const {
    const auto p = m_popravki.constFind(vrstica);
    k.vrstice.emplace_back(vrstica,
                           p == m_popravki.cend() ? nullptr : std::make_unique<Popravek>(*p));
}

void ModelVnosa::shraniKorak(Korak k) {
    // A new change drops the steps that were undone.
    m_zgodovina.resize(m_korak);
    m_zgodovina.push_back(std::move(k));
    ++m_korak;
    Q_EMIT zgodovinaSpremenjena();
}

// Grows the grid first, so restored rows exist before their edits return. Each row's edit is
// swapped with the saved one, so afterwards the step holds the state it replaced and is ready for
// the opposite direction.
void ModelVnosa::uveljavi(Korak &k) {
    const qsizetype prej = m_vrstic;
    const qsizetype cilj = k.vrstic;
    if (cilj > prej) {
        beginInsertRows({}, static_cast<int>(prej), static_cast<int>(cilj - 1));
        m_vrstic = cilj;
        endInsertRows();
    }
    // od and do_ gather the changed rows for a single dataChanged.
    qsizetype od = -1, do_ = -1;
    for (auto &[vrstica, shranjen] : k.vrstice) {
        std::unique_ptr<Popravek> zdaj;
        if (auto p = m_popravki.find(vrstica); p != m_popravki.end()) {
            zdaj = std::make_unique<Popravek>(std::move(*p));
            m_popravki.erase(p);
        }
        if (shranjen)
            m_popravki.insert(vrstica, std::move(*shranjen));
        shranjen = std::move(zdaj);
        od = od < 0 ? vrstica : std::min(od, vrstica);
        do_ = std::max(do_, vrstica);
    }
    // After the swap the step holds the base count it replaced. Undoing removal of the last of 5
    // base rows brings the count back from 4 to 5, so row 4 is refreshed.
    std::swap(m_osnovnih, k.osnovnih);
    if (m_osnovnih != k.osnovnih) {
        // Rows that show a handed-over line again, or no longer.
        const qsizetype a = std::min(m_osnovnih, k.osnovnih);
        const qsizetype b = std::max(m_osnovnih, k.osnovnih) - 1;
        od = od < 0 ? a : std::min(od, a);
        do_ = std::max(do_, b);
    }
    // The step keeps the row count to return to next time.
    k.vrstic = prej;
    // Shrinking comes last, after the edits of the remaining rows are restored.
    if (cilj < prej) {
        beginRemoveRows({}, static_cast<int>(cilj), static_cast<int>(prej - 1));
        m_vrstic = cilj;
        endRemoveRows();
    }
    // Clamped so that dataChanged never names a removed row.
    do_ = std::min(do_, m_vrstic - 1);
    if (od >= 0 && od <= do_)
        Q_EMIT dataChanged(index(static_cast<int>(od), Davcna),
                           index(static_cast<int>(do_), Komentar));
    // A row added or removed shows at the end of the grid.
    const qsizetype pokazi = od >= 0 ? std::min(od, m_vrstic - 1) : m_vrstic - 1;
    // For example, undoing an added 11th row leaves 10 rows and reports row 9, as no row edit was
    // saved.
    Q_EMIT korakUveljavljen(pokazi, k.stolpec);
}

bool ModelVnosa::razveljavi() {
    if (!lahkoRazveljavi())
        return false;
    // m_korak counts the steps in force, so the last one applied sits at m_korak - 1.
    --m_korak;
    uveljavi(m_zgodovina[m_korak]);
    Q_EMIT zgodovinaSpremenjena();
    return true;
}

bool ModelVnosa::ponovi() {
    if (!lahkoPonovi())
        return false;
    // The step at m_korak is the first undone one; it is applied and then counted as in force.
    uveljavi(m_zgodovina[m_korak]);
    ++m_korak;
    Q_EMIT zgodovinaSpremenjena();
    return true;
}

void ModelVnosa::pozabiZgodovino() {
    m_zgodovina.clear();
    m_korak = 0;
    Q_EMIT zgodovinaSpremenjena();
}

// The current rows become the baseline: spremenjen is false until the next change.
void ModelVnosa::oznaciNespremenjen() {
    pozabiZgodovino();
}

void ModelVnosa::zavrziSpremembe() {
    // Undoes every step back to the baseline, then clears the history so redo cannot bring them
    // back.
    while (razveljavi()) {
    }
    pozabiZgodovino();
}

NoviSeznam ModelVnosa::noviSeznam() const {
    NoviSeznam n;
    // The empty first line stands for the file's header record; seznam gets none.
    n.datoteka << QString();
    for (qsizetype i = 0; i < m_vrstic; ++i) {
        VrsticaMreze hramba;
        const Vrednosti v = vrednosti(i, hramba);
        // Rows left empty, or with fewer than 8 characters in tax number and amount together, are
        // left out of both lists.
        if (vnos::vrsticaIzpade(v.davcna, v.znesek))
            continue;
        n.datoteka << vnos::vrsticaSeznama({v.davcna, v.znesek, v.komentar});
        n.seznam << vnos::vrsticaSeznama({v.davcna, v.znesek});
    }
    return n;
}

QStringList ModelVnosa::popravek(const QStringList &seznam) const {
    QStringList r;
    r.reserve(m_vrstic + 1);
    // An empty seznam gives no header line.
    if (!seznam.isEmpty())
        r << seznam.first();
    // Edited rows in order, so that the untouched ones, nearly all of a long list, are taken
    // straight from their lines.
    std::vector<qsizetype> urejene;
    // Walking the sorted edited rows beside the row index finds each edited row without a hash
    // lookup for every row.
    urejene.reserve(static_cast<size_t>(m_popravki.size()));
    for (auto p = m_popravki.cbegin(); p != m_popravki.cend(); ++p)
        urejene.push_back(p.key());
    std::sort(urejene.begin(), urejene.end());
    auto naslednja = urejene.cbegin();
    for (qsizetype i = 0; i < m_vrstic; ++i) {
        if (naslednja != urejene.cend() && *naslednja == i) {
            ++naslednja;
            VrsticaMreze hramba;
            const Vrednosti v = vrednosti(i, hramba);
            // An edited row whose tax number and amount are unchanged reuses its handed-over line;
            // otherwise the line is rebuilt from both cells.
            if (!vnos::vrsticaIzpade(v.davcna, v.znesek))
                r << (v.izvirna ? *v.izvirna : vnos::vrsticaSeznama({v.davcna, v.znesek}));
        } else if (i < m_osnovnih) {
            // Tax number and amount are the line split at its first ";": together they are one
            // character shorter than the line, or the whole line when it has none.
            const QString v = m_osnova.vrstica(i);
            const bool podpicje = v.contains(u';');
            // The same 8-character bound as vrsticaIzpade: "12345678;" has 9 characters, minus the
            // ";" gives 8, so it is kept. A line without ";" gets one at the end.
            if (v.size() - (podpicje ? 1 : 0) >= 8)
                r << (podpicje ? v : v + u';');
        }
    }
    return r;
}

int ModelVnosa::rowCount(const QModelIndex &parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_vrstic);
}

int ModelVnosa::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : steviloStolpcev;
}

QVariant ModelVnosa::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int stolpec = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return celica(index.row(), stolpec);
    // Only the tax number and the amount can be marked; other columns never are.
    case VlogaOznacena:
        if (stolpec == Davcna)
            return vnos::davcnaOznacena(celica(index.row(), stolpec));
        if (stolpec == Znesek)
            return vnos::znesekOznacen(celica(index.row(), stolpec));
        return false;
    case Qt::ToolTipRole:
        // The whole text of a read-only cell, which may be wider than its column.
        if (stolpec == Napake)
            return besediloNapak(index.row(), u'\n');
        if (stolpec == Komentar && m_popravek) {
            if (QString t = celica(index.row(), stolpec); !t.isEmpty())
                return t;
        }
        // Otherwise the column's hint from the header, if it has one.
        return headerData(stolpec, Qt::Horizontal, role);
    default:
        return {};
    }
}

bool ModelVnosa::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Checking flags keeps any view from editing the row number or the read-only columns.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // True also when the text equals the cell and nothing is recorded.
    nastaviCelico(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags ModelVnosa::flags(const QModelIndex &index) const {
    // The row number is fixed: neither chosen nor edited, and skipped by the keyboard.
    if (!index.isValid() || index.column() == Stevilka)
        return Qt::NoItemFlags;
    // Columns past the last editable one can be selected for copying but not edited.
    if (index.column() > zadnjiUrejiv())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ModelVnosa::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Stevilka:
            return vnos::glavaStevilka;
        case Davcna:
            return vnos::glavaDavcna;
        case Znesek:
            return vnos::glavaZnesek;
        case Komentar:
            // Column 3's heading changes with the mode, as its content does.
            return m_popravek ? vnos::glavaZaZneskom : vnos::glavaKomentar;
        case Napake:
            return vnos::glavaNapake;
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        // The hint belongs to the whole column, heading included.
        if (section == Davcna)
            return vnos::namigDavcna;
        if (section == Znesek)
            return vnos::namigZnesek;
        if (section == Komentar && m_popravek)
            return vnos::namigZaZneskom;
    }
    return {};
}
