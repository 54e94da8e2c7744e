#include "AppStyle.h"

#include "AppearanceSetting.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace kestrana {

namespace {

constexpr float frameOpacity = 0.5f;
constexpr qreal focusRadius = 3;

// Two rings, the highlight colour around the highlighted text's colour: one of them stands out
// from whatever the control is filled with.
void drawFocusRing(const QStyleOption* option, QPainter* painter) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QRectF outer = QRectF(option->rect).adjusted(1, 1, -1, -1);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
    painter->drawRoundedRect(outer, focusRadius, focusRadius);
    painter->setPen(QPen(option->palette.color(QPalette::HighlightedText), 1));
    painter->drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), focusRadius - 1.5,
                             focusRadius - 1.5);
    painter->restore();
}

} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameFocusRect) {
        // A tool button's focus frame runs through its icon and text: the ring goes round it all.
        QStyleOption ring(*option);
        if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
            ring.rect = button->rect();
        }
        drawFocusRing(&ring, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
    if (!indicator || !isDark(option->palette)) {
        return;
    }
    QColor frame = option->palette.color(QPalette::WindowText);
    frame.setAlphaF(frameOpacity);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(frame, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton) {
        painter->drawEllipse(box);
    } else {
        painter->drawRect(box);
    }
    painter->restore();
}

// Fusion shows a push button's focus only in its outline, which a default button already has.
void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && option->state & State_HasFocus) {
        drawFocusRing(option, painter);
    }
}

} // namespace kestrana
