/*
 * Builds a years view: a stack-by picker, the chart, a divider and the table stacked vertically,
 * covered by a placeholder while there are no cells. A RedrawTrigger bound to the window state
 * calls redraw, which rebuilds a YearBreakdown from the state's year cells, the application-wide
 * stack-by choice and the state's stack level, then feeds the chart, the table model and the
 * placeholder and re-selects the selected year's row. Table signals flow back into the state: a
 * selected row becomes the window's selected year, which redraw reads again. Picker clicks only
 * write the setting; which button is checked is always set by redraw.
 */
#include "YearsView.h"

#include "ChartLook.h"
#include "ChartPalette.h"
#include "CheckedChoice.h"
#include "DisplayNames.h"
#include "Divider.h"
#include "PlaceholderCover.h"
#include "PlaceholderView.h"
#include "RedrawTrigger.h"
#include "SegmentHighlighter.h"
#include "SelectionTable.h"
#include "SettingsStore.h"
#include "WindowState.h"
#include "YearsChart.h"
#include "YearsTableModel.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <unordered_map>

namespace kestrana {

using StackBy = YearBreakdown::StackBy;

namespace {

// Series names are composed; so must be the texts they are matched with.
QString composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

// Eight colours; seriesColor indexes them modulo their count, so series beyond the eighth reuse
// them.
const std::array<DynamicColor, 8> YearsView::seriesPalette{
    ChartPalette::ultraWide, ChartPalette::wide,   ChartPalette::normal, ChartPalette::tele,
    ChartPalette::superTele, ChartPalette::selfie, ChartPalette::indigo, ChartPalette::red};

YearsView::YearsView(WindowState* state, QWidget* parent)
    : QWidget(parent), state_(state), stackBy_(new QButtonGroup(this)), chart_(new YearsChart),
      model_(new YearsTableModel(this)), table_(new SelectionTable) {
    table_->setModel(model_);
    // One width entry per Column, in enum order.
    table_->setColumnWidths({{70, 80}, {70, 80}, {60, 70}, {60, 70}, {200, 300, true}});

    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makePicker());
    stack->addWidget(chart_);
    stack->addWidget(new Divider);
    stack->addWidget(table_, 1);
    placeholder_ =
        coverWithPlaceholder(this, content, QStringLiteral("calendar"), tr("No Pictures"),
                             tr("Nothing matches the current filters."));

    connect(table_, &SelectionTable::rowSelected, this, &YearsView::select);
    connect(table_, &SelectionTable::copyRequested, this, &YearsView::copySelection);
    connect(table_, &SelectionTable::rowCopyRequested, this, &YearsView::copyRow);
    auto* trigger = new RedrawTrigger(
        state_, [this] { redraw(); }, this);
    trigger->request();
}

// Two segments side by side; the choice is application-wide, so it goes to the settings and
// every window's years view follows.
QWidget* YearsView::makePicker() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(ChartLook::padding, ChartLook::padding, ChartLook::padding, 0);
    layout->setSpacing(0);
    row->setAccessibleName(tr("Stack by"));
    // Button ids are the StackBy values, so a checked id converts straight back with StackBy(id)
    // and stackButton finds a segment by its value.
    for (const StackBy stackBy : {StackBy::cameras, StackBy::families}) {
        auto* segment = new QPushButton(row);
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::TabFocus);
        stackBy_->addButton(segment, int(stackBy));
        layout->addWidget(segment);
    }
    // Only the families segment has fixed text; the cameras segment is titled in redraw after the
    // breakdown's level.
    stackButton(StackBy::families)->setText(tr("Families"));
    layout->addStretch();
    new SegmentHighlighter(stackBy_, row);
    onChecked(stackBy_, this, [](int id) {
        // Writes only a changed choice, so checking the already matching button, as redraw does,
        // leaves the settings alone.
        if (WindowState::yearsStackBy() != StackBy(id)) {
            SettingsStore::shared().setChoice(StackBy(id));
        }
    });
    return row;
}

