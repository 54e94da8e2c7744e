#include "LensTableView.h"

#include "LensTableModel.h"
#include "LocalizedSortModel.h"
#include "PlaceholderCover.h"
#include "PlaceholderView.h"
#include "RedrawTrigger.h"
#include "SelectionTable.h"
#include "WindowState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace kestrana {

LensTableView::LensTableView(WindowState* state, QWidget* parent)
    : QWidget(parent), state_(state), model_(new LensTableModel(this)),
      sorted_(new LocalizedSortModel(this)), table_(new SelectionTable(this)),
      placeholder_(coverWithPlaceholder(this, table_, QStringLiteral("camera.aperture"),
                                        tr("No Lenses"),
                                        tr("Nothing matches the current filters."))) {
    sorted_->setSourceModel(model_);
    table_->setModel(sorted_);
    table_->setColumnWidths(
        {{120, 160}, {180, 260}, {70, 80}, {60, 70}, {60, 70}, {90, 100}, {90, 100}});
    table_->setSortingEnabled(true);
    table_->sortByColumn(LensTableModel::pictures, Qt::DescendingOrder);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(table_, &SelectionTable::rowSelected, this, &LensTableView::select);
    connect(table_, &SelectionTable::copyRequested, this, &LensTableView::copySelection);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = makeContextMenu(position);
        menu->exec(table_->viewport()->mapToGlobal(position));
        menu->deleteLater();
    });
    auto* trigger = new RedrawTrigger(
        state_, [this] { redraw(); }, this);
    trigger->request();
}

void LensTableView::redraw() {
    model_->setRows(state_->lensRows());
    placeholder_->setVisible(model_->rows().empty());
    const std::optional<QString> selected = state_->selectedLens();
    const int row = selected ? model_->rowOf(*selected) : -1;
    table_->showSelectedRow(row < 0 ? -1 : sorted_->mapFromSource(model_->index(row, 0)).row());
}

void LensTableView::select(int row) {
    if (row < 0) {
        state_->setSelectedLens(std::nullopt);
        return;
    }
    const int source = sorted_->mapToSource(sorted_->index(row, 0)).row();
    state_->setSelectedLens(model_->rows()[std::size_t(source)].id());
}

void LensTableView::copySelection() {
    const std::optional<QString> selected = state_->selectedLens();
    if (selected && model_->rowOf(*selected) >= 0) {
        QGuiApplication::clipboard()->setText(model_->copyText({*selected}));
    }
}

QMenu* LensTableView::makeContextMenu(const QPoint& position) {
    QSet<QString> ids;
    const QModelIndex index = table_->indexAt(position);
    if (index.isValid()) {
        ids.insert(model_->rows()[std::size_t(sorted_->mapToSource(index).row())].id());
    }
    auto* menu = new QMenu(this);
    menu->addAction(tr("Copy"), this, [this, ids] { copyRows(ids); });
    return menu;
}

void LensTableView::copyRows(const QSet<QString>& ids) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(model_->copyText(ids));
}

} // namespace kestrana
