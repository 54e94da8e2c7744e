#include "Divider.h"

#include <QPainter>

namespace kestrana {

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor Divider::color(const QPalette& palette) {
    return palette.color(QPalette::Mid);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), color(palette()));
}

} // namespace kestrana
