#pragma once

#include <QColor>
#include <QPalette>
#include <QRgb>

namespace kestrana {

// A colour with a light and a dark value. It is resolved against the palette it is drawn
// with, so a chart repainted after the appearance changes picks the other value by itself.
class DynamicColor {
public:
    constexpr DynamicColor(QRgb light, QRgb dark) : light_(light), dark_(dark) {}

    QColor resolved(const QPalette& palette) const;
    // Resolved against the application's palette in force.
    QColor resolved() const;

    constexpr QRgb light() const { return light_; }
    constexpr QRgb dark() const { return dark_; }
    friend constexpr bool operator==(const DynamicColor&, const DynamicColor&) = default;

private:
    QRgb light_;
    QRgb dark_;
};

// Values are 0xRRGGBB, alpha always opaque.
constexpr DynamicColor dynamicColor(QRgb light, QRgb dark) {
    return DynamicColor(light, dark);
}

} // namespace kestrana
