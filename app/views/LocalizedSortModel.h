#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

namespace kestrana {

// Sorts a table the way file browsers do: texts by the current locale, case-insensitively and
// with runs of digits compared by value; numbers by value. Rows with equal keys keep the
// source's order in either direction.
class LocalizedSortModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // The role under which the source gives each cell's sort key (a text or a number).
    static constexpr int sortRole = Qt::UserRole + 1;

    explicit LocalizedSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QCollator collator_;
};

} // namespace kestrana
