#include "Aggregation.h"

#include "FamilyClassifier.h"
#include "Hasher.h"

namespace tarnvik {
std::int64_t Aggregation::total() const {
    std::int64_t sum = 0;
    for (const auto& camera : cameras) {
        sum += camera.total();
    }
    return sum;
}

std::vector<FamilySummary> Aggregation::families() const {
    FamilyCounts sums;
    for (const auto& camera : cameras) {
        for (const auto& [family, count] : CameraSummary::familyCounts(camera.lenses)) {
            sums[family] += count;
        }
    }
    return FamilyClassifier::summaries(sums);
}

} // namespace tarnvik

std::size_t std::hash<tarnvik::Aggregation>::operator()(
    const tarnvik::Aggregation& aggregation) const noexcept {
    using namespace tarnvik;
    Hasher hasher;
    hasher.combine(aggregation.cameras.size());
    for (const auto& camera : aggregation.cameras) {
        hasher.combine(std::hash<CameraSummary>{}(camera));
    }
    hasher.combine(aggregation.years.size());
    for (const auto& cell : aggregation.years) {
        hasher.combine(std::hash<YearCell>{}(cell));
    }
    for (std::int64_t counter : {aggregation.scanned, aggregation.noCameraPhotos,
                                 aggregation.noCameraVideos, aggregation.livePhotoClips}) {
        hasher.combine(std::hash<std::int64_t>{}(counter));
    }
    return hasher.value();
}
