#include "ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace kestrana::ColorContrast {

namespace {

constexpr int steps = 64;

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor between(const QColor& from, const QColor& to, double part) {
    const auto channel = [part](int a, int b) { return int(std::lround(a + (b - a) * part)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double ratio(const QColor& one, const QColor& other) {
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor over(const QColor& colour, const QColor& ground) {
    return between(ground, colour, colour.alphaF());
}

namespace {

bool apartFromAll(const QColor& colour, std::initializer_list<QColor> grounds, double least) {
    return std::all_of(grounds.begin(), grounds.end(),
                       [&](const QColor& ground) { return ratio(colour, ground) >= least; });
}

} // namespace

QColor firstApart(const QColor& start, const QColor& end, std::initializer_list<QColor> grounds,
                  double least) {
    for (int step = 0; step < steps; ++step) {
        const QColor candidate = between(start, end, double(step) / steps);
        if (std::all_of(grounds.begin(), grounds.end(),
                        [&](const QColor& ground) { return ratio(candidate, ground) >= least; })) {
            return candidate;
        }
    }
    return end;
}

QColor shadeApart(const QColor& colour, std::initializer_list<QColor> grounds, double least) {
    const QColor first = grounds.size() > 0 ? *grounds.begin() : colour;
    const bool darker = ratio(first, Qt::black) > ratio(first, Qt::white);
    const float hue = colour.hslHueF();
    const float saturation = colour.hslSaturationF();
    const float lightness = colour.lightnessF();
    const float end = darker ? 0.0f : 1.0f;
    for (int step = 0; step <= steps; ++step) {
        const QColor candidate = QColor::fromHslF(
            std::max(hue, 0.0f), saturation, lightness + (end - lightness) * float(step) / steps);
        if (apartFromAll(candidate, grounds, least)) {
            return candidate;
        }
    }
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textOn(const QColor& ground, const QColor& preferred, double least) {
    if (ratio(preferred, ground) >= least) {
        return preferred;
    }
    return ratio(Qt::black, ground) >= ratio(Qt::white, ground) ? QColor(Qt::black)
                                                                : QColor(Qt::white);
}

} // namespace kestrana::ColorContrast
