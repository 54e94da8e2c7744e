#include "ChartPalette.h"

namespace kestrana {

DynamicColor color(tarnvik::Family family) {
    using tarnvik::Family;
    switch (family) {
    case Family::ultraWide:
        return ChartPalette::ultraWide;
    case Family::wide:
        return ChartPalette::wide;
    case Family::normal:
        return ChartPalette::normal;
    case Family::tele:
        return ChartPalette::tele;
    case Family::superTele:
        return ChartPalette::superTele;
    case Family::selfie:
        return ChartPalette::selfie;
    case Family::unknown:
        return ChartPalette::unknown;
    }
    return ChartPalette::unknown;
}

} // namespace kestrana
