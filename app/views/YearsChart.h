#pragma once

#include "YearBreakdown.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QCategoryAxis;
class QChart;
class QChartView;
class QStackedBarSeries;

namespace kestrana {

class FlowLayout;
class LegendRow;

// The years chart: one stacked bar per year of the breakdown's domain, a part per series, with
// a legend of the series below. The bars of a selected year keep their full colour and all
// others fade; a selection of no charted year (the undated row) fades them all.
class YearsChart final : public QWidget {
    Q_OBJECT

public:
    explicit YearsChart(QWidget* parent = nullptr);

    // The bars are made anew only when what they show changes; a new selection or appearance
    // only recolours them.
    void setContent(const YearBreakdown& breakdown, std::optional<std::int64_t> selection);

    QChart* chart() const { return chart_; }
    QChartView* view() const { return view_; }
    QStackedBarSeries* series() const { return series_; }
    // The series under the chart, in order.
    QList<LegendRow*> legendRows() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Shown {
        QStringList series;
        QStringList years;
        std::vector<std::int64_t> counts;
        YearBreakdown::StackBy stackBy = YearBreakdown::StackBy::cameras;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void rebuild();
    void rebuildLegend();
    void labelYears();
    void recolour();

    QChart* chart_;
    QChartView* view_ = nullptr;
    FlowLayout* legend_;
    QStackedBarSeries* series_ = nullptr;
    QCategoryAxis* years_ = nullptr;
    std::vector<qsizetype> labelled_; // indexes of the years that carry a label
    std::optional<Shown> shown_;
    std::optional<std::int64_t> selection_;
};

} // namespace kestrana
