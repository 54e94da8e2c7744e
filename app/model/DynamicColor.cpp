#include "DynamicColor.h"

#include "AppearanceSetting.h"

#include <QGuiApplication>

namespace kestrana {

QColor DynamicColor::resolved(const QPalette& palette) const {
    return QColor::fromRgb((isDark(palette) ? dark_ : light_) | 0xFF000000u);
}

QColor DynamicColor::resolved() const {
    return resolved(QGuiApplication::palette());
}

} // namespace kestrana
