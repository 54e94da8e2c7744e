#include "YearsChart.h"

#include "ChartLook.h"
#include "LegendRow.h"
#include "YearsView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace kestrana {

namespace {

constexpr int chartHeight = 260;
constexpr qsizetype maxUprightYearLabels = 12;
constexpr int legendGap = 8;
constexpr int legendSpacing = 16;

// The tallest stack: the most pictures and videos of one year.
std::int64_t tallest(const std::vector<std::int64_t>& counts, qsizetype perYear) {
    std::int64_t most = 0;
    for (std::size_t start = 0; perYear > 0 && start < counts.size(); start += perYear) {
        std::int64_t sum = 0;
        for (qsizetype i = 0; i < perYear; ++i) {
            sum += counts[start + std::size_t(i)];
        }
        most = std::max(most, sum);
    }
    return most;
}

} // namespace

YearsChart::YearsChart(QWidget* parent)
    : QWidget(parent), chart_(ChartLook::makeChart()), legend_(new QHBoxLayout) {
    auto* view = ChartLook::makeChartView(chart_, this);
    view->setAccessibleName(tr("Pictures per year"));
    view->setFixedHeight(chartHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins() + ChartLook::padding);
    layout->setSpacing(legendGap);
    layout->addWidget(view);
    // The chart's own legend can only sit centred; this one starts at the leading edge.
    legend_->setSpacing(legendSpacing);
    legend_->addStretch();
    layout->addLayout(legend_);
}

QList<LegendRow*> YearsChart::legendRows() const {
    QList<LegendRow*> rows;
    for (int i = 0; i < legend_->count(); ++i) {
        if (auto* row = qobject_cast<LegendRow*>(legend_->itemAt(i)->widget())) {
            rows.append(row);
        }
    }
    return rows;
}

void YearsChart::setContent(const YearBreakdown& breakdown, std::optional<std::int64_t> selection) {
    selection_ = selection;
    Shown shown{breakdown.series, breakdown.yearsDomain, {}, breakdown.stackBy};
    for (const YearsView::Bar& bar : YearsView::bars(breakdown)) {
        shown.counts.push_back(bar.count);
    }
    if (shown != shown_) {
        shown_ = std::move(shown);
        rebuild();
    }
    recolour();
}

void YearsChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && shown_) {
        recolour();
    }
}

// A set per series holding its count in every year; the bars come year by year, the series
// in order within each year.
void YearsChart::rebuild() {
    ChartLook::clear(chart_);
    const qsizetype perYear = shown_->series.size();
    series_ = new QStackedBarSeries;
    series_->setBarWidth(0.6);
    for (qsizetype i = 0; i < perYear; ++i) {
        auto* set = new QBarSet(shown_->series[i]);
        for (qsizetype year = 0; year < shown_->years.size(); ++year) {
            set->append(double(shown_->counts[std::size_t(year * perYear + i)]));
        }
        series_->append(set);
    }
    chart_->addSeries(series_);
    rebuildLegend();

    auto* years = new QBarCategoryAxis;
    years->setCategories(shown_->years);
    years->setLabelsFont(ChartLook::caption(font()));
    // Beyond a dozen years the labels no longer fit side by side and would be cut to "2…".
    years->setLabelsAngle(shown_->years.size() > maxUprightYearLabels ? -90 : 0);
    auto* counts = new QValueAxis;
    ChartLook::setCountScale(counts,
                             ChartLook::roundedUp(double(tallest(shown_->counts, perYear))));
    counts->setLabelsFont(ChartLook::caption(font()));
    chart_->addAxis(years, Qt::AlignBottom);
    chart_->addAxis(counts, Qt::AlignLeft);
    series_->attachAxis(years);
    series_->attachAxis(counts);
}

// Dots in the series' own colours, whatever the selection.
void YearsChart::rebuildLegend() {
    qDeleteAll(legendRows());
    for (qsizetype i = 0; i < shown_->series.size(); ++i) {
        const QString& name = shown_->series[i];
        auto* row = new LegendRow(YearsView::seriesColor(name, i, shown_->stackBy), name);
        row->setFont(ChartLook::caption(font()));
        legend_->insertWidget(int(i), row);
    }
}

void YearsChart::recolour() {
    const QPalette& colours = palette();
    const qsizetype selected =
        selection_ ? shown_->years.indexOf(QString::number(*selection_)) : -1;
    const QList<QBarSet*> sets = series_->barSets();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const DynamicColor colour = YearsView::seriesColor(shown_->series[i], i, shown_->stackBy);
        const QColor full = ChartLook::resolved(colour, colours);
        QBarSet* set = sets[i];
        set->setPen(Qt::NoPen);
        set->setSelectedColor(full);
        set->setColor(selection_ ? ChartLook::resolved(colour, colours, ChartLook::fadedOpacity)
                                 : full);
        set->deselectAllBars();
        if (selected >= 0) {
            set->selectBar(int(selected));
        }
    }
    for (QAbstractAxis* axis : chart_->axes()) {
        ChartLook::paintAxis(axis, colours, axis->orientation() == Qt::Vertical);
    }
}

} // namespace kestrana
