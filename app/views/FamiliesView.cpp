#include "FamiliesView.h"

#include "ChartStyle.h"
#include "Divider.h"
#include "FamiliesChart.h"
#include "FamiliesTableModel.h"
#include "PlaceholderCover.h"
#include "PlaceholderView.h"
#include "RedrawTrigger.h"
#include "SelectionTable.h"
#include "SettingsStore.h"
#include "WindowState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace kestrana {

FamiliesView::FamiliesView(WindowState* state, QWidget* parent)
    : QWidget(parent), state_(state), chart_(new FamiliesChart),
      model_(new FamiliesTableModel(this)), table_(new SelectionTable) {
    table_->setModel(model_);
    table_->setIconSize({9, 9});
    table_->setColumnWidths({{110, 130}, {140, 160, true}, {70, 80}, {60, 70}});

    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(chart_);
    stack->addWidget(new Divider);
    stack->addWidget(table_, 1);
    placeholder_ =
        coverWithPlaceholder(this, content, QStringLiteral("camera.aperture"), tr("No Pictures"),
                             tr("Nothing matches the current filters."));

    connect(table_, &SelectionTable::rowSelected, this, &FamiliesView::select);
    connect(table_, &SelectionTable::copyRequested, this, &FamiliesView::copySelection);
    connect(table_, &SelectionTable::rowCopyRequested, this, &FamiliesView::copyRow);
    connect(chart_, &FamiliesChart::legendClicked, this, &FamiliesView::toggle);
    auto* trigger = new RedrawTrigger(
        state_, [this] { redraw(); }, this);
    trigger->request();
}

void FamiliesView::redraw() {
    std::vector<tarnvik::FamilySummary> families = state_->familySummaries();
    const std::optional<tarnvik::Family> selection = state_->selectedFamily();
    chart_->setContent(families, SettingsStore::shared().choice<ChartStyle>(), selection);
    placeholder_->setVisible(families.empty());
    model_->setFamilies(std::move(families));
    table_->showSelectedRow(model_->rowOf(selection));
}

void FamiliesView::select(int row) {
    state_->setSelectedFamily(row < 0 ? std::nullopt
                                      : std::optional(model_->families()[std::size_t(row)].family));
}

void FamiliesView::toggle(tarnvik::Family family) {
    const bool selected = state_->selectedFamily() == family;
    state_->setSelectedFamily(selected ? std::nullopt : std::optional(family));
}

void FamiliesView::copySelection() {
    const int row = model_->rowOf(state_->selectedFamily());
    if (row >= 0) {
        QGuiApplication::clipboard()->setText(
            FamiliesTableModel::copyText(model_->families()[std::size_t(row)]));
    }
}

void FamiliesView::copyRow(int row) {
    SelectionTable::putOnClipboard(
        row < 0 ? QString() : FamiliesTableModel::copyText(model_->families()[std::size_t(row)]));
}

} // namespace kestrana
