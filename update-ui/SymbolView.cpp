#include "SymbolView.h"

#include <QPainter>

namespace brisolde {

SymbolView::SymbolView(const QString& name, QPalette::ColorRole role, QWidget* parent)
    : QWidget(parent), name_(name), icon_(QStringLiteral(":/brisolde/icons/%1.svg").arg(name)),
      role_(role) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const {
    const int side = qRound(fontMetrics().height() * 1.25);
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    QPixmap symbol = icon_.pixmap(size(), ratio);
    if (symbol.isNull()) {
        return;
    }
    // The icons are monochrome: keep their shape, take the palette's colour.
    {
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), palette().color(role_));
    }
    QPainter painter(this);
    const QSizeF drawn = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2),
                       symbol);
}

} // namespace brisolde
