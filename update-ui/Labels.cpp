#include "Labels.h"

#include <QLabel>

namespace brisolde {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void setSecondary(QWidget* widget) {
    widget->setForegroundRole(QPalette::PlaceholderText);
}

QFont smallFont(QFont font) {
    constexpr double ratio = 11.0 / 13.0;
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * ratio);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(qRound(font.pixelSize() * ratio));
    }
    return font;
}

} // namespace brisolde
