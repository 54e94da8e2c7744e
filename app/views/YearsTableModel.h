#pragma once

#include "RowTableModel.h"
#include "YearBreakdown.h"

#include <cstdint>
#include <vector>

namespace kestrana {

// The rows of a year breakdown as table rows: undated first, then newest year first, with their
// counts, share of all the selection's pictures and most used series.
class YearsTableModel final : public RowTableModel {
    Q_OBJECT

public:
    enum Column { year, pictures, videos, share, mostUsed };

    explicit YearsTableModel(QObject* parent = nullptr);

    // `total` is what the shares are of. Resets the table only when something differs.
    void setRows(std::vector<YearBreakdown::Row> rows, std::int64_t total);
    const std::vector<YearBreakdown::Row>& rows() const { return rows_; }
    // The row with this identity (a year, or -1 for the undated row), or -1.
    int rowOf(std::int64_t id) const;
    // A row as copied: its year, a tab, its pictures and videos, a tab, its videos, the numbers
    // in plain digits.
    static QString copyText(const YearBreakdown::Row& row);

protected:
    int count() const override { return int(rows_.size()); }
    QString display(int row, int column) const override;

private:
    std::vector<YearBreakdown::Row> rows_;
    std::int64_t total_ = 0;
};

} // namespace kestrana
