#include "SelectionTable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace kestrana {

SelectionTable::SelectionTable(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { keepMinimumWidth(column, newSize); });
}

void SelectionTable::setColumnWidths(std::vector<ColumnWidth> widths, bool stretchLast) {
    widths_ = std::move(widths);
    horizontalHeader()->setStretchLastSection(stretchLast);
    for (std::size_t column = 0; column < widths_.size(); ++column) {
        horizontalHeader()->resizeSection(int(column), widths_[column].ideal);
    }
}

// The header knows one minimum for all columns; each column here has its own.
void SelectionTable::keepMinimumWidth(int column, int newSize) {
    if (column >= 0 && std::size_t(column) < widths_.size() && newSize < widths_[column].minimum &&
        column != horizontalHeader()->count() - 1) {
        horizontalHeader()->resizeSection(column, widths_[column].minimum);
    }
}

int SelectionTable::selectedRow() const {
    const QModelIndexList rows =
        selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SelectionTable::showSelectedRow(int row) {
    if (row == selectedRow()) {
        return;
    }
    const QScopedValueRollback<bool> showing(showing_, true);
    if (row < 0) {
        clearSelection();
        return;
    }
    selectRow(row);
    scrollTo(model()->index(row, 0));
}

void SelectionTable::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!showing_) {
            emit rowSelected(selectedRow());
        }
    });
}

// Takes the Copy key before a menu shortcut does, as text fields do.
bool SelectionTable::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void SelectionTable::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Clicking below the rows deselects, also when what the owner holds selected is not shown.
void SelectionTable::mousePressEvent(QMouseEvent* event) {
    if (!indexAt(event->position().toPoint()).isValid()) {
        showSelectedRow(-1);
        emit rowSelected(-1);
    }
    QTableView::mousePressEvent(event);
}

} // namespace kestrana
