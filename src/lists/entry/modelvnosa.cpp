#include "modelvnosa.h"

#include "vnos.h"

#include <algorithm>
#include <vector>

ModelVnosa::ModelVnosa(QObject *parent) : QAbstractTableModel(parent) {
    m_vrstic = 1;
}

void ModelVnosa::izprazni() {
    nastaviVrstice(MrezaVnosa(), 1);
}

void ModelVnosa::nastaviVrstice(MrezaVnosa vrstice, qsizetype praznih) {
    beginResetModel();
    m_osnova = std::move(vrstice);
    m_osnovnih = m_osnova.size();
    m_vrstic = m_osnovnih + praznih;
    m_popravki.clear();
    endResetModel();
}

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
        QStringView *polja[3] = {&v.davcna, &v.znesek, &v.komentar};
        for (int i = 0; i < 3; ++i) {
            if (p->nastavljena[static_cast<size_t>(i)]) {
                *polja[i] = p->celice[static_cast<size_t>(i)];
                if (i < 2)
                    v.izvirna = nullptr;
            }
        }
    }
    return v;
}

QString ModelVnosa::celica(qsizetype vrstica, int stolpec) const {
    if (vrstica < 0 || vrstica >= m_vrstic)
        return {};
    if (stolpec == Stevilka)
        return QString::number(vrstica + 1);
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

void ModelVnosa::nastaviCelico(qsizetype vrstica, int stolpec, const QString &besedilo) {
    if (vrstica < 0 || vrstica >= m_vrstic || stolpec < Davcna || stolpec > Komentar)
        return;
    Popravek &p = m_popravki[vrstica];
    const auto i = static_cast<size_t>(stolpec - Davcna);
    p.celice[i] = besedilo;
    p.nastavljena[i] = true;
    const QModelIndex celica = index(static_cast<int>(vrstica), stolpec);
    Q_EMIT dataChanged(celica, celica);
}

bool ModelVnosa::dodajVrstico(qsizetype najvec) {
    if (m_vrstic >= najvec)
        return false;
    const int nova = static_cast<int>(m_vrstic);
    beginInsertRows({}, nova, nova);
    ++m_vrstic;
    endInsertRows();
    return true;
}

bool ModelVnosa::odstraniVrstico() {
    if (m_vrstic <= 1)
        return false;
    const int zadnja = static_cast<int>(m_vrstic - 1);
    beginRemoveRows({}, zadnja, zadnja);
    --m_vrstic;
    m_popravki.remove(m_vrstic);
    // A row added later in its place starts empty.
    m_osnovnih = std::min(m_osnovnih, m_vrstic);
    endRemoveRows();
    return true;
}

qsizetype ModelVnosa::prilepi(qsizetype vrstica, int stolpec, const QList<QStringList> &celice,
                              qsizetype najvec) {
    if (vrstica < 0 || stolpec < Davcna || stolpec > Komentar)
        return 0;
    const qsizetype potrebnih = std::min(vrstica + celice.size(), std::max(najvec, m_vrstic));
    if (potrebnih > m_vrstic) {
        beginInsertRows({}, static_cast<int>(m_vrstic), static_cast<int>(potrebnih - 1));
        m_vrstic = potrebnih;
        endInsertRows();
    }
    const qsizetype napolnjenih = std::max<qsizetype>(0, m_vrstic - vrstica);
    const qsizetype vrstic = std::min(celice.size(), napolnjenih);
    int zadnjiStolpec = stolpec;
    for (qsizetype i = 0; i < vrstic; ++i) {
        const QStringList &v = celice.at(i);
        for (qsizetype j = 0; j < v.size() && stolpec + j <= Komentar; ++j) {
            const int s = stolpec + static_cast<int>(j);
            Popravek &p = m_popravki[vrstica + i];
            p.celice[static_cast<size_t>(s - Davcna)] = v.at(j);
            p.nastavljena[static_cast<size_t>(s - Davcna)] = true;
            zadnjiStolpec = std::max(zadnjiStolpec, s);
        }
    }
    if (vrstic > 0)
        Q_EMIT dataChanged(index(static_cast<int>(vrstica), stolpec),
                           index(static_cast<int>(vrstica + vrstic - 1), zadnjiStolpec));
    return vrstic;
}

QList<QStringList> ModelVnosa::celice(qsizetype odVrstice, int odStolpca, qsizetype doVrstice,
                                      int doStolpca) const {
    QList<QStringList> r;
    odVrstice = std::max<qsizetype>(0, odVrstice);
    doVrstice = std::min(doVrstice, m_vrstic - 1);
    for (qsizetype i = odVrstice; i <= doVrstice; ++i) {
        QStringList v;
        for (int s = odStolpca; s <= doStolpca; ++s)
            v << celica(i, s);
        r << v;
    }
    return r;
}

NoviSeznam ModelVnosa::noviSeznam() const {
    NoviSeznam n;
    n.datoteka << QString();
    for (qsizetype i = 0; i < m_vrstic; ++i) {
        VrsticaMreze hramba;
        const Vrednosti v = vrednosti(i, hramba);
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
    if (!seznam.isEmpty())
        r << seznam.first();
    // Edited rows in order, so that the untouched ones, nearly all of a long list, are taken
    // straight from their lines.
    std::vector<qsizetype> urejene;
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
            if (!vnos::vrsticaIzpade(v.davcna, v.znesek))
                r << (v.izvirna ? *v.izvirna : vnos::vrsticaSeznama({v.davcna, v.znesek}));
        } else if (i < m_osnovnih) {
            // Tax number and amount are the line split at its first ";": together they are one
            // character shorter than the line, or the whole line when it has none.
            const QString &v = m_osnova.vrstica(i);
            const bool podpicje = v.contains(u';');
            if (v.size() - (podpicje ? 1 : 0) >= 8)
                r << (podpicje ? v : v + u';');
        }
    }
    return r;
}

int ModelVnosa::rowCount(const QModelIndex &parent) const {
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
    case VlogaOznacena:
        if (stolpec == Davcna)
            return vnos::davcnaOznacena(celica(index.row(), stolpec));
        if (stolpec == Znesek)
            return vnos::znesekOznacen(celica(index.row(), stolpec));
        return false;
    case Qt::ToolTipRole:
        return headerData(stolpec, Qt::Horizontal, role);
    default:
        return {};
    }
}

bool ModelVnosa::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == Stevilka)
        return false;
    nastaviCelico(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags ModelVnosa::flags(const QModelIndex &index) const {
    // The row number is fixed: neither chosen nor edited, and skipped by the keyboard.
    if (!index.isValid() || index.column() == Stevilka)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ModelVnosa::headerData(int section, Qt::Orientation orientation, int role) const {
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
            return vnos::glavaKomentar;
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
    }
    return {};
}
