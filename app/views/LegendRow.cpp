#include "LegendRow.h"

#include "ChartLook.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace kestrana {

namespace {

constexpr int dotSize = 10;
constexpr int spacing = 8;
constexpr int minimumGap = 12;

} // namespace

LegendRow::LegendRow(DynamicColor colour, const QString& name, const QString& value,
                     QWidget* parent)
    : QAbstractButton(parent), colour_(colour), name_(name), value_(value) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(value.isEmpty() ? name : name + u' ' + value);
}

void LegendRow::setOpacity(double opacity) {
    if (opacity != opacity_) {
        opacity_ = opacity;
        update();
    }
}

QSize LegendRow::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // A pixel to spare, or rounding makes the name elide in exactly its own width.
    int width = dotSize + spacing + metrics.horizontalAdvance(name_) + 1;
    if (!value_.isEmpty()) {
        width += minimumGap + metrics.horizontalAdvance(value_);
    }
    return {width, std::max(metrics.height(), dotSize) + 2};
}

QSize LegendRow::minimumSizeHint() const {
    return {dotSize + spacing, sizeHint().height()};
}

// Colours are resolved at paint time, so a new appearance shows at the next paint.
void LegendRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const QRect area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChartLook::resolved(colour_, palette()));
    painter.drawEllipse(QRectF(0, area.center().y() - dotSize / 2.0 + 0.5, dotSize, dotSize));

    const int valueWidth =
        value_.isEmpty() ? 0 : minimumGap + fontMetrics().horizontalAdvance(value_);
    const QRect nameArea(dotSize + spacing, 0, area.width() - dotSize - spacing - valueWidth,
                         area.height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(name_, Qt::ElideRight, nameArea.width()));
    painter.setPen(ChartLook::secondary(palette()));
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, value_);
    if (hasFocus()) {
        painter.setOpacity(1.0);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace kestrana
