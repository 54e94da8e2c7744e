#pragma once

#include "CameraSummary.h"
#include "YearCell.h"

#include <cstdint>
#include <vector>

namespace tarnvik {

// The result of one count of media records.
struct Aggregation {
    std::vector<CameraSummary> cameras;
    std::vector<YearCell> years;
    std::int64_t scanned = 0; // every record given, less the videos left out by the options
    std::int64_t noCameraPhotos = 0;
    std::int64_t noCameraVideos = 0;
    std::int64_t livePhotoClips = 0; // clips left out because their still was counted

    std::int64_t total() const;
    std::vector<FamilySummary> families() const;

    friend bool operator==(const Aggregation&, const Aggregation&) = default;
};

} // namespace tarnvik

template <> struct std::hash<tarnvik::Aggregation> {
    std::size_t operator()(const tarnvik::Aggregation& aggregation) const noexcept;
};
