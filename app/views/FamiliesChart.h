#pragma once

#include "ChartStyle.h"
#include "FamilySummary.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <vector>

class QBarSet;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QHorizontalStackedBarSeries;
class QLabel;
class QPieSeries;
class QVBoxLayout;

namespace kestrana {

class LegendRow;

// The families chart: horizontal bars with their counts, or a pie or a donut with a legend of
// shares beside it. The selected family keeps its full colour and every other one fades.
class FamiliesChart final : public QWidget {
    Q_OBJECT

public:
    explicit FamiliesChart(QWidget* parent = nullptr);

    // The marks are made anew only when the families or the style change; a new selection or
    // appearance only recolours them.
    void setContent(std::vector<tarnvik::FamilySummary> families, ChartStyle style,
                    std::optional<tarnvik::Family> selection);

    // The chart of the style shown.
    QChart* chart() const;
    // The legend of the pie and donut, in family order.
    QList<LegendRow*> legendRows() const;
    // The donut's centre: the total, or hidden for the other styles.
    QWidget* centre() const { return centre_; }
    QString centreText() const;

signals:
    void legendClicked(tarnvik::Family family);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeSectorPage();
    void fitSectors();
    void rebuild();
    void buildBars();
    void buildSectors();
    void buildLegend();
    void recolour();
    void recolourBars();
    void recolourSectors();
    void placeLabels();
    double opacity(tarnvik::Family family) const;

    std::vector<tarnvik::FamilySummary> families_;
    ChartStyle style_ = ChartStyle::bar;
    std::optional<tarnvik::Family> selection_;
    bool built_ = false;

    QChart* barChart_;
    QChartView* barView_;
    QHorizontalStackedBarSeries* barSeries_ = nullptr;
    std::vector<QGraphicsSimpleTextItem*> nameLabels_;
    std::vector<QGraphicsSimpleTextItem*> countLabels_;
    QChart* sectorChart_;
    QChartView* sectorView_;
    QPieSeries* sectorSeries_ = nullptr;
    QWidget* sectorPage_ = nullptr;
    QVBoxLayout* legend_ = nullptr;
    QWidget* centre_ = nullptr;
    QLabel* centreTotal_ = nullptr;
    QLabel* centreCaption_ = nullptr;
};

} // namespace kestrana
