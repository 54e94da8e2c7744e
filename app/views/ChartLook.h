#pragma once

#include "DynamicColor.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QAbstractAxis;
class QChart;
class QChartView;
class QValueAxis;
class QWidget;

// What the window's charts share: a plain chart on the window's background, axes and labels in
// the palette's text colours. Everything is read from a palette when it is applied, so a chart
// recoloured after an appearance change follows it.
namespace kestrana::ChartLook {

// Space around a chart, and the opacity of the marks a selection leaves out.
inline constexpr int padding = 20;
inline constexpr double fadedOpacity = 0.45;

// Without legend, background, margins or animations.
QChart* makeChart();
// Takes every series and axis off a chart, so it can be made anew.
void clear(QChart* chart);
// Antialiased, frameless, on the window's background.
QChartView* makeChartView(QChart* chart, QWidget* parent);

// Secondary text (labels beside marks) and the faint colour of grid lines.
QColor secondary(const QPalette& palette);
QColor quaternary(const QPalette& palette);
QFont caption(QFont font);

// A colour resolved against the palette, at the opacity a selection gives it.
QColor resolved(const DynamicColor& color, const QPalette& palette, double opacity = 1.0);

// A count scale from 0 to `top`, with marks at a round step (1, 2 or 5 times a power of ten)
// that cuts it into about five, labelled as whole numbers in the current locale.
void setCountScale(QValueAxis* axis, double top);
// The first mark of such a scale at or above `value`, so that bars end under a mark.
double roundedUp(double value);

// Labels in the caption font and the text colour; grid lines only where asked.
void paintAxis(QAbstractAxis* axis, const QPalette& palette, bool gridLines);

} // namespace kestrana::ChartLook
