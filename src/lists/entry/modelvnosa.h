#pragma once

// The rows of the manual entry grid as an item model. Rows handed over by processing are read
// straight from the list's lines; only the cells the user changes are stored, so a grid of a
// million rows costs little more than the list itself. Every change can be undone and done
// again; the history keeps only the rows a change touched.

#include "obdelava.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

// The lines a confirmed new list gives: for `seznam` (tax number ";" amount) and for the file
// "rocni_vnos.csv" (an empty line for the header record, then tax number ";" amount ";" comment).
struct NoviSeznam {
    QStringList seznam;
    QStringList datoteka;
};

class ModelVnosa : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 is the fixed row number; 1 and 2 are the cells the user edits. Column 3 is the
    // comment of a new list; in a correction it shows, read only, what followed the amount in
    // the line as read. Column 4 shows the messages of the row's block in a correction.
    enum Stolpec : int { Stevilka = 0, Davcna = 1, Znesek = 2, Komentar = 3, Napake = 4 };
    static constexpr int steviloStolpcev = 5;
    // Data role: true when the cell is drawn marked as invalid.
    static constexpr int VlogaOznacena = Qt::UserRole + 1;

    explicit ModelVnosa(QObject *parent = nullptr);

    // A new list of one empty data row.
    void izprazni();
    // A new list of the given rows (shared, not copied), followed by `praznih` empty rows.
    void nastaviVrstice(MrezaVnosa vrstice, qsizetype praznih = 0);
    // A correction of the rows processing handed over; the messages of their blocks are read
    // from `napake`, whose blocks of this processing start at line `od`.
    void nastaviPopravek(MrezaVnosa vrstice, QStringList napake = {}, qsizetype od = 0);
    bool jePopravek() const { return m_popravek; }
    // The last column the user writes in: the comment of a new list, the amount of a correction.
    int zadnjiUrejiv() const { return m_popravek ? Znesek : Komentar; }

    qsizetype vrstic() const { return m_vrstic; }
    // The text of a cell; rows from 0. Column 0 gives the row number.
    QString celica(qsizetype vrstica, int stolpec) const;
    // The messages of the row's block; empty when it has none.
    QStringList sporocilaVrstice(qsizetype vrstica) const;
    // Sets a cell the user may write in; a text equal to the cell's changes nothing.
    void nastaviCelico(qsizetype vrstica, int stolpec, const QString &besedilo);
    // An empty row at the end; false at `najvec` rows.
    bool dodajVrstico(qsizetype najvec);
    // The last row removed; false at one row.
    bool odstraniVrstico();

    // Pastes rows of cells from (vrstica, stolpec) on, adding the rows they need; cells beyond
    // the last column the user writes in are joined to that column's cell with a blank, so
    // nothing pasted is lost. Returns the number of rows filled.
    qsizetype prilepi(qsizetype vrstica, int stolpec, const QList<QStringList> &celice);
    // The cells of a rectangle (inclusive bounds), for the clipboard.
    QList<QStringList> celice(qsizetype odVrstice, int odStolpca, qsizetype doVrstice,
                              int doStolpca) const;

    // The history of changes. A step undone or done again reports the first row and the column
    // it changed (korakUveljavljen).
    bool razveljavi();
    bool ponovi();
    bool lahkoRazveljavi() const { return m_korak > 0; }
    bool lahkoPonovi() const { return m_korak < m_zgodovina.size(); }
    // The rows as they stand now are the ones to compare with: no change so far, no history.
    void oznaciNespremenjen();
    // Something has changed since then (and was not undone).
    bool spremenjen() const { return m_korak > 0; }
    // Back to the rows as they stood then.
    void zavrziSpremembe();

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

Q_SIGNALS:
    void korakUveljavljen(qsizetype vrstica, int stolpec);
    // The history changed: what undo and redo can do may have changed.
    void zgodovinaSpremenjena();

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
    // One change: the row count and the touched rows' cells on the other side of it. Applying
    // it swaps them with the model's, so the same step serves undo and redo.
    struct Korak {
        qsizetype vrstic = 0;
        qsizetype osnovnih = 0;
        int stolpec = Davcna;
        std::vector<std::pair<qsizetype, std::unique_ptr<Popravek>>> vrstice;
    };
    // Where the messages of a row's block start in m_napake.
    struct Blok {
        qsizetype vrstica;
        qsizetype zacetek;
    };

    Vrednosti vrednosti(qsizetype vrstica, VrsticaMreze &hramba) const;
    void nastavi(MrezaVnosa vrstice, qsizetype praznih, bool popravek);
    Korak zacniKorak(int stolpec) const;
    void zapomni(Korak &k, qsizetype vrstica) const;
    void shraniKorak(Korak k);
    void uveljavi(Korak &k);
    void pozabiZgodovino();
    QString besediloNapak(qsizetype vrstica, QChar locilo) const;

    MrezaVnosa m_osnova;
    qsizetype m_osnovnih = 0; // the first rows of the grid that show a handed-over row
    qsizetype m_vrstic = 0;
    bool m_popravek = false;
    QHash<qsizetype, Popravek> m_popravki;
    QStringList m_napake;
    std::vector<Blok> m_bloki; // by row
    std::vector<Korak> m_zgodovina;
    size_t m_korak = 0; // steps of the history in force
};
