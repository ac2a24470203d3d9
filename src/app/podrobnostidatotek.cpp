/*
 * Rewrites only the display text of the size and change-time columns of a QFileSystemModel into
 * Slovenian form. Every other role and column, and any other source model, passes through the
 * identity proxy unchanged.
 */
#include "podrobnostidatotek.h"

#include <QFileSystemModel>
#include <QLocale>

namespace {
// The columns of QFileSystemModel.
constexpr int stolpecVelikosti = 1;
constexpr int stolpecSpremembe = 3;
} // namespace

QVariant PodrobnostiDatotek::data(const QModelIndex &index, int role) const {
    const auto *datoteke = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || !datoteke ||
        (index.column() != stolpecVelikosti && index.column() != stolpecSpremembe))
        return QIdentityProxyModel::data(index, role);
    // QFileSystemModel's lastModified, isDir and size take source indexes, so the proxy index is
    // mapped first.
    const QModelIndex izvor = mapToSource(index);
    const QLocale slovensko(QLocale::Slovenian, QLocale::Slovenia);
    if (index.column() == stolpecSpremembe)
        return slovensko.toString(datoteke->lastModified(izvor), QLocale::ShortFormat);
    if (datoteke->isDir(izvor))
        return QIdentityProxyModel::data(index, role);
    const qint64 velikost = datoteke->size(izvor);
    // Below 1000 bytes the count is written whole, as in "999 B". From 1000 on, SI units with one
    // decimal are used, so 1500 becomes 1.5 kB with the Slovenian decimal sign.
    return velikost < 1000 ? slovensko.toString(velikost) + QStringLiteral(" B")
                           : slovensko.formattedDataSize(velikost, 1, QLocale::DataSizeSIFormat);
}
