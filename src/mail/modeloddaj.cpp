/*
 * Presents a vector of submission records as a flat, read-only, six-column table for Qt views.
 * nastavi swaps in the whole vector inside a model reset, data formats one field per column, and
 * headerData names the columns. Rows keep the order of the vector they were given.
 */
#include "modeloddaj.h"

#include <QLocale>

// Replaces every row at once; the reset makes attached views drop their selection and reread
// everything.
void ModelOddaj::nastavi(std::vector<Oddaja> oddaje) {
    beginResetModel();
    m_oddaje = std::move(oddaje);
    endResetModel();
}

int ModelOddaj::rowCount(const QModelIndex &stars) const {
    // A valid parent would mean a child level, which a flat table does not have.
    return stars.isValid() ? 0 : int(m_oddaje.size());
}

int ModelOddaj::columnCount(const QModelIndex &stars) const {
    return stars.isValid() ? 0 : SteviloStolpcev;
}

QVariant ModelOddaj::data(const QModelIndex &indeks, int vloga) const {
    // A row past the end yields an empty value, so oddaja()'s at() is never reached with a bad
    // row.
    if (!indeks.isValid() || indeks.row() >= rowCount())
        return {};
    const Oddaja &o = oddaja(indeks.row());
    // The two numeric columns, row count and sum, are right-aligned.
    if (vloga == Qt::TextAlignmentRole)
        return indeks.column() == Vrstic || indeks.column() == Znesek
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (vloga != Qt::DisplayRole)
        return {};
    switch (indeks.column()) {
    case Poslano:
        // The clock of the sender as it was then, whatever the zone of this run.
        return QLocale::c().toString(o.lokalno, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case Datum:
        return o.datum;
    case Stevilka:
        return o.stevilka;
    case Datoteka:
        return o.datoteka;
    case Vrstic:
        return QString::number(o.vrstic);
    case Znesek:
        return o.znesek;
    default:
        return {};
    }
}

QVariant ModelOddaj::headerData(int odsek, Qt::Orientation smer, int vloga) const {
    if (smer != Qt::Horizontal || vloga != Qt::DisplayRole)
        return QAbstractTableModel::headerData(odsek, smer, vloga);
    switch (odsek) {
    case Poslano:
        return QStringLiteral("Poslano");
    case Datum:
        return QStringLiteral("Datum plačila");
    case Stevilka:
        return QStringLiteral("Oddaja");
    case Datoteka:
        return QStringLiteral("Datoteka");
    case Vrstic:
        return QStringLiteral("Vrstic");
    case Znesek:
        return QStringLiteral("Znesek");
    default:
        return {};
    }
}
