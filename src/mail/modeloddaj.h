#pragma once

#include "oddaja.h"

#include <QAbstractTableModel>

#include <vector>

// The records of submission of one company as a table, in the order given (the newest first):
// when it went out, payment date, submission field, file name, rows and sum. The whole record of
// a row is at oddaja().
class ModelOddaj : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Stolpec { Poslano, Datum, Stevilka, Datoteka, Vrstic, Znesek, SteviloStolpcev };

    using QAbstractTableModel::QAbstractTableModel;

    void nastavi(std::vector<Oddaja> oddaje);
    const Oddaja &oddaja(int vrstica) const { return m_oddaje.at(size_t(vrstica)); }

    int rowCount(const QModelIndex &stars = {}) const override;
    int columnCount(const QModelIndex &stars = {}) const override;
    QVariant data(const QModelIndex &indeks, int vloga = Qt::DisplayRole) const override;
    QVariant headerData(int odsek, Qt::Orientation smer,
                        int vloga = Qt::DisplayRole) const override;

private:
    std::vector<Oddaja> m_oddaje;
};
