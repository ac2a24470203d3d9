#pragma once

// The rows of the manual entry grid as an item model. Rows handed over by processing are read
// straight from the list's lines; only the cells the user changes are stored, so a grid of a
// million rows costs little more than the list itself.

#include "obdelava.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The lines a confirmed new list gives: for `seznam` (tax number ";" amount) and for the file
// "rocni_vnos.csv" (an empty line for the header record, then tax number ";" amount ";" comment).
struct NoviSeznam {
    QStringList seznam;
    QStringList datoteka;
};

class ModelVnosa : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 is the fixed row number; 1 to 3 are the cells the user edits.
    enum Stolpec : int { Stevilka = 0, Davcna = 1, Znesek = 2, Komentar = 3 };
    static constexpr int steviloStolpcev = 4;
    // Data role: true when the cell is drawn marked as invalid.
    static constexpr int VlogaOznacena = Qt::UserRole + 1;

    explicit ModelVnosa(QObject *parent = nullptr);

    // One empty data row.
    void izprazni();
    // The given rows (shared, not copied), followed by `praznih` empty rows.
    void nastaviVrstice(MrezaVnosa vrstice, qsizetype praznih = 0);

    qsizetype vrstic() const { return m_vrstic; }
    // The text of a cell; rows from 0. Column 0 gives the row number.
    QString celica(qsizetype vrstica, int stolpec) const;
    void nastaviCelico(qsizetype vrstica, int stolpec, const QString &besedilo);
    // An empty row at the end; false at `najvec` rows.
    bool dodajVrstico(qsizetype najvec);
    // The last row removed; false at one row.
    bool odstraniVrstico();

    // Pastes rows of cells from (vrstica, stolpec) on, cells beyond the last column dropped. Rows
    // are added for them up to `najvec` rows in all; further rows are dropped. Returns the
    // number of rows filled.
    qsizetype prilepi(qsizetype vrstica, int stolpec, const QList<QStringList> &celice,
                      qsizetype najvec);
    // The cells of a rectangle (inclusive bounds), for the clipboard.
    QList<QStringList> celice(qsizetype odVrstice, int odStolpca, qsizetype doVrstice,
                              int doStolpca) const;

    // A confirmed new list: the kept rows with their comments.
    NoviSeznam noviSeznam() const;
    // A confirmed correction: the first line of `seznam` (its header record), then the kept rows
    // without comments. A row left as processing handed it over keeps its line, shared.
    QStringList popravek(const QStringList &seznam) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The cells of one row that the user has set; unset ones show what was handed over.
    struct Popravek {
        std::array<QString, 3> celice;
        std::array<bool, 3> nastavljena{};
    };
    // Tax number and amount of a row without copying an unchanged handed-over row.
    struct Vrednosti {
        QStringView davcna, znesek, komentar;
        const QString *izvirna = nullptr; // the handed-over line, when the row is unchanged
    };
    Vrednosti vrednosti(qsizetype vrstica, VrsticaMreze &hramba) const;

    MrezaVnosa m_osnova;
    qsizetype m_osnovnih = 0; // the first rows of the grid that show a handed-over row
    qsizetype m_vrstic = 0;
    QHash<qsizetype, Popravek> m_popravki;
};
