#include "RowTableModel.h"

namespace kestrana {

RowTableModel::RowTableModel(QStringList titles, QList<int> numberColumns, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)),
      numberColumns_(std::move(numberColumns)) {}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return display(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return alignment(index.column());
    default:
        return extra(index.row(), index.column(), role);
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return titles_[section];
    case Qt::TextAlignmentRole:
        return alignment(section);
    default:
        return {};
    }
}

QVariant RowTableModel::extra(int, int, int) const {
    return {};
}

QVariant RowTableModel::alignment(int column) const {
    const Qt::Alignment edge = numberColumns_.contains(column) ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant(edge | Qt::AlignVCenter);
}

} // namespace kestrana
