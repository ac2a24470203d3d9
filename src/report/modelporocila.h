#pragma once

#include "beriporocilo.h"

#include <QAbstractTableModel>

#include <memory>

// The rows of a report read back, for a table view: the report's five columns, its shading and
// its red error rows. Reads the texts where they are kept, so a view shows any size at once.
class ModelPorocila : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModelPorocila(QObject *parent = nullptr);

    // Shows `porocilo`; null empties the model.
    void nastavi(std::shared_ptr<const PrebranoPorocilo> porocilo);
    const std::shared_ptr<const PrebranoPorocilo> &porocilo() const { return m_porocilo; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The report's colours: the shading of every other row and the text of a row with errors.
    static QColor barvaSencenja();
    static QColor barvaNapake();

private:
    std::shared_ptr<const PrebranoPorocilo> m_porocilo;
};
