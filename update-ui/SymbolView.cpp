#include "SymbolView.h"

#include <QPainter>

namespace brisolde {

SymbolView::SymbolView(const QString& name, QPalette::ColorRole role, QWidget* parent)
    : QWidget(parent), name_(name), icon_(symbol(name)), role_(role) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QIcon SymbolView::symbol(const QString& name) {
    return QIcon(QStringLiteral(":/brisolde/icons/%1.svg").arg(name));
}

int SymbolView::side(const QFontMetrics& metrics) {
    return qRound(metrics.height() * 1.25);
}

QSize SymbolView::sizeHint() const {
    const int length = side(fontMetrics());
    return {length, length};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, icon_, rect(), palette().color(role_));
}

void SymbolView::draw(QPainter& painter, const QIcon& symbol, const QRect& area,
                      const QColor& colour) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    QPixmap drawn = symbol.pixmap(area.size(), ratio);
    if (drawn.isNull()) {
        return;
    }
    // The icons are monochrome: keep their shape, take the colour.
    {
        QPainter tint(&drawn);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(drawn.rect(), colour);
    }
    const QSizeF size = drawn.deviceIndependentSize();
    painter.drawPixmap(QPointF(area.x() + (area.width() - size.width()) / 2,
                               area.y() + (area.height() - size.height()) / 2),
                       drawn);
}

} // namespace brisolde
