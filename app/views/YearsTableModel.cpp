/*
 * Presents a breakdown's year rows as the five table columns of the Column enum, feeding
 * RowTableModel through count() and display(). setRows swaps in new rows and the total the shares
 * are taken of, resetting the model only when either changed. rowOf maps a row identity back to
 * its index so a selected year can be shown, and copyText builds the clipboard text for one row.
 */
#include "YearsTableModel.h"

#include "Export.h"
#include "LocaleFormat.h"

#include <algorithm>

namespace kestrana {

using Row = YearBreakdown::Row;

namespace {

// Field-by-field equality of two rows; setRows uses it to tell whether a reset is needed.
bool sameRow(const Row& a, const Row& b) {
    return a.year == b.year && a.photos == b.photos && a.videos == b.videos &&
           a.bySeries == b.bySeries;
}

} // namespace

// Titles are given in Column enum order, so title i heads the column whose enum value is i.
YearsTableModel::YearsTableModel(QObject* parent)
    : RowTableModel({tr("Year"), tr("Pictures"), tr("Videos"), tr("Share"), tr("Most used")},
                    {pictures, videos, share}, parent) {}

void YearsTableModel::setRows(std::vector<Row> rows, std::int64_t total) {
    // The four-iterator std::equal returns false when the sizes differ, so any change in row count
    // always resets; identical rows and total return early, keeping the views' selection and
    // indexes, which a reset would invalidate.
    if (total == total_ &&
        std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(), sameRow)) {
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    total_ = total;
    endResetModel();
}

int YearsTableModel::rowOf(std::int64_t id) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [id](const Row& row) { return row.id() == id; });
    // -1 when no row has this identity; otherwise the iterator distance, narrowed to int for Qt's
    // row numbers.
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

QString YearsTableModel::copyText(const Row& row) {
    return YearBreakdown::yearLabel(row.year) + u'\t' + QString::number(row.pictures()) + u'\t' +
           QString::number(row.videos);
}

QString YearsTableModel::display(int index, int column) const {
    const Row& row = rows_[std::size_t(index)];
    switch (column) {
    case year:
        return YearBreakdown::yearLabel(row.year);
    case pictures:
        return LocaleFormat::grouped(row.pictures());
    case videos:
        // A year without videos shows an empty cell rather than "0".
        return row.videos == 0 ? QString() : LocaleFormat::grouped(row.videos);
    case share:
        // The row's pictures as a share of total_, shown with one decimal.
        return LocaleFormat::percent(Export::shareOf(row.pictures(), total_), 1);
    case mostUsed:
        // mostUsed yields a name and count pair, or nothing; with nothing the cell is empty.
        if (const auto most = row.mostUsed()) {
            //: Years table: the series with the most pictures in a year, then its count
            return tr("%1  (%2)").arg(most->first, LocaleFormat::grouped(most->second));
        }
        return {};
    default:
        return {};
    }
}

} // namespace kestrana
