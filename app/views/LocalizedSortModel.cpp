#include "LocalizedSortModel.h"

namespace kestrana {

LocalizedSortModel::LocalizedSortModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(sortRole);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(true);
}

bool LocalizedSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(sortRole);
    const QVariant b = right.data(sortRole);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        return collator_.compare(a.toString(), b.toString()) < 0;
    }
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace kestrana
