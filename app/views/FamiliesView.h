#pragma once

#include "Family.h"

#include <QWidget>

namespace kestrana {

class FamiliesChart;
class FamiliesTableModel;
class PlaceholderView;
class SelectionTable;
class WindowState;

// How the pictures of the window's selected cameras fall into focal-length families: the chart
// in the stored style above a table of the families. The family selected in the table or by a
// click on its legend row is the window's selected family.
class FamiliesView final : public QWidget {
    Q_OBJECT

public:
    explicit FamiliesView(WindowState* state, QWidget* parent = nullptr);

    // The selected family's name and count on the clipboard; nothing (the clipboard untouched)
    // when no shown family is selected.
    void copySelection();

    FamiliesChart* chart() const { return chart_; }
    SelectionTable* table() const { return table_; }
    FamiliesTableModel* model() const { return model_; }
    PlaceholderView* placeholder() const { return placeholder_; }

private:
    void redraw();
    void select(int row);
    // The context menu's Copy: the clicked row, or an empty clipboard for no row.
    void copyRow(int row);
    void toggle(tarnvik::Family family);

    WindowState* state_;
    FamiliesChart* chart_;
    FamiliesTableModel* model_;
    SelectionTable* table_;
    PlaceholderView* placeholder_;
};

} // namespace kestrana
