#pragma once

#include <cstddef>
#include <functional>

namespace tarnvik {

// The switches the user sets for a count.
struct AggregationOptions {
    bool includeFront = true;   // count Apple front-camera pictures and videos
    bool includeVideos = true;  // count videos at all
    bool normalizeApple = true; // group Apple phone lenses by position, focal length, aperture

    friend bool operator==(const AggregationOptions&, const AggregationOptions&) = default;
};

} // namespace tarnvik

template <> struct std::hash<tarnvik::AggregationOptions> {
    std::size_t operator()(const tarnvik::AggregationOptions& options) const noexcept {
        return (std::size_t{options.includeFront} << 2) |
               (std::size_t{options.includeVideos} << 1) | std::size_t{options.normalizeApple};
    }
};
