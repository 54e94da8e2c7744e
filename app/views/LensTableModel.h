#pragma once

#include "LensRow.h"
#include "RowTableModel.h"

#include <QSet>
#include <vector>

namespace kestrana {

// The lens rows of a window as table rows, in the order they were built; the lens table sorts
// them through LocalizedSortModel. Each cell's sort key is the value it shows.
class LensTableModel final : public RowTableModel {
    Q_OBJECT

public:
    enum Column { camera, lens, pictures, videos, share, first, last };

    explicit LensTableModel(QObject* parent = nullptr);

    // Resets the table only when the rows differ from the ones shown.
    void setRows(std::vector<LensRow> rows);
    const std::vector<LensRow>& rows() const { return rows_; }
    // The row whose identifier this is, or -1.
    int rowOf(const QString& id) const;

    // The copy lines of the rows whose identifiers are in `ids`, in the rows' own order,
    // joined by line feeds.
    QString copyText(const QSet<QString>& ids) const;

protected:
    int count() const override { return int(rows_.size()); }
    QString display(int row, int column) const override;
    QVariant extra(int row, int column, int role) const override;

private:
    std::vector<LensRow> rows_;
};

} // namespace kestrana
