#pragma once

#include "FamilySummary.h"
#include "RowTableModel.h"

#include <optional>
#include <vector>

namespace kestrana {

// The families of a window's selection as table rows, in family order, with their 35 mm range,
// count and share of the selection's pictures.
class FamiliesTableModel final : public RowTableModel {
    Q_OBJECT

public:
    enum Column { family, range, pictures, share };

    explicit FamiliesTableModel(QObject* parent = nullptr);

    // Resets the table only when the families differ from the ones shown.
    void setFamilies(std::vector<tarnvik::FamilySummary> families);
    const std::vector<tarnvik::FamilySummary>& families() const { return families_; }
    // The row of a family, or -1 when it is not shown.
    int rowOf(std::optional<tarnvik::Family> family) const;

    // The family's name and count, tab-separated, as the clipboard receives it.
    static QString copyText(const tarnvik::FamilySummary& summary);

protected:
    int count() const override { return int(families_.size()); }
    QString display(int row, int column) const override;
    QVariant extra(int row, int column, int role) const override;

private:
    std::vector<tarnvik::FamilySummary> families_;
};

// The pictures of all the families: what their shares are of.
std::int64_t totalCount(const std::vector<tarnvik::FamilySummary>& families);

} // namespace kestrana
