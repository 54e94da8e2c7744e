#include "ChartLook.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QValueAxis>
#include <cmath>

namespace kestrana::ChartLook {

QChart* makeChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins({});
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    return chart;
}

void clear(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QChartView* makeChartView(QChart* chart, QWidget* parent) {
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    // The chart offers nothing to the keyboard: its table and legend do.
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

QColor secondary(const QPalette& palette) {
    return palette.color(QPalette::PlaceholderText);
}

QColor quaternary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.12f);
    return color;
}

QFont caption(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

QColor resolved(const DynamicColor& color, const QPalette& palette, double opacity) {
    QColor value = color.resolved(palette);
    value.setAlphaF(float(opacity));
    return value;
}

namespace {

double tickInterval(double span) {
    const double rough = std::max(span, 1.0) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double step : {1.0, 2.0, 5.0}) {
        if (step * power >= rough) {
            return std::max(step * power, 1.0);
        }
    }
    return std::max(10 * power, 1.0);
}

} // namespace

void setCountScale(QValueAxis* axis, double top) {
    axis->setRange(0, top);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(tickInterval(top));
    // "%d" shows no labels at all once numbers are localized.
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

double roundedUp(double value) {
    const double step = tickInterval(value);
    return std::max(std::ceil(value / step), 1.0) * step;
}

void paintAxis(QAbstractAxis* axis, const QPalette& palette, bool gridLines) {
    axis->setLabelsColor(palette.color(QPalette::WindowText));
    axis->setLineVisible(false);
    axis->setGridLineVisible(gridLines);
    axis->setGridLineColor(quaternary(palette));
    axis->setMinorGridLineVisible(false);
}

} // namespace kestrana::ChartLook
