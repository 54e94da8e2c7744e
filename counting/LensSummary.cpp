#include "LensSummary.h"

#include "FamilyClassifier.h"
#include "Hasher.h"
#include "TextRules.h"

#include <algorithm>

namespace tarnvik {
namespace {

// A key may stand in another, canonically equivalent form in the other map.
RawStringCounts::const_iterator findEquivalent(const RawStringCounts& counts,
                                               std::string_view key) {
    if (auto exact = counts.find(key); exact != counts.end()) {
        return exact;
    }
    return std::find_if(counts.begin(), counts.end(), [key](const auto& entry) {
        return text::canonicallyEqual(entry.first, key);
    });
}

bool sameCounts(const RawStringCounts& a, const RawStringCounts& b) {
    if (a.size() != b.size()) {
        return false;
    }
    return std::all_of(a.begin(), a.end(), [&b](const auto& entry) {
        auto found = findEquivalent(b, entry.first);
        return found != b.end() && found->second == entry.second;
    });
}

// Sums entry hashes so that the order of the entries plays no part.
std::size_t hashCounts(const RawStringCounts& counts) {
    std::size_t sum = 0;
    for (const auto& [key, count] : counts) {
        Hasher entry;
        entry.text(key);
        entry.combine(std::hash<std::int64_t>{}(count));
        sum += entry.value();
    }
    return sum;
}

std::size_t hashCounts(const FamilyCounts& counts) {
    std::size_t sum = 0;
    for (const auto& [family, count] : counts) {
        sum += std::hash<FamilySummary>{}({family, count});
    }
    return sum;
}

} // namespace

std::vector<FamilySummary> LensSummary::families() const {
    return FamilyClassifier::summaries(familyCounts);
}

bool operator==(const LensSummary& a, const LensSummary& b) {
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.name, b.name) &&
           a.photos == b.photos && a.videos == b.videos && sameCounts(a.rawStrings, b.rawStrings) &&
           text::canonicallyEqual(a.firstDate, b.firstDate) &&
           text::canonicallyEqual(a.lastDate, b.lastDate) && a.familyCounts == b.familyCounts;
}

} // namespace tarnvik

std::size_t
std::hash<tarnvik::LensSummary>::operator()(const tarnvik::LensSummary& lens) const noexcept {
    using namespace tarnvik;
    Hasher hasher;
    hasher.text(lens.id);
    hasher.text(lens.name);
    hasher.combine(std::hash<std::int64_t>{}(lens.photos));
    hasher.combine(std::hash<std::int64_t>{}(lens.videos));
    hasher.combine(hashCounts(lens.rawStrings));
    hasher.text(lens.firstDate);
    hasher.text(lens.lastDate);
    hasher.combine(hashCounts(lens.familyCounts));
    return hasher.value();
}
