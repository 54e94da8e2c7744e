#pragma once

#include <QTableView>
#include <optional>
#include <vector>

class QMenu;

namespace kestrana {

// A read-only table of whole rows, at most one of them selected, as the window's views use
// it. A click on empty space clears the selection, and the Copy key and the context menu's
// "Copy" ask the owner to copy, since the rows, not the cells, decide what a copy holds.
class SelectionTable final : public QTableView {
    Q_OBJECT

public:
    // A column's widths; the columns that grow share what is left once every column has its
    // ideal width.
    struct ColumnWidth {
        int minimum;
        int ideal;
        bool grows = false;
    };
    // Room on either side of a cell's text, so a number flush right never touches the text of
    // the next column.
    static constexpr int cellMargin = 6;

    explicit SelectionTable(QWidget* parent = nullptr);

    // Widths of the model's columns, in order. They follow the table's width until the user
    // resizes a column: the ideal widths when there is room, the minimums when there is none,
    // in between in proportion.
    void setColumnWidths(std::vector<ColumnWidth> widths);
    // The selected row of the view's model, or -1.
    int selectedRow() const;
    // Selects a row of the view's model, or none for -1, without telling the owner.
    void showSelectedRow(int row);

    void setModel(QAbstractItemModel* model) override;

    // The context menu for a click at a point of the viewport: one item, "Copy", for the
    // clicked row, or for none when the click falls below the rows.
    QMenu* makeContextMenu(const QPoint& position);
    // Replaces what the clipboard holds by `text`, empty text included.
    static void putOnClipboard(const QString& text);

signals:
    // The user selected a row of the view's model (-1: none).
    void rowSelected(int row);
    // The Copy key: the selected row.
    void copyRequested();
    // The context menu's Copy: a row of the view's model, or -1 for none.
    void rowCopyRequested(int row);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The focus ring spans the row: each of these redraws it whole.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Also when a scroll bar comes or goes and the room for the columns changes with it.
    void updateGeometries() override;

private:
    void columnResized(int column, int newSize);
    void fitColumns();
    int contentWidth(int column);

    std::vector<ColumnWidth> widths_;
    // What each column's texts need, measured once for the rows shown: measuring every row
    // again at each change of the table's width held the window up as it was shown.
    std::vector<std::optional<int>> contentWidths_;
    bool showing_ = false;
    bool fitting_ = false;
    bool resizedByUser_ = false;
    int fittedWidth_ = -1;
};

} // namespace kestrana
