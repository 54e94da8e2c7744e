#pragma once

#include "FamilySummary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarnvik {

// Records counted per raw lens text.
using RawStringCounts = std::map<std::string, std::int64_t, std::less<>>;

// One lens of one camera. Its identity is `id`, the key the aggregator grouped records under.
struct LensSummary {
    std::string id;
    std::string name;
    std::int64_t photos = 0;
    std::int64_t videos = 0;
    RawStringCounts rawStrings;
    // Smallest and greatest date texts counted, by plain text order; empty when none had one.
    std::string firstDate;
    std::string lastDate;
    FamilyCounts familyCounts;

    LensSummary() = default;
    LensSummary(std::string id, std::string name) : id(std::move(id)), name(std::move(name)) {}

    std::int64_t total() const { return photos + videos; }
    std::vector<FamilySummary> families() const;

    // Texts compare by canonical equivalence; maps as sets of (key, value) pairs.
    friend bool operator==(const LensSummary& a, const LensSummary& b);
};

} // namespace tarnvik

template <> struct std::hash<tarnvik::LensSummary> {
    std::size_t operator()(const tarnvik::LensSummary& lens) const noexcept;
};
