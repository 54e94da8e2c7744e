#include "YearsChart.h"

#include "ChartLook.h"
#include "FlowLayout.h"
#include "LegendRow.h"
#include "YearsView.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFontMetricsF>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtMath>
#include <algorithm>

namespace kestrana {

namespace {

constexpr int chartHeight = 260;
constexpr int legendGap = 8;
constexpr int legendSpacing = 16;
constexpr int legendRowSpacing = 4;
// Bars take this part of their year's slot, and no more than this many pixels, so a year or
// two do not turn into slabs.
constexpr double barPart = 0.6;
constexpr double widestBar = 56;
// Room QtCharts keeps on each side of an axis label, and a little air between labels.
constexpr double labelRoom = 2 * 5 + 6;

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

// The width of a year's label: four digits.
double yearLabelWidth(const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(QStringLiteral("0000"));
}

} // namespace

YearsChart::YearsChart(QWidget* parent)
    : QWidget(parent), chart_(ChartLook::makeChart()),
      legend_(new FlowLayout(legendSpacing, legendRowSpacing)) {
    view_ = ChartLook::makeChartView(chart_, this);
    view_->setAccessibleName(tr("Pictures per year"));
    view_->setFixedHeight(chartHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins() + ChartLook::padding);
    layout->setSpacing(legendGap);
    layout->addWidget(view_);
    // The chart's own legend can only sit centred and cuts long names; this one starts at the
    // leading edge and wraps.
    layout->addLayout(legend_);
    connect(chart_, &QChart::plotAreaChanged, this, &YearsChart::labelYears);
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
    years_ = nullptr;
    labelled_.clear();
    ChartLook::clear(chart_);
    const qsizetype perYear = shown_->series.size();
    series_ = new QStackedBarSeries;
    for (qsizetype i = 0; i < perYear; ++i) {
        auto* set = new QBarSet(shown_->series[i]);
        for (qsizetype year = 0; year < shown_->years.size(); ++year) {
            set->append(double(shown_->counts[std::size_t(year * perYear + i)]));
        }
        series_->append(set);
    }
    chart_->addSeries(series_);
    rebuildLegend();

    // A category axis of all years would cut every label to "…" once they no longer fit side
    // by side; this one labels only the years that fit, each under its bar.
    years_ = new QCategoryAxis;
    years_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    years_->setRange(-0.5, double(shown_->years.size()) - 0.5);
    years_->setStartValue(-0.5);
    years_->setLabelsFont(ChartLook::caption(font()));
    // The last year's label is centred under the last bar, half of it beyond the plot's end:
    // room for that half, or the chart's edge cuts it.
    chart_->setMargins(QMargins(0, 0, qCeil(yearLabelWidth(years_->labelsFont()) / 2), 0));
    labelYears();
    auto* counts = new QValueAxis;
    ChartLook::setCountScale(counts,
                             ChartLook::roundedUp(double(tallest(shown_->counts, perYear))));
    counts->setLabelsFont(ChartLook::caption(font()));
    chart_->addAxis(years_, Qt::AlignBottom);
    chart_->addAxis(counts, Qt::AlignLeft);
    series_->attachAxis(years_);
    series_->attachAxis(counts);
}

// Fits the axis to the plot's width: the bars' width, and a label for every year when there is
// room, else for every 2nd, 5th, 10th… year: the years divisible by the smallest step whose
// labels each get the width QtCharts gives a label (the axis over the number of labels, plus
// one) without cutting it.
void YearsChart::labelYears() {
    if (!years_ || !series_) {
        return;
    }
    const double width = chart_->plotArea().width();
    const double slot = width / double(std::max<qsizetype>(shown_->years.size(), 1));
    series_->setBarWidth(slot > 0 ? std::min(barPart, widestBar / slot) : barPart);
    const double needed = yearLabelWidth(years_->labelsFont()) + labelRoom;
    std::vector<qsizetype> labelled;
    for (const int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        labelled.clear();
        for (qsizetype i = 0; i < shown_->years.size(); ++i) {
            if (shown_->years[i].toInt() % step == 0) {
                labelled.push_back(i);
            }
        }
        if (width <= 0 || width / double(labelled.size() + 1) >= needed) {
            break;
        }
    }
    if (labelled == labelled_) {
        return;
    }
    labelled_ = labelled;
    for (const QString& label : years_->categoriesLabels()) {
        years_->remove(label);
    }
    for (const qsizetype i : labelled_) {
        years_->append(shown_->years[i], double(i));
    }
}

// Dots in the series' own colours, whatever the selection.
void YearsChart::rebuildLegend() {
    qDeleteAll(legendRows());
    for (qsizetype i = 0; i < shown_->series.size(); ++i) {
        const QString& name = shown_->series[i];
        auto* row = new LegendRow(YearsView::seriesColor(name, i, shown_->stackBy), name);
        row->setFont(ChartLook::caption(font()));
        legend_->addWidget(row);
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
