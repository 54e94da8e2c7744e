#pragma once

#include <QString>
#include <QWidget>

namespace kestrana {

class LensTableModel;
class LocalizedSortModel;
class PlaceholderView;
class SelectionTable;
class WindowState;

// The window's lens rows as a sortable table: one row per lens of each selected camera, with
// its counts and dates. The selected row is the window's selected lens. The sort order is the
// table's own and starts as most pictures first each time the table is made.
class LensTableView final : public QWidget {
    Q_OBJECT

public:
    explicit LensTableView(WindowState* state, QWidget* parent = nullptr);

    // The selected lens's copy line on the clipboard; nothing (the clipboard untouched) when no
    // shown row is selected.
    void copySelection();

    SelectionTable* table() const { return table_; }
    LensTableModel* model() const { return model_; }
    PlaceholderView* placeholder() const { return placeholder_; }

private:
    void redraw();
    void select(int row);
    // The identifier of a row as the table shows it, sorted.
    QString idOfShownRow(int row) const;
    // The context menu's Copy: the clicked row, or an empty clipboard for no row.
    void copyRow(int row);

    WindowState* state_;
    LensTableModel* model_;
    LocalizedSortModel* sorted_;
    SelectionTable* table_;
    PlaceholderView* placeholder_;
};

} // namespace kestrana
