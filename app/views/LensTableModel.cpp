#include "LensTableModel.h"

#include "LocaleFormat.h"
#include "LocalizedSortModel.h"

namespace kestrana {

LensTableModel::LensTableModel(QObject* parent)
    : RowTableModel({tr("Camera"), tr("Lens"), tr("Pictures"), tr("Videos"), tr("Share"),
                     tr("First"), tr("Last")},
                    {pictures, videos, share}, parent) {}

void LensTableModel::setRows(std::vector<LensRow> rows) {
    if (rows == rows_) {
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int LensTableModel::rowOf(const QString& id) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].id() == id) {
            return int(row);
        }
    }
    return -1;
}

QString LensTableModel::copyText(const QSet<QString>& ids) const {
    QStringList lines;
    for (const LensRow& row : rows_) {
        if (ids.contains(row.id())) {
            lines.append(row.copyLine());
        }
    }
    return lines.join(u'\n');
}

QString LensTableModel::display(int index, int column) const {
    const LensRow& row = rows_[std::size_t(index)];
    switch (column) {
    case camera:
        return row.camera;
    case lens:
        return row.lensDisplayName();
    case pictures:
        return LocaleFormat::grouped(row.pictures());
    case videos:
        return row.videos() == 0 ? QString() : LocaleFormat::grouped(row.videos());
    case share:
        return LocaleFormat::percent(row.share, 1);
    case first:
        return row.first();
    case last:
        return row.last();
    default:
        return {};
    }
}

// Numbers sort by value; texts as they are shown.
QVariant LensTableModel::extra(int index, int column, int role) const {
    if (role != LocalizedSortModel::sortRole) {
        return {};
    }
    const LensRow& row = rows_[std::size_t(index)];
    switch (column) {
    case pictures:
        return qlonglong(row.pictures());
    case videos:
        return qlonglong(row.videos());
    case share:
        return row.share;
    default:
        return display(index, column);
    }
}

} // namespace kestrana
