/*
 * Presents a report that was read back as a flat Qt table model, with no child rows. Each cell's
 * text is taken from the shared PrebranoPorocilo on request, and the report's shading and error
 * marking become background and text colours. nastavi swaps the report inside a model reset, so
 * attached views drop what they held and ask again.
 */
#include "modelporocila.h"

#include "postavitevporocila.h"

#include <QColor>

#include <limits>

ModelPorocila::ModelPorocila(QObject *parent) : QAbstractTableModel(parent) {}

// The swap sits between beginResetModel and endResetModel, so no view reads the old report while
// the pointer changes. The old report is freed here unless something else still shares it.
void ModelPorocila::nastavi(std::shared_ptr<const PrebranoPorocilo> porocilo) {
    beginResetModel();
    m_porocilo = std::move(porocilo);
    endResetModel();
}

int ModelPorocila::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !m_porocilo)
        return 0;
    // A view counts rows in int; a report beyond that shows its first two thousand million.
    return int(std::min<qsizetype>(m_porocilo->vrstic(), std::numeric_limits<int>::max()));
}

int ModelPorocila::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : PrebranoPorocilo::SteviloStolpcev;
}

QVariant ModelPorocila::data(const QModelIndex &index, int role) const {
    // With no report, or an index that is invalid or belongs to another model, every role gets an
    // empty variant.
    if (!m_porocilo || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const qsizetype r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The cell's text becomes a QString only when a view asks for it, so the model keeps no
        // copies of its own.
        return m_porocilo->celica(r, c).toString();
    case Qt::ToolTipRole:
        // An error text may be longer than its column.
        if (c == PrebranoPorocilo::Napake && !m_porocilo->celica(r, c).isEmpty())
            return m_porocilo->celica(r, c).toString();
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter | (c == PrebranoPorocilo::Znesek ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
        return m_porocilo->senceno(r) ? QVariant(barvaSencenja()) : QVariant();
    case Qt::ForegroundRole:
        return m_porocilo->oznaceno(r) ? QVariant(barvaNapake()) : QVariant();
    default:
        return {};
    }
}

QVariant ModelPorocila::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return PrebranoPorocilo::naslov(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (section == PrebranoPorocilo::Znesek ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

// The colour is parsed again from the layout's colour text on each call.
QColor ModelPorocila::barvaSencenja() {
    return QColor::fromString(postavitev::BarvaSencenja.v());
}

QColor ModelPorocila::barvaNapake() {
    return QColor::fromString(postavitev::BarvaNapake.v());
}
