#pragma once

#include <QIdentityProxyModel>

// The file dialog's files as the user reads them: sizes and times of change in the Slovenian
// way. Qt's file model writes both by the system's locale, which may be another language's.
class PodrobnostiDatotek : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