QAbstractButton* YearsView::stackButton(StackBy stackBy) const {
    return stackBy_->button(int(stackBy));
}

void YearsView::redraw() {
    // The stack-by choice comes from WindowState's static accessor, so every window builds with
    // the same one.
    const YearBreakdown breakdown(state_->yearCells(), WindowState::yearsStackBy(),
                                  state_->stackLevel());
    stackButton(StackBy::cameras)->setText(title(breakdown.level));
    stackButton(breakdown.stackBy)->setChecked(true);
    const std::optional<std::int64_t> selection = state_->selectedYear();
    chart_->setContent(breakdown, selection);
    // The placeholder shows exactly when the breakdown has no cells.
    placeholder_->setVisible(breakdown.cells.empty());
    model_->setRows(breakdown.rows, YearBreakdown::totalCount(breakdown.cells));
    // A selected year with no row in the table gives -1.
    table_->showSelectedRow(selection ? model_->rowOf(*selection) : -1);
}

void YearsView::select(int row) {
    // A negative row clears the selection; otherwise the row's identity is stored, where the
    // undated row's -1 is a real selection distinct from none.
    state_->setSelectedYear(row < 0 ? std::nullopt
                                    : std::optional(model_->rows()[std::size_t(row)].id()));
}

std::vector<YearsView::Bar> YearsView::bars(const YearBreakdown& breakdown) {
    // Keyed by year text because yearsDomain holds strings; undated rows are left out, so they
    // never get a bar.
    std::unordered_map<QString, const YearBreakdown::Row*> dated;
    for (const YearBreakdown::Row& row : breakdown.rows) {
        if (row.year) {
            dated.emplace(QString::number(*row.year), &row);
        }
    }
    std::vector<Bar> bars;
    // Exactly one bar per year and series.
    bars.reserve(std::size_t(breakdown.yearsDomain.size() * breakdown.series.size()));
    for (const QString& year : breakdown.yearsDomain) {
        const auto found = dated.find(year);
        for (const QString& series : breakdown.series) {
            std::int64_t count = 0;
            if (found != dated.end()) {
                const auto entry = found->second->bySeries.find(series);
                // A series absent from a year counts 0. Example: domain {"2021", "2022"}, series
                // {A, B}, and only 2022 with A = 5 give (2021, A, 0), (2021, B, 0), (2022, A, 5),
                // (2022, B, 0).
                count = entry == found->second->bySeries.end() ? 0 : entry->second;
            }
            bars.push_back({year, series, count});
        }
    }
    return bars;
}

DynamicColor YearsView::seriesColor(const QString& name, qsizetype index, StackBy stackBy) {
    if (stackBy == StackBy::families) {
        for (const tarnvik::Family family : tarnvik::allFamilies) {
            // Family names are normalised to form C before comparing, because series names are
            // composed.
            if (composed(familyName(family)) == name) {
                return color(family);
            }
        }
    }
    if (name == composed(YearBreakdown::otherSeries())) {
        return ChartPalette::unknown;
    }
    // Position wraps around the palette: index 9 takes palette[1].
    return seriesPalette[std::size_t(index % qsizetype(seriesPalette.size()))];
}

void YearsView::copySelection() {
    const std::optional<std::int64_t> selected = state_->selectedYear();
    // No selection, or a selected year with no shown row, leaves the clipboard as it was.
    if (const int row = selected ? model_->rowOf(*selected) : -1; row >= 0) {
        QGuiApplication::clipboard()->setText(
            YearsTableModel::copyText(model_->rows()[std::size_t(row)]));
    }
}

void YearsView::copyRow(int row) {
    SelectionTable::putOnClipboard(
        row < 0 ? QString() : YearsTableModel::copyText(model_->rows()[std::size_t(row)]));
}

} // namespace kestrana
