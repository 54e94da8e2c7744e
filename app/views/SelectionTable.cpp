#include "SelectionTable.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>

namespace kestrana {

namespace {

// Draws a cell as the style does, its text inset by the cell margin on both sides.
class PaddedCells final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // Whole rows are selected; a focus frame around one cell would single out that cell.
        item.state &= ~QStyle::State_HasFocus;
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        const QRect text =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget)
                .adjusted(SelectionTable::cellMargin, 0, -SelectionTable::cellMargin, 0);
        const QString shown = item.fontMetrics.elidedText(item.text, Qt::ElideRight, text.width());
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const bool selected = item.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            !(item.state & QStyle::State_Enabled)  ? QPalette::Disabled
            : !(item.state & QStyle::State_Active) ? QPalette::Inactive
                                                   : QPalette::Active;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(
            item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text, int(item.displayAlignment), shown);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) +
               QSize(2 * SelectionTable::cellMargin, 0);
    }
};

// Column titles start, or end for the numbers, where the cells' texts do: the header's own
// margin is narrower, which set titles off from their columns and ran a right-aligned title
// into the next one. The inset is on the side a title keeps to; the other keeps the header's
// margin, so a column grows by one inset only.
class PaddedHeaderStyle final : public QProxyStyle {
public:
    PaddedHeaderStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_HeaderLabel || !header) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionHeader label(*header);
        const int inset = extraInset(widget);
        const Qt::Alignment side = QStyle::visualAlignment(label.direction, label.textAlignment);
        label.rect.adjust(side & Qt::AlignRight ? 0 : inset, 0, side & Qt::AlignRight ? -inset : 0,
                          0);
        QProxyStyle::drawControl(element, &label, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize hint = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_HeaderSection) {
            hint.rwidth() += extraInset(widget);
        }
        return hint;
    }

private:
    // From where the header puts a title to where a cell puts its text.
    int extraInset(const QWidget* widget) const {
        QStyleOptionViewItem cell;
        cell.rect = QRect(0, 0, 100, 20);
        cell.features = QStyleOptionViewItem::HasDisplay;
        const int text = subElementRect(SE_ItemViewItemText, &cell, widget).left();
        return text + SelectionTable::cellMargin - pixelMetric(PM_HeaderMargin, nullptr, widget);
    }
};

} // namespace

SelectionTable::SelectionTable(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new PaddedCells(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // Tab goes on to the next control, as everywhere else in the window; the arrows move
    // between the rows.
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    auto* headerStyle = new PaddedHeaderStyle;
    headerStyle->setParent(horizontalHeader());
    horizontalHeader()->setStyle(headerStyle);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResized(column, newSize); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = makeContextMenu(position);
        menu->exec(viewport()->mapToGlobal(position));
        menu->deleteLater();
    });
}

QMenu* SelectionTable::makeContextMenu(const QPoint& position) {
    const int row = indexAt(position).row();
    auto* menu = new QMenu(this);
    menu->addAction(tr("Copy"), this, [this, row] { emit rowCopyRequested(row); });
    return menu;
}

void SelectionTable::putOnClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void SelectionTable::setColumnWidths(std::vector<ColumnWidth> widths) {
    widths_ = std::move(widths);
    contentWidths_.clear();
    fitColumns();
}

void SelectionTable::updateGeometries() {
    QTableView::updateGeometries();
    if (!resizedByUser_ && !fitting_ && viewport()->width() != fittedWidth_) {
        fitColumns();
    }
}

// Room for the longest text of a growing column first, then the ideal widths, then the minimums
// as far as the room goes, each step in proportion; what is left goes to the growing columns.
void SelectionTable::fitColumns() {
    std::vector<int> wanted;
    int minimum = 0;
    int ideal = 0;
    int wide = 0;
    int growing = 0;
    std::vector<ColumnWidth> widths = widths_;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        ColumnWidth& width = widths[column];
        if (!width.grows) {
            // A number cut short says nothing, and other languages write longer numbers and
            // titles: a fixed column never gets less than its text needs.
            width.minimum = std::max({width.minimum, contentWidth(int(column)),
                                      horizontalHeader()->sectionSizeHint(int(column))});
            width.ideal = std::max(width.ideal, width.minimum);
        }
        wanted.push_back(width.grows ? std::max(width.ideal, contentWidth(int(column)))
                                     : width.ideal);
        minimum += width.minimum;
        ideal += width.ideal;
        wide += wanted.back();
        growing += width.grows ? 1 : 0;
    }
    const int room = viewport()->width();
    fittedWidth_ = room;
    const auto part = [room](int from, int to) {
        return to > from ? std::clamp(double(room - from) / (to - from), 0.0, 1.0) : 1.0;
    };
    const double towardsIdeal = part(minimum, ideal);
    const double towardsWanted = part(ideal, wide);
    int extra = std::max(room - wide, 0);
    const QScopedValueRollback<bool> fitting(fitting_, true);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const ColumnWidth& width = widths[column];
        int size = width.minimum + int(towardsIdeal * (width.ideal - width.minimum)) +
                   int(towardsWanted * (wanted[column] - width.ideal));
        if (width.grows && growing > 0) {
            const int share = extra / growing--;
            size += share;
            extra -= share;
        }
        horizontalHeader()->resizeSection(int(column), size);
    }
}

int SelectionTable::contentWidth(int column) {
    contentWidths_.resize(widths_.size());
    std::optional<int>& width = contentWidths_[std::size_t(column)];
    if (!width) {
        width = sizeHintForColumn(column);
    }
    return *width;
}

// The header knows one minimum for all columns; each column here has its own. Once the user has
// set a width, the columns no longer follow the table's.
void SelectionTable::columnResized(int column, int newSize) {
    if (fitting_) {
        return;
    }
    resizedByUser_ = true;
    if (column >= 0 && std::size_t(column) < widths_.size() && newSize < widths_[column].minimum) {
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
    // New rows may hold longer texts.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        contentWidths_.clear();
        if (!resizedByUser_) {
            fitColumns();
        }
    });
    const auto remeasure = [this] { contentWidths_.clear(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model, &QAbstractItemModel::dataChanged, this, remeasure);
    connect(model, &QAbstractItemModel::layoutChanged, this, remeasure);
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

// The cells draw no focus of their own, so the table rings its current row while it has the
// focus, or all of itself when no row is current.
void SelectionTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = viewport()->rect();
    if (const QModelIndex current = currentIndex(); current.isValid() && model()) {
        focus.rect = visualRect(current.siblingAtColumn(0))
                         .united(visualRect(current.siblingAtColumn(model()->columnCount() - 1)));
    }
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void SelectionTable::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void SelectionTable::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void SelectionTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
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
