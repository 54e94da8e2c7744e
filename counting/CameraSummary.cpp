#include "CameraSummary.h"

#include "FamilyClassifier.h"
#include "Hasher.h"
#include "TextRules.h"

namespace tarnvik {

std::int64_t CameraSummary::total() const {
    std::int64_t sum = 0;
    for (const auto& lens : lenses) {
        sum += lens.total();
    }
    return sum;
}

std::vector<FamilySummary> CameraSummary::families() const {
    return FamilyClassifier::summaries(familyCounts(lenses));
}

FamilyCounts CameraSummary::familyCounts(const std::vector<LensSummary>& lenses) {
    FamilyCounts sums;
    for (const auto& lens : lenses) {
        for (const auto& [family, count] : lens.familyCounts) {
            sums[family] += count;
        }
    }
    return sums;
}

bool operator==(const CameraSummary& a, const CameraSummary& b) {
    return text::canonicallyEqual(a.name, b.name) && text::canonicallyEqual(a.make, b.make) &&
           a.lenses == b.lenses;
}

} // namespace tarnvik

std::size_t
std::hash<tarnvik::CameraSummary>::operator()(const tarnvik::CameraSummary& camera) const noexcept {
    using namespace tarnvik;
    Hasher hasher;
    hasher.text(camera.name);
    hasher.text(camera.make);
    hasher.combine(camera.lenses.size());
    for (const auto& lens : camera.lenses) {
        hasher.combine(std::hash<LensSummary>{}(lens));
    }
    return hasher.value();
}
