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
        {{120, 160, true}, {180, 260, true}, {70, 80}, {60, 70}, {60, 70}, {90, 100}, {90, 100}});
    table_->setSortingEnabled(true);
    table_->sortByColumn(LensTableModel::pictures, Qt::DescendingOrder);

    connect(table_, &SelectionTable::rowSelected, this, &LensTableView::select);
    connect(table_, &SelectionTable::copyRequested, this, &LensTableView::copySelection);
    connect(table_, &SelectionTable::rowCopyRequested, this, &LensTableView::copyRow);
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
    state_->setSelectedLens(idOfShownRow(row));
}

QString LensTableView::idOfShownRow(int row) const {
    const int source = sorted_->mapToSource(sorted_->index(row, 0)).row();
    return model_->rows()[std::size_t(source)].id();
}

void LensTableView::copySelection() {
    const std::optional<QString> selected = state_->selectedLens();
    if (selected && model_->rowOf(*selected) >= 0) {
        QGuiApplication::clipboard()->setText(model_->copyText({*selected}));
    }
}

void LensTableView::copyRow(int row) {
    QSet<QString> ids;
    if (row >= 0) {
        ids.insert(idOfShownRow(row));
    }
    SelectionTable::putOnClipboard(model_->copyText(ids));
}

} // namespace kestrana
