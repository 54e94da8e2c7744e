#pragma once

#include <QTableView>
#include <vector>

namespace kestrana {

// A read-only table of whole rows, at most one of them selected, as the window's views use
// it. A click on empty space clears the selection, and the Copy key asks the owner to copy,
// since the rows, not the cells, decide what a copy holds.
class SelectionTable final : public QTableView {
    Q_OBJECT

public:
    struct ColumnWidth {
        int minimum;
        int ideal;
    };

    explicit SelectionTable(QWidget* parent = nullptr);

    // Widths of the model's columns, in order. The last column takes what is left unless its
    // numbers should stay close to the others.
    void setColumnWidths(std::vector<ColumnWidth> widths, bool stretchLast = true);
    // The selected row of the view's model, or -1.
    int selectedRow() const;
    // Selects a row of the view's model, or none for -1, without telling the owner.
    void showSelectedRow(int row);

    void setModel(QAbstractItemModel* model) override;

signals:
    // The user selected a row of the view's model (-1: none).
    void rowSelected(int row);
    void copyRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void keepMinimumWidth(int column, int newSize);

    std::vector<ColumnWidth> widths_;
    bool showing_ = false;
};

} // namespace kestrana
