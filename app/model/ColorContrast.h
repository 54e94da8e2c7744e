#pragma once

#include <QColor>
#include <initializer_list>

namespace kestrana::ColorContrast {

// The contrast ratio of two opaque colours as WCAG 2 defines it, from 1 (none) to 21.
double ratio(const QColor& one, const QColor& other);

// `colour` drawn at its own opacity over the opaque `ground`.
QColor over(const QColor& colour, const QColor& ground);

// The first colour on the straight way from `start` to `end` that stands at least `least` apart
// from every one of `grounds`, or `end` when none does.
QColor firstApart(const QColor& start, const QColor& end, std::initializer_list<QColor> grounds,
                  double least);

// `colour` made darker over light grounds or lighter over dark ones, its hue and saturation kept,
// until it stands at least `least` apart from every one of `grounds` (their first decides the
// way), or black or white when it never does.
QColor shadeApart(const QColor& colour, std::initializer_list<QColor> grounds, double least);

// Of `preferred`, black and white, the first that reads on `ground` at `least`, or the one
// that reads best.
QColor textOn(const QColor& ground, const QColor& preferred, double least);

} // namespace kestrana::ColorContrast
